// Set-up and closing of the group window.
#include "groupchat/frmGroupChat.h"

#include "chat/ConversationLog.h"
#include "core/AppContext.h"
#include "core/WindowRegistry.h"
#include "groupchat/GroupCloseSettings.h"
#include "groupchat/GroupDialogs.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "widgets/ChatFont.h"
#include "widgets/ChatPictures.h"
#include "widgets/EditMenu.h"
#include "widgets/SkinPictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeWidget>
#include <QtMath>
#include <algorithm>

namespace {

const QString kSettings = QStringLiteral("Settings");
constexpr int kMinTwips = GroupFrameLayout::MinWidth;
constexpr int kSendAreaTwips = GroupFrameLayout::SendAreaLimit;
// The frame counts a sizing border of this many pixels right and below.
constexpr int kEdgePixels = 5;

} // namespace

frmGroupChat::frmGroupChat(AppContext &ctx)
    : QWidget(nullptr, Qt::Window)
    , mCtx(ctx)
{
    // Form_Unload tells the others and unregisters the window unless this has become "Remote".
    mRemovemethod = QStringLiteral("Self");
    // The window is deleted after it closes. The destructor's Form_Unload then returns at once,
    // because closeEvent has already run it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The frame comes first, since createControls raises the splitter grips it creates, and
    // Form_Load runs once every control exists.
    createFrame();
    createControls();
    createTools();
    Form_Load();
}

frmGroupChat::~frmGroupChat()
{
    // This covers a window destroyed without a close event, such as at exit.
    Form_Unload();
}

void frmGroupChat::createControls()
{
    mPictures = std::make_unique<SkinPictures>();
    rtfMesreceive = ChatComposer::CreateConversationBox(this);
    tvwGroupUsers = new QTreeWidget(this);
    tvwGroupUsers->setHeaderHidden(true);
    tvwGroupUsers->setFont(QFont(QStringLiteral("Tahoma"), 8));
    tvwGroupUsers->setIconSize(QSize(16, 16));
    rtfmesSend = new RichTextBox(this);
    rtfmesSend->setObjectName(QStringLiteral("rtfmesSend"));
    rtfmestemp = ChatComposer::CreateScratchBox(this);
    mFeed = new ConversationFeed(mCtx, *rtfMesreceive, *rtfmestemp, *this, this);
    editMenu = new EditMenu(mCtx, rtfmesSend, this);
    editMenu->Install(rtfMesreceive, EditMenu::Role::Preview);
    editMenu->Install(rtfmesSend, EditMenu::Role::Source);
    connect(editMenu, &EditMenu::ProcessPresetMsg, this,
            [this](const QString &key, const QString &message) { ProcessPresetMsg(key, message); });
    cmdSend = new QPushButton(this);
    cmdSend->setIconSize(QSize(40, 40));
    QFont small = cmdSend->font();
    small.setPointSize(7);
    cmdSend->setFont(small);
    ChkAllowEnter = new QCheckBox(this);
    lblstatus = new QLabel(this);
    lblstatus->setTextFormat(Qt::PlainText);
    lblstatus->setFont(QFont(QStringLiteral("Tahoma"), 8));
    lblstatus->setStyleSheet(QStringLiteral("color: white;"));
    tmrWatch = new QTimer(this);
    tmrWatch->setInterval(1000);
    mComposer = std::make_unique<ChatComposer>(
        mCtx, static_cast<ComposerWindow &>(*this),
        ChatComposer::Rules{QStringLiteral("Send Group Message"), 9, false}, *rtfmesSend,
        *rtfMesreceive, *rtfmestemp, *tmrWatch);
    // The split line's grip lies over the pieces around it.
    imgmdResize->raise();
    imgCtResize->raise();

    connect(cmdSend, &QPushButton::clicked, this, &frmGroupChat::cmdSend_Click);
    connect(ChkAllowEnter, &QCheckBox::clicked, this, &frmGroupChat::ChkAllowEnter_Click);
    connect(tvwGroupUsers, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem *item) { tvwGroupUsers_Expanded(item, true); });
    connect(tvwGroupUsers, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem *item) { tvwGroupUsers_Expanded(item, false); });
    // The window sees every key before its controls.
    for (QWidget *w : {static_cast<QWidget *>(rtfmesSend), static_cast<QWidget *>(rtfMesreceive),
                       static_cast<QWidget *>(tvwGroupUsers), static_cast<QWidget *>(cmdSend),
                       static_cast<QWidget *>(ChkAllowEnter)})
        w->installEventFilter(this);
}

