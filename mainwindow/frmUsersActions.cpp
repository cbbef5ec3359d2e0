// The main window's action bar, tabs, status line and the menus it pops up.

#include "mainwindow/FrameArt.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/StatusMenuView.h"
#include "mainwindow/UserTree.h"
#include "mainwindow/frmUsers.h"
#include "mainwindow/tvwUsers.h"
#include "widgets/SkinPictures.h"

#include "core/AppContext.h"
#include "core/GroupChatWindow.h"
#include "core/ModCommon.h"
#include "core/NotesRemindersLink.h"
#include "core/UserDirectory.h"
#include "core/WindowFactory.h"
#include "core/WindowRegistry.h"

#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace {

constexpr int kActionsTwips = WindowRegistry::kTwipsPerPixel;
// Pictures not shown sit this many twips left of the window, turned into pixels when moved.
constexpr int kOutOfSight = -1000;
const QString kOutboxTitle = QStringLiteral("Outbox");
const QString kOutboxProgram = QStringLiteral("outbox");

// For example "3,4" gives (3,4), while "3" or "3,4,5" give (0,0), and a part that is not a number
// counts as 0.
QPoint offsetOf(const QString &tag)
{
    const QStringList parts = tag.split(QLatin1Char(','));
    return parts.size() == 2 ? QPoint(parts[0].toInt(), parts[1].toInt()) : QPoint();
}

} // namespace

void frmUsers::lblFlyOver_MouseMove(int Index)
{
    // An index outside 1 to kFlyOverCount, or the picture already shown, changes nothing.
    if (Index < 1 || Index > FrameLayout::kFlyOverCount || mFlyOverTag.toInt() == Index)
        return;
    // Restarted so that the watch can hide the picture once the pointer leaves the bar.
    tmrFlyWatch.start();
    const QRect spot = mLayout.lblFlyOver[Index - 1];
    // Hot spot and offset are both in twips; the sum is rounded to pixels in the move below.
    const QPoint at = spot.topLeft() + offsetOf(mFlyOverOffsets[Index - 1]);
    // Drawn only the first time; later moves reuse the pixmap.
    if (imgFlyOver[Index - 1]->pixmap().isNull())
        imgFlyOver[Index - 1]->setPixmap(FrameArt::FlyOverPicture(Index - 1));
    imgFlyOver[Index - 1]->move(qRound(at.x() / double(kActionsTwips)),
                                qRound(at.y() / double(kActionsTwips)));
    imgFlyOver[Index - 1]->raise();
    // The picture shown before is only slid out of sight sideways; its y stays.
    if (!mFlyOverTag.isEmpty()) {
        QLabel *shown = imgFlyOver[mFlyOverTag.toInt() - 1];
        shown->move(kOutOfSight / kActionsTwips, shown->y());
    }
    mFlyOverTag = QString::number(Index);
}

void frmUsers::tmrFlyWatch_Timer()
{
    FlyWatchAt(mapFromGlobal(QCursor::pos()));
}

void frmUsers::FlyWatchAt(const QPoint &pointer)
{
    // The pointer comes in window pixels and is compared in twips with the stored layout.
    const QPoint twips = pointer * kActionsTwips;
    // Only the first hot spot's left and width count across, and the test runs down from its top
    // to the last hot spot's bottom.
    const QRect &first = mLayout.lblFlyOver[0];
    const QRect &last = mLayout.lblFlyOver[FrameLayout::kFlyOverCount - 1];
    // Edges count as inside, so the far edges are the first twip beyond each label.
    const bool inside = twips.x() >= first.left() && twips.x() <= first.left() + first.width() &&
                        twips.y() >= first.top() && twips.y() <= last.top() + last.height();
    if (inside)
        return;
    if (!mFlyOverTag.isEmpty()) {
        QLabel *shown = imgFlyOver[mFlyOverTag.toInt() - 1];
        shown->move(kOutOfSight / kActionsTwips, shown->y());
    }
    mFlyOverTag.clear();
    // With nothing shown the timer stops until the next hover starts it.
    tmrFlyWatch.stop();
}

void frmUsers::imgFlyOver_Click(int Index)
{
    switch (Index) {
    case 1:
        OpenSelectedNode();
        break;
    case 2:
        StartOutbox();
        break;
    case 3:
        GroupChatAction();
        break;
    case 4:
        if (Menus)
            Menus->mnuSettings_Click();
        break;
    default:
        break;
    }
}

void frmUsers::StartOutbox()
{
    // A missing program file is reported and nothing is started.
    const QString program = ModCommon::JoinPath(mCtx.paths.shippedFolder, kOutboxProgram);
    if (!QFileInfo(program).isFile()) {
        mCtx.prompt().notify(QStringLiteral("Outbox exe not found. Reinstall application"),
                             kOutboxTitle, PromptService::Icon::Critical);
        return;
    }
    // Without a local user there are no fields to send, so nothing happens and nothing is
    // reported.
    if (!mCtx.CurrentUser)
        return;
    // The Outbox reads three fields: the data-folder marker, the user's data
    // folder and his display name. They travel as one argument, never through
    // a shell.
    const QString fields =
        QStringLiteral("Velmo||") + mCtx.CurrentUser->DocumentsFolder + QStringLiteral("||") +
        ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, mCtx.CurrentUser->HostIp));
    if (!mCtx.launcher().startProgram(program, {fields}))
        mCtx.prompt().notify(QStringLiteral("Error in starting outbox exe"), kOutboxTitle,
                             PromptService::Icon::Critical);
}

