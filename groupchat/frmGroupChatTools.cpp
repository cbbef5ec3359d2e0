// The group window's tool bar, the keys and drops of its two boxes, and the
// commands of its member tree and the buttons beside it.
#include "groupchat/frmGroupChat.h"

#include "chat/BoxDrop.h"
#include "chat/FileSendChoice.h"
#include "chat/frmEmotion.h"
#include "core/AppContext.h"
#include "core/UserDirectory.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "groupchat/GroupDialogs.h"
#include "groupchat/GroupDrop.h"
#include "groupchat/frmGroupMenu.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "widgets/ChatFont.h"
#include "widgets/ChatPictures.h"
#include "widgets/ChatToolBar.h"
#include "widgets/ComposeBox.h"
#include "widgets/EditMenu.h"

#include <QCheckBox>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

namespace {

// Multiplies a pixel size into the twips that mLayout keeps, as for the Allow Enter caption's
// width below: a hint of 60 pixels becomes 60 × kPerPixel twips.
constexpr int kToolsTwips = Twips::kPerPixel;

using GroupToolDoes = ChatToolAction;
// Row i of this table becomes imgChatTools[i], and the same index reaches imgChatTools_Click and
// ChatToolBar::Click. showEmoticons relies on Emotions being row 4 and showPresetMenu on Preset
// Messages being row 6, so reordering rows moves those anchors.
const ChatToolDesign kTools[10] = {
    {"Bold", 45, 60, true, "BOLD", GroupToolDoes::Style},
    {"Italic", 375, 60, true, "ITALIC", GroupToolDoes::Style},
    {"Underline", 705, 60, true, "UNDERLINE", GroupToolDoes::Style},
    {"Color", 1035, 420, true, "COLOR", GroupToolDoes::None},
    {"Emotions", 1035, 60, true, "EMOTION", GroupToolDoes::Emoticons},
    {"Font", 1365, 60, true, "FONT", GroupToolDoes::Font},
    {"Preset Messages", 1695, 60, true, "PRESETMSG", GroupToolDoes::Presets},
    {"Select file(s) to send", 2025, 60, true, "SENDFILE", GroupToolDoes::Files},
    {"HandsFree", 3345, 60, false, "", GroupToolDoes::None},
    {"Speak", 3675, 60, false, "", GroupToolDoes::None},
};
constexpr int kToolWidth = 330;
constexpr int kToolHeight = 315;

// Design coordinates are in twips; setGeometry needs the pixel rectangle that Twips::ToPixels
// returns.
QRect pixels(int l, int t, int w, int h)
{
    return Twips::ToPixels(l, t, w, h);
}

} // namespace

void frmGroupChat::createTools()
{
    // The bar is made first because every tool, the colour swatch and the Allow Enter box are its
    // children.
    picChatbar = ChatToolBar::CreateStrip(this, imgback);
    for (int i = 0; i < 10; ++i) {
        QLabel *tool = ChatToolBar::CreateTool(picChatbar, kTools[i], kToolWidth, kToolHeight);
        tool->setCursor(Qt::PointingHandCursor);
        // The window filters each tool's events itself; toolEvent turns a left-button release into
        // a click.
        tool->installEventFilter(this);
        // Only a tool with a non-empty picture name gets a pixmap, scaled to the tool's size.
        if (*kTools[i].picture)
            tool->setPixmap(
                ChatPictures::GetPicture(QString::fromLatin1(kTools[i].picture), tool->size()));
        imgChatTools[i] = tool;
    }
    // Below the bar's visible height, as the colour tool: the font dialog
    // chooses the colour.
    picHColor = new QWidget(picChatbar);
    picHColor->setGeometry(pixels(1110, 510, 180, 30));
    picHColor->setAutoFillBackground(true);
    // The swatch starts black and takes each colour chosen in picHColor_Click, so it shows the
    // last colour given to the selection.
    QPalette black = picHColor->palette();
    black.setColor(QPalette::Window, Qt::black);
    picHColor->setPalette(black);
    picHColor->setToolTip(QStringLiteral("Color"));
    picHColor->installEventFilter(this);

    // The check box is moved onto the bar to sit among the tools.
    ChkAllowEnter->setParent(picChatbar);
    lblAllowEnter = new QLabel(QStringLiteral("&Allow Enter"), picChatbar);
    // As the label's buddy, the box receives focus through the label's Alt+A mnemonic.
    lblAllowEnter->setBuddy(ChkAllowEnter);
    lblAllowEnter->installEventFilter(this);
    // The caption keeps its design width unless the desktop's font needs more.
    mLayout[GroupFrameLayout::lblAllowEnter].W =
        std::max(mLayout[GroupFrameLayout::lblAllowEnter].W,
                 lblAllowEnter->sizeHint().width() * kToolsTwips);

    // The read-only conversation takes drops too.
    for (RichTextBox *box : {rtfmesSend, rtfMesreceive})
        ComposeBox::AcceptDrops(box, this);
    // Drops on the member tree invite users or departments; treeEvent handles these events.
    ComposeBox::AcceptDrops(tvwGroupUsers, this);
    // A default dialog provider, which setDialogs can replace afterwards.
    mDialogs = std::make_unique<GroupDialogs>();
}