void frmGroupChat::SetGroupCaption()
{
    setWindowTitle(QStringLiteral("Group Chat"));
    lblTitle->setText(QStringLiteral("Group Chat"));
}

void frmGroupChat::Form_Load()
{
    SetGroupCaption();
    AttachFormBorder();
    mbolLoading = true;
    SettingsStore &s = mCtx.settings();
    bool ok = false;
    // A missing setting reads as "5000". Only a value that does not parse falls back to 6645 wide
    // or 7380 high.
    int width = qRound(s.GetSetting(kSettings, "ChatWidthGroup", "5000").toDouble(&ok));
    if (!ok)
        width = 6645;
    int height = qRound(s.GetSetting(kSettings, "ChatHeightGroup", "5000").toDouble(&ok));
    if (!ok)
        height = 7380;
    const int limit =
        s.GetSetting(kSettings, "ChatHlimitGroup", QString::number(height - kSendAreaTwips))
            .toInt();
    // Both measures are raised to at least 5000 twips, the minimum for either one.
    width = std::max(width, kMinTwips);
    height = std::max(height, kMinTwips);
    resize(Twips::ToPixels(width) - kEdgePixels, Twips::ToPixels(height) - kEdgePixels);
    // This runs after resize, so the split line is placed for the window's new height.
    mLayout.PlaceSplitter(boundsTwips().H, limit);

    connect(mCtx.gEvent.get(), &clsEvent::Usermodify, this, &frmGroupChat::mEvent_Usermodify);
    connect(mCtx.gEvent.get(), &clsEvent::Groupmodify, this, &frmGroupChat::RefreshGroupUsers);

    // The own address goes in first, as key and value, which keeps it first among the members.
    gInviteList.add(mCtx.CurrentUser->HostIp, mCtx.CurrentUser->HostIp);
    LoadSkinImages();
    rtfMesreceive->clear();
    rtfMesreceive->setSelColor(Qt::black);
    rtfMesreceive->setSelFontName(QStringLiteral("Verdana"));
    rtfMesreceive->setSelUnderline(false);
    rtfMesreceive->setSelFontSize(9);
    rtfMesreceive->setSelBold(false);
    rtfMesreceive->setSelItalic(false);
    SetFontDetails();
    RefreshGroupUsers();
    mLayout.SizeTag = QStringLiteral("Normal");
    mLayout.RecordTag = QStringLiteral("Normal");
    mbolLoading = false;
    const QString allow = s.GetSetting(kSettings, "AllowEnter", "0");
    // Any value that is empty or reads as 0, including text that is not a number, leaves the box
    // unchecked.
    ChkAllowEnter->setChecked(!allow.isEmpty() && allow.toInt() != 0);
    cmdSend->setIcon(QIcon(ChatPictures::GetPicture(QStringLiteral("SENDBUTTON"), QSize(40, 40))));
    // The layout runs last, once the skin pictures, fonts and tree are in place.
    Form_Resize();
}

void frmGroupChat::SetFontDetails()
{
    rtfmesSend->clear();
    // The box is cleared first, so the stored font applies to everything typed afterwards.
    ChatFont::Read(mCtx.settings()).ApplyTo(*rtfmesSend);
}

void frmGroupChat::ChkAllowEnter_Click()
{
    mCtx.settings().SaveSetting(kSettings, "AllowEnter", ChkAllowEnter->isChecked() ? "1" : "0");
}

void frmGroupChat::closeEvent(QCloseEvent *event)
{
    Form_Unload();
    event->accept();
}