void frmUsers::GroupChatAction()
{
    const QTreeWidgetItem *node = mTvwUsers->currentItem();
    // Needs a current node that is also selected, and the menus that send the invitations.
    if (!node || !node->isSelected() || !Menus)
        return;
    const QString tag = UserTree::Tag(node);
    const QString key = UserTree::Key(node);
    // A group (G) invites the whole group and a user (U) the one user; other nodes open no window.
    if (tag != QLatin1String("G") && tag != QLatin1String("U"))
        return;
    GroupChatWindow *window = mCtx.windows().OpenGroupChat(QString());
    if (!window)
        return;
    if (tag == QLatin1String("G"))
        Menus->InviteGroup(*window, key);
    else
        Menus->InviteSelectedUser(*window, key);
}

void frmUsers::SelectTab(int tab)
{
    const QString number = QString::number(tab);
    // Out of range, or the tab already chosen, does nothing, so pictures and panes change only on
    // a real switch.
    if (tab < 1 || tab > 3 || number == mSelectedTab)
        return;
    mSelectedTab = number;
    const struct
    {
        QLabel *image;
        const char *name;
        QWidget *pane;
    } tabs[] = {{imgUser, "USER", mTvwUsers},
                {imgReminder, "REMINDER", fraReminders},
                {imgNotes, "NOTES", fraNotes}};
    // Raised so the chosen tab's picture lies over its overlapping neighbours.
    tabs[tab - 1].image->raise();
    for (int i = 0; i < 3; ++i) {
        const bool chosen = i + 1 == tab;
        const QString key = QLatin1String(tabs[i].name) +
                            (chosen ? QStringLiteral("CLICKED") : QStringLiteral("NORMAL"));
        tabs[i].image->setPixmap(mPictures.TabPicture(key));
    }
    // The chosen pane shows first for the users, after the others hide for the
    // two panes, so one pane is always up.
    if (tab == 1)
        mTvwUsers->show();
    for (int i = 0; i < 3; ++i) {
        if (i + 1 != tab)
            tabs[i].pane->hide();
    }
    tabs[tab - 1].pane->show();
    if (tab == 1)
        mTvwUsers->setFocus();
    else if (tab == 2)
        mCtx.notesReminders().MarkCurrentTimeRow(false);
}

void frmUsers::placePanes()
{
    NotesRemindersLink &link = mCtx.notesReminders();
    const struct
    {
        QWidget *frame;
        QWidget *pane;
        QMenu *menu;
    } panes[] = {{fraNotes, link.notesPane(), Menus ? Menus->mnuNotes : nullptr},
                 {fraReminders, link.reminderPane(), Menus ? Menus->mnuReminders : nullptr}};
    for (const auto &p : panes) {
        // A pane already inside its frame is left where it is, so it is never added to the layout
        // twice.
        if (p.pane && p.pane->parentWidget() != p.frame) {
            // The layout is made on first use, without margins, so the pane fills the frame.
            auto *layout = p.frame->layout() ? p.frame->layout() : new QVBoxLayout(p.frame);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(p.pane);
        }
        // Without menus the frame gets no right-click menu.
        if (!p.menu)
            continue;
        // A right-click that the pane's own controls leave alone brings up its menu.
        p.frame->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(p.frame, &QWidget::customContextMenuRequested, this,
                [this, frame = p.frame, menu = p.menu](const QPoint &pos) {
                    popup(menu, frame->mapToGlobal(pos));
                });
    }
}

void frmUsers::SetStatusLabel(const QString &text)
{
    lblstatus->setText(text);
    // The picture stands beside the label's new right edge.
    Form_Resize(true);
}

QString frmUsers::StatusLabel() const
{
    return lblstatus->text();
}

void frmUsers::popup(QMenu *menu, const QPoint &globalPos)
{
    // A null menu, which the prepare functions may return, pops nothing up.
    if (menu)
        menu->popup(globalPos);
}

QMenu *frmUsers::TreeMenuFor(const QPoint &pos, bool realPress)
{
    if (!Menus)
        return nullptr;
    // A real right-click makes the node under the pointer current first; on empty space the menu
    // is prepared for no node.
    if (realPress) {
        QTreeWidgetItem *under = mTvwUsers->itemAt(pos);
        if (!under)
            return Menus->PrepareTreeMenu(nullptr);
        mTvwUsers->setCurrentItem(under);
    }
    const QTreeWidgetItem *node = mTvwUsers->currentItem();
    // From the context-menu key, no current node that is also selected means no menu.
    if (!node || !node->isSelected())
        return nullptr;
    return Menus->PrepareTreeMenu(node);
}

QMenu *frmUsers::StatusMenuAt(QPoint &globalPos)
{
    // Sets the place just under the status label's left edge, in screen coordinates.
    globalPos = mapToGlobal(QPoint(lblstatus->x(), lblstatus->y() + lblstatus->height()));
    return &mStatusView->Refresh();
}

QMenu *frmUsers::HelpMenuAt(QPoint &globalPos)
{
    // Two pixels right of the help hot spot and just under it.
    globalPos = mapToGlobal(QPoint(lblFlyHelp->x() + 2, lblFlyHelp->y() + lblFlyHelp->height()));
    return Menus ? Menus->mnHelp : nullptr;
}