void frmGroupChat::setDialogs(std::unique_ptr<GroupDialogs> dialogs)
{
    // A null argument keeps the current provider, so mDialogs stays usable once createTools has
    // run.
    if (dialogs)
        mDialogs = std::move(dialogs);
}

void frmGroupChat::imgChatTools_Click(int Index)
{
    // Index is the kTools row; ChatToolBar::Click is given that row's design and this window.
    ChatToolBar::Click(kTools, Index, *this);
}

void frmGroupChat::toggleStyle(int Index)
{
    mComposer->ToggleStyle(Index);
}

void frmGroupChat::showEmoticons()
{
    // 50 twips right of the tool.
    mComposer->ToggleEmoticons(imgChatTools[4], picChatbar, Twips::ToPixels(50));
}

void frmGroupChat::modalDialog(bool open)
{
    // Without a start form nothing is recorded. Each dialog opener raises the flag before opening,
    // and its callback lowers it.
    if (mCtx.startForm)
        mCtx.startForm->mbolModalForm = open;
}

void frmGroupChat::chooseFont()
{
    // The font at the selection is read before the dialog opens, so the dialog starts from it. A
    // chosen font is applied to the whole message, not only to the selection.
    const ChatFont current = ChatFont::AtSelection(*rtfmesSend);
    modalDialog(true);
    // The dialog answers later through a callback. The QPointer becomes null if the window is
    // destroyed in the meantime, and the callback then does nothing.
    QPointer<frmGroupChat> self(this);
    mDialogs->openFont(current, this, [self](std::optional<ChatFont> chosen) {
        if (!self)
            return;
        self->modalDialog(false);
        if (chosen)
            chosen->SetWholeMessage(*self->rtfmesSend, self->mCtx.settings());
    });
}

QMenu *frmGroupChat::openMenu() const
{
    return mOpenMenu;
}

void frmGroupChat::showPresetMenu()
{
    // Without the options form there is no preset menu.
    if (!mCtx.UserOpt)
        return;
    // Closing the previous menu first keeps only one open. The new menu is stored in mOpenMenu,
    // which openMenu returns.
    if (mOpenMenu)
        mOpenMenu->close();
    mOpenMenu = mComposer->ShowPresetMenu(this, imgChatTools[6]);
}

void frmGroupChat::chooseFilesToSend()
{
    modalDialog(true);
    QPointer<frmGroupChat> self(this);
    mDialogs->openFiles(this, [self](const QStringList &paths) {
        if (!self)
            return;
        self->modalDialog(false);
        self->SendFilesToMembers(paths);
    });
}

void frmGroupChat::SendFilesToMembers(const QStringList &paths)
{
    const FileSendChoice choice = FileSendChoice::From(paths);
    // When the choice refuses the paths, after telling the user through the prompt, nothing is
    // sent.
    if (choice.RefuseTooLong(mCtx.prompt()))
        return;
    const QString own = mCtx.CurrentUser->HostIp;
    // Copies: a send window lets other events run, which may change the members.
    const QStringList members = gInviteList.keys();
    // Each request goes to each member except the local host: with two requests and three members
    // including oneself, four send windows open.
    for (const QString &request : choice.requests) {
        for (const QString &key : members) {
            if (key != own)
                WindowRegistry::ShowSendWindow(mCtx, UserDirectory::UserNameByHost(mCtx, key), key,
                                               request, QStringLiteral("File"));
        }
    }
}

void frmGroupChat::picHColor_Click()
{
    modalDialog(true);
    QPointer<frmGroupChat> self(this);
    // The dialog opens at the selection's current colour. Cancelling changes nothing; a chosen
    // colour goes to both the selection and the swatch.
    mDialogs->openColor(rtfmesSend->SelColor(), this, [self](std::optional<QColor> chosen) {
        if (!self)
            return;
        self->modalDialog(false);
        if (!chosen)
            return;
        self->rtfmesSend->setSelColor(*chosen);
        QPalette p = self->picHColor->palette();
        p.setColor(QPalette::Window, *chosen);
        self->picHColor->setPalette(p);
    });
}

bool frmGroupChat::toolEvent(QObject *watched, QEvent *event)
{
    // Only a left-button release counts as a click; every other event passes on, so the widgets
    // keep their normal behaviour.
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
        return false;
    // The swatch is tested first because it is not one of imgChatTools.
    if (watched == picHColor) {
        picHColor_Click();
        return true;
    }
    const auto tool = std::find(imgChatTools.begin(), imgChatTools.end(), watched);
    if (tool == imgChatTools.end())
        return false;
    // A tool's position in imgChatTools is its kTools row.
    imgChatTools_Click(int(tool - imgChatTools.begin()));
    return true;
}

