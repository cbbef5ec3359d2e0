/*
 * Runs a picker window that shows groups and their online users, taken from the main window's user
 * tree, as a tree with tick boxes. On OK, mode REMIND hands the ticked names and keys to a
 * RecipientsTarget, and mode SEND sends the notes pane's selected note to the ticked keys.
 * LoadUsers fills the tree, UserSelection pre-ticks users by name, and SetTarget must run before
 * OK in REMIND mode. The window's place is read from the "List" section when it opens and saved
 * there when it closes.
 */
#include "reminders/frmList.h"

#include "core/AppContext.h"
#include "core/MainWindowLink.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "platform/FramePlace.h"
#include "platform/Twips.h"
#include "reminders/NoteArt.h"
#include "reminders/NoteSender.h"
#include "reminders/NotesPane.h"
#include "reminders/RecipientsTarget.h"
#include "reminders/WindowPlace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHelpEvent>
#include <QPushButton>
#include <QShortcut>
#include <QToolTip>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

const QString kSection = QStringLiteral("List");
constexpr int kTwips = WindowPlace::kTwipsPerPixel;
// Item data roles: the key of the user or group, the tag ("G" for a group, the parent group's key
// for a user), and the flag that marks a group.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kTagRole = Qt::UserRole + 1;
constexpr int kGroupRole = Qt::UserRole + 2;

QString keyOf(const QTreeWidgetItem *node)
{
    return node->data(0, kKeyRole).toString();
}

// Restores the normal pointer however the send ends.
struct WaitCursor
{
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

frmList::frmList(AppContext &ctx, NotesPane *pane, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint)
    , mCtx(ctx)
    , mPane(pane)
{
    // Closing destroys the window, so Cancel, Escape and each close in cmdOK_Click end this
    // object.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Select users - Send Notes"));
    setMinimumSize(Twips::ToPixels(QSize(3200, 3000)));

    tvwRmdUsers = new QTreeWidget(this);
    tvwRmdUsers->setHeaderHidden(true);
    tvwRmdUsers->setRootIsDecorated(true);
    // Tooltips are built in eventFilter from hover positions on the viewport, where the tree's
    // item events arrive.
    tvwRmdUsers->viewport()->installEventFilter(this);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cmdOK, &QPushButton::clicked, this, &frmList::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QWidget::close);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, this, &QWidget::close);
    // A tick on a group is copied to its children; see tvwRmdUsers_NodeCheck.
    connect(tvwRmdUsers, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem *node, int) { tvwRmdUsers_NodeCheck(node); });
    connect(tvwRmdUsers, &QTreeWidget::itemExpanded, this, [](QTreeWidgetItem *node) {
        if (isGroup(node))
            node->setIcon(0, NoteArt::groupIcon(true));
    });
    connect(tvwRmdUsers, &QTreeWidget::itemCollapsed, this, [](QTreeWidgetItem *node) {
        if (isGroup(node))
            node->setIcon(0, NoteArt::groupIcon(false));
    });
    Form_Load();
}

bool frmList::isGroup(const QTreeWidgetItem *node)
{
    return node->data(0, kGroupRole).toBool();
}

void frmList::Form_Load()
{
    // Default place is 0,0 with a size of 3200 by 5700 twips.
    FramePlace::Apply(*this, WindowPlace::Read(mCtx.settings(), kSection, QRect(0, 0, 3200, 5700)));
}

void frmList::closeEvent(QCloseEvent *event)
{
    // Only a window in normal state is saved, so a minimized or maximized geometry never becomes
    // the next opening's place.
    if (!(windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        WindowPlace::Write(mCtx.settings(), kSection, *this);
    event->accept();
}

void frmList::LoadUsers()
{
    auto find = [this](const QString &key) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(tvwRmdUsers); *it; ++it)
            if (keyOf(*it) == key)
                return *it;
        return nullptr;
    };
    QList<QTreeWidgetItem *> groups;
    // Blocked so that setting check states while filling does not run tvwRmdUsers_NodeCheck.
    const QSignalBlocker quiet(tvwRmdUsers);
    for (const MainWindowLink::TreeNode &n : mCtx.mainWindow().UserTreeNodes()) {
        // Tags compare case-insensitively; any node that is neither "G" nor "U" is skipped.
        const bool group = n.tag.compare(QLatin1String("G"), Qt::CaseInsensitive) == 0;
        const bool user = n.tag.compare(QLatin1String("U"), Qt::CaseInsensitive) == 0;
        if (!group && !user)
            continue; // the off-line users are not offered
        // A picker already filled stops at its first known node.
        if (find(n.key))
            break;
        QTreeWidgetItem *node = nullptr;
        if (group) {
            node = new QTreeWidgetItem(tvwRmdUsers, QStringList{n.text});
            node->setData(0, kTagRole, QStringLiteral("G"));
            node->setData(0, kGroupRole, true);
            QFont bold = node->font(0);
            bold.setBold(true);
            node->setFont(0, bold);
            groups.append(node);
        } else {
            // A user whose group is not yet in the tree stops the whole fill, so groups must come
            // before their users in UserTreeNodes.
            QTreeWidgetItem *parent = find(n.parentKey);
            if (!parent)
                break;
            const QString name =
                ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, n.key));
            node = new QTreeWidgetItem(parent, QStringList{name});
            node->setData(0, kTagRole, n.parentKey);
        }
        node->setData(0, kKeyRole, n.key);
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    // Children are sorted by display name only after every node is added, and each group is
    // opened.
    for (QTreeWidgetItem *group : groups) {
        group->sortChildren(0, Qt::AscendingOrder);
        group->setExpanded(true);
    }
}