void frmGroupChat::Form_Unload()
{
    // Closing runs from closeEvent and again from the destructor; only the first call does
    // anything.
    if (mClosed)
        return;
    mClosed = true;
    // The typing count-down stops before anything is torn down.
    tmrWatch->stop();
    SaveMeasures();
    // What is still on its way belongs to the conversation the log keeps.
    mFeed->showAll();
    WriteGroupChatLog();
    // A window removed by another member neither tells the others nor takes itself out of
    // GroupChats here.
    if (mRemovemethod != QLatin1String("Remote")) {
        SendCloseMessage();
        // The entry is removed only when it is this window, so another window registered under the
        // same key keeps its entry.
        if (WindowRegistry::Find(mCtx.GroupChats, mGroupkey) == this)
            mCtx.GroupChats.remove(mGroupkey);
    }
    // No later broker event reaches the closed window.
    disconnect(mCtx.gEvent.get(), nullptr, this, nullptr);
}

void frmGroupChat::SaveMeasures()
{
    SettingsStore &s = mCtx.settings();
    // Without a screen, the save rules compare against 1024 by 768.
    const QSize screenSize = screen() ? screen()->geometry().size() : QSize(1024, 768);
    const int width = boundsTwips().W;
    const int height = boundsTwips().H;
    if (GroupCloseSettings::SavesWidth(width, screenSize.width()))
        s.SaveSetting(kSettings, "ChatWidthGroup", QString::number(width));
    if (GroupCloseSettings::SavesHeight(height, screenSize.height()))
        s.SaveSetting(kSettings, "ChatHeightGroup", QString::number(height));
    // The split line's top is stored whatever its value, and PlaceSplitter reads it at the next
    // load.
    s.SaveSetting(kSettings, "ChatHlimitGroup",
                  QString::number(mLayout[GroupFrameLayout::imgmdResize].T));
    s.SaveSetting(kSettings, "AllowEnter", ChkAllowEnter->isChecked() ? "1" : "0");
}

void frmGroupChat::WriteGroupChatLog()
{
    // An empty conversation writes nothing.
    if (rtfMesreceive->Text().isEmpty())
        return;
    // A conversation whose other members have all left is logged under the
    // last ones it had, as the parts of it logged before it closed were; one
    // that never had another member is not.
    const QString label = logLabel();
    if (mLoggedParticipants.isEmpty())
        return;
    WriteConversationLog(mCtx, *rtfMesreceive, label, QStringLiteral("Write to log failed : "));
}

void frmGroupChat::logConversation(const QByteArray &richText)
{
    WriteConversationLog(mCtx, richText, logLabel(), QStringLiteral("Write to log failed : "));
}

QString frmGroupChat::logLabel()
{
    RememberParticipants();
    return QStringLiteral("Group Chat to : ") + mLoggedParticipants;
}

void frmGroupChat::RememberParticipants()
{
    const QString participants = GetGroupParticipants();
    // An empty tree keeps the last members known, so a conversation everyone else has left is
    // still labelled.
    if (!participants.isEmpty())
        mLoggedParticipants = participants;
}

QString frmGroupChat::GetGroupParticipants() const
{
    QStringList names;
    // Departments are the top-level nodes, and their children are the members.
    for (int g = 0; g < tvwGroupUsers->topLevelItemCount(); ++g) {
        const QTreeWidgetItem *group = tvwGroupUsers->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i) {
            const QTreeWidgetItem *node = group->child(i);
            const QString key = node->data(0, KeyRole).toString();
            // The own node is skipped, so the label names only the others.
            if (key == mCtx.CurrentUser->HostIp)
                continue;
            const UserPtr u = mCtx.Users.value(key);
            // A known user reads as "NAME@HOST", uppercased; an unknown one falls back to the
            // node's text, uppercased too.
            names
                << (u ? u->Username() + QLatin1Char('@') + u->Hostname() : node->text(0)).toUpper();
        }
    }
    // The names are joined by a bare comma, with no space.
    return names.join(QLatin1Char(','));
}