bool frmGroupChat::boxKey(QObject *watched, QKeyEvent *event)
{
    auto *box = qobject_cast<RichTextBox *>(watched);
    // Keys from any other object are left alone.
    if (!box || (box != rtfmesSend && box != rtfMesreceive))
        return false;
    if (event->key() == Qt::Key_Menu) {
        // The same menu as the right button, at the mouse.
        editMenu->PopupAt(box, QCursor::pos());
        return true;
    }
    // In the compose box, ComposeBox::NewLine decides whether the key is handled; the read-only
    // box consumes only the menu key.
    return box == rtfmesSend && ComposeBox::NewLine(event, rtfmesSend);
}

bool frmGroupChat::dropOnBox(QObject *watched, QEvent *event)
{
    // Drops arrive at the boxes' viewports, not at the boxes. Both boxes feed the compose box, and
    // dropped files go to every member through SendFilesToMembers.
    if (watched != rtfmesSend->viewport() && watched != rtfMesreceive->viewport())
        return false;
    return HandleBoxDrop(event, *rtfmesSend,
                         [this](const QStringList &paths) { SendFilesToMembers(paths); });
}

bool frmGroupChat::treeEvent(QEvent *event)
{
    // This is null when the group menu is not a frmGroupMenu; a right-press then shows no menu.
    auto *menus = dynamic_cast<frmGroupMenu *>(&mCtx.groupMenu());
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::RightButton)
            return false;
        // The selected node counts, not the one under the pointer.
        const QTreeWidgetItem *node = tvwGroupUsers->currentItem();
        const QString ownIp = mCtx.CurrentUser->HostIp;
        // The press is consumed even when no menu follows, so the tree never sees a right-press of
        // its own.
        if (!node || !menus)
            return true;
        const QString key = node->data(0, KeyRole).toString();
        const QString tag = node->data(0, TagRole).toString();
        // No removal menu for the local user's own node. None either for a department node that
        // matches the local user's group in upper case and has exactly one child.
        if (key == ownIp)
            return true;
        if (tag == QLatin1String("G") && key == mCtx.CurrentUser->GroupName.toUpper() &&
            node->childCount() == 1)
            return true;
        const bool user = tag == QLatin1String("U");
        menus->mnuRemoveUser->setVisible(user);
        menus->mnuRemoveGroup->setVisible(!user);
        // Aligned by its right edge at the pointer.
        const QPoint at =
            mouse->globalPosition().toPoint() - QPoint(menus->mnuRemove->sizeHint().width(), 0);
        menus->PopupRemoveMenu(this, user, at);
        // Stored so that openMenu reports the removal menu while it is up.
        mOpenMenu = menus->mnuRemove;
        return true;
    }
    if (type == QEvent::DragEnter || type == QEvent::DragMove) {
        auto *drag = static_cast<QDropEvent *>(event);
        // Only text may be dropped; the event is consumed either way, so the tree does no drop
        // handling of its own.
        if (drag->mimeData()->hasText())
            drag->acceptProposedAction();
        return true;
    }
    if (type != QEvent::Drop)
        return false;
    auto *drop = static_cast<QDropEvent *>(event);
    drop->acceptProposedAction();
    const GroupDrop what = GroupDrop::Parse(drop->mimeData()->text());
    // A user already in gInviteList is not invited again. Departments are passed on unchecked,
    // leaving the group menu's InviteGroup to decide.
    if (what.kind == GroupDrop::Kind::User && !gInviteList.contains(what.key))
        mCtx.groupMenu().InviteSelectedUser(this, what.key);
    else if (what.kind == GroupDrop::Kind::Group)
        mCtx.groupMenu().InviteGroup(this, what.key);
    return true;
}

void frmGroupChat::imgGroup_Click(int Index)
{
    // Button 2 removes; 0 and 1 open the department and user menus; any other index does nothing.
    if (Index == 2) {
        RemoveUser();
        return;
    }
    auto *menus = dynamic_cast<frmGroupMenu *>(&mCtx.groupMenu());
    if (!menus || (Index != 0 && Index != 1))
        return;
    QMenu *menu = Index == 0 ? menus->mnuOnlineGroup : menus->mnuOnlineUser;
    // Its right edge at the button's left edge, its top at the button's top.
    const QPoint at =
        imgGroup[Index]->mapToGlobal(QPoint(0, 0)) - QPoint(menu->sizeHint().width(), 0);
    const bool shown =
        Index == 0 ? menus->PopupGroupMenu(this, at) : menus->PopupUserMenu(this, at);
    // mOpenMenu changes only when a menu was actually shown, since the pop-ups refuse when they
    // have no entries.
    if (shown)
        mOpenMenu = menu;
}