void frmList::UserSelection(const QString &usrList, bool select)
{
    const QSignalBlocker quiet(tvwRmdUsers);
    // Semicolons wrap the list so that only whole names match: with "Al;Bo" the search text is
    // ";Al;Bo;", so "Bo" matches as ";Bo;" but "B" does not.
    const QString listed = QLatin1Char(';') + usrList + QLatin1Char(';');
    for (QTreeWidgetItemIterator it(tvwRmdUsers); *it; ++it) {
        // With select true or an empty list, every node is unticked; otherwise users whose shown
        // text is in the list are ticked, case-insensitively, and all other nodes keep their
        // state.
        if (select || usrList.isEmpty()) {
            (*it)->setCheckState(0, Qt::Unchecked);
        } else if (!isGroup(*it) &&
                   listed.contains(QLatin1Char(';') + (*it)->text(0) + QLatin1Char(';'),
                                   Qt::CaseInsensitive)) {
            (*it)->setCheckState(0, Qt::Checked);
        }
    }
}

void frmList::SetTarget(RecipientsTarget *target)
{
    mTarget = target;
    // OK in REMIND mode passes names only while both the target and its widget are set.
    mTargetWindow = target ? target->widget() : nullptr;
}

void frmList::tvwRmdUsers_NodeCheck(QTreeWidgetItem *node)
{
    // Only a group's tick spreads; ticking a user never changes its group.
    if (!isGroup(node))
        return;
    const Qt::CheckState state = node->checkState(0);
    // Each child's setCheckState emits itemChanged again, but children are never groups, so the
    // chain stops at one level.
    for (int i = 0; i < node->childCount(); ++i)
        if (node->child(i)->checkState(0) != state)
            node->child(i)->setCheckState(0, state);
}

QString frmList::ToolTipAt(const QPoint &at) const
{
    const QTreeWidgetItem *node = tvwRmdUsers->itemAt(at);
    if (!node)
        return QStringLiteral("Users");
    if (isGroup(node))
        return node->text(0);
    // A key that is missing from the known users is reported as offline; otherwise the text is
    // user@host.
    const UserPtr user = mCtx.Users.value(keyOf(node));
    if (!user)
        return node->text(0) + QStringLiteral(" - Offline user");
    return ModCommon::ProperCase(user->Username()) + QLatin1Char('@') +
           ModCommon::ProperCase(user->Hostname());
}

bool frmList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tvwRmdUsers->viewport() && event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        // Names come from the network: shown as they are, never as markup.
        const QString text = QStringLiteral("<p style='white-space:pre'>%1</p>")
                                 .arg(ToolTipAt(help->pos()).toHtmlEscaped());
        QToolTip::showText(help->globalPos(), text, tvwRmdUsers->viewport());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void frmList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // For a 300 by 400 window with an OK hint height of 30, the tree is 364 high and is placed at
    // -1,-1 with size 294 by 365, and the buttons sit at top 367, Cancel 12 px from the right edge
    // and OK 5 px left of Cancel.
    const int treeHeight = height() - (cmdOK->sizeHint().height() + 6);
    tvwRmdUsers->setGeometry(-1, -1, width() - 7 + 1, treeHeight + 1);
    const int buttonTop = treeHeight + 3;
    const QSize ok = cmdOK->sizeHint();
    const QSize cancel = cmdCancel->sizeHint();
    const int cancelLeft = width() - (cancel.width() + 12);
    cmdCancel->setGeometry(cancelLeft, buttonTop, cancel.width(), cancel.height());
    cmdOK->setGeometry(cancelLeft - (ok.width() + 5), buttonTop, ok.width(), ok.height());
}

void frmList::cmdOK_Click()
{
    QStringList names;
    QStringList keys;
    for (QTreeWidgetItemIterator it(tvwRmdUsers); *it; ++it) {
        // Group ticks count only through their children's own ticks.
        if ((*it)->checkState(0) == Qt::Checked && !isGroup(*it)) {
            names << (*it)->text(0);
            keys << keyOf(*it);
        }
    }
    // The mode compares case-insensitively; any other mode leaves the window open and does
    // nothing.
    const QString mode = mMode.toUpper();
    if (mode == QLatin1String("REMIND")) {
        // An empty selection closes the window without touching the target.
        if (!names.isEmpty() && mTargetWindow && mTarget)
            mTarget->SetRecipients(names.join(QLatin1Char(';')), keys.join(QLatin1Char(';')));
        close();
    } else if (mode == QLatin1String("SEND")) {
        if (keys.isEmpty()) {
            close();
            return;
        }
        NoteSender::Result result;
        {
            // The busy pointer covers only the send and is restored before the window closes.
            WaitCursor wait;
            // With no notes pane, an empty path is sent.
            const QString note = mPane ? mPane->SelectedNotePath() : QString();
            result = NoteSender::SendNoteToUsers(mCtx, keys.join(QLatin1Char(';')), note);
        }
        // Refused for oneself: the picker stays, so another user can be chosen.
        if (result != NoteSender::Result::ToSelf)
            close();
    }
}
