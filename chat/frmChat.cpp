/*
 * Builds the frameless chat window. It connects the composer to the window's three rich-text boxes
 * and its one-second typing timer, and it handles loading settings, going on and off line, and
 * closing. The frame and controls must exist before the composer, which is handed references to
 * the boxes and the timer. Form_Load runs last and calls ApplyLayout once the splitter is placed.
 * Both closeEvent and closeWithTag go through Form_Unload, where the plan from CloseWindowCheck
 * decides going off line, unregistering, writing the log and closing.
 */
#include "chat/frmChat.h"

#include "chat/ChatClosePolicy.h"
#include "chat/ChatDialogs.h"
#include "chat/ConversationLog.h"
#include "chat/SystemTimeText.h"
#include "chat/frmEmotion.h"
#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "widgets/ChatFont.h"
#include "widgets/ChatPictures.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>

using ModCommon::ProperCase;

namespace {

const QString kSettings = QStringLiteral("Settings");

} // namespace

frmChat::frmChat(AppContext &ctx)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , mCtx(ctx)
{
    createFrame();
    createControls();
    createVoiceTools();
    tmrWatch = new QTimer(this);
    tmrWatch->setInterval(1000);
    // The cast chooses the private ComposerWindow base as the window the composer talks to.
    mComposer = std::make_unique<ChatComposer>(
        mCtx, static_cast<ComposerWindow &>(*this),
        ChatComposer::Rules{QStringLiteral("Send Chat Message"), 8, true}, *rtfmesSend,
        *rtfMesreceive, *rtfmestemp, *tmrWatch);
    // Only the removed and added counts are passed on; the position is not used.
    connect(rtfmesSend->document(), &QTextDocument::contentsChange, this,
            [this](int, int removed, int added) { rtfmesSend_Change(removed, added); });
    createComposeTools();
    Form_Load();
}

frmChat::~frmChat() = default;

void frmChat::Form_Load()
{
    mLoading = true;
    RestoreGeometry();
    LoadSkinImages();

    // These selection formats are set on the just-cleared box.
    rtfMesreceive->clear();
    rtfMesreceive->setSelColor(Qt::black);
    rtfMesreceive->setSelFontName(QStringLiteral("Tahoma"));
    rtfMesreceive->setSelFontSize(9);
    rtfMesreceive->setSelUnderline(false);
    rtfMesreceive->setSelBold(false);
    rtfMesreceive->setSelItalic(false);

    // The stored splitter height defaults to the layout height less 1500 twips. Text that is not a
    // number reads as 0 through toInt.
    const int hl = mCtx.settings()
                       .GetSetting(kSettings, QStringLiteral("ChatHlimit"),
                                   QString::number(LayoutHeightTwips() - 1500))
                       .toInt();
    mLayout.PlaceSplitter(LayoutHeightTwips(), hl, Twips::FromPixels(y()));
    SetFontDetails();
    SetWindowTitle(mCtx.NewChatTitle);
    mLoading = false;
    ApplyLayout();

    const QString allow =
        mCtx.settings().GetSetting(kSettings, QStringLiteral("AllowEnter"), QStringLiteral("0"));
    bool number = false;
    const int value = allow.toInt(&number);
    // "" unchecks the box, "0" unchecks it and "1" checks it. Text that is not a number, such as
    // "yes", leaves the box as it was.
    if (allow.isEmpty())
        ChkAllowEnter->setChecked(false);
    else if (number)
        ChkAllowEnter->setChecked(value != 0);
}

void frmChat::SetWindowTitle(const QString &lcaption)
{
    // The label is refilled by fitChatUser from mChatUserCaption, which must be set first.
    lblChatUser->clear();
    setWindowTitle(lcaption + QStringLiteral(" - Chat"));
    mChatUserCaption = lcaption;
    fitChatUser();
}

void frmChat::SetFontDetails()
{
    // Clearing and then applying the font means clearInput and SetFontDetails both drop what was
    // composed and restore the chat font.
    rtfmesSend->clear();
    applyChatFont();
}

void frmChat::applyChatFont()
{
    ChatFont::Read(mCtx.settings()).ApplyTo(*rtfmesSend);
}

void frmChat::rtfmesSend_Change(int removed, int added)
{
    // Whatever emptied the box (select all and Delete, Backspace, Cut), what is
    // typed next is again in the chat font.
    if (removed > added && rtfmesSend->document()->isEmpty())
        applyChatFont();
}

void frmChat::MakeOnline(bool lFlag, bool bolBlink)
{
    mbolConnect = lFlag;
    if (lFlag && bolBlink)
        rtfmesSend->setFocus();
    const QString name = peerName();
    if (!lFlag) {
        cmdSend->setIcon(QIcon());
        chkSeal->setEnabled(false);
        ChkAllowEnter->setEnabled(false);
        // A peer dropped by the filter is reported as "Filtered Out" rather than "Logged Off".
        const QString state =
            mbolFilter ? QStringLiteral("Filtered Out") : QStringLiteral("Logged Off");
        AddStatusLine(name + QLatin1Char(' ') + state + QStringLiteral(" : ") + timeNow());
        // The button is narrow: a long name ends in "…" rather than losing
        // letters at both ends; the tool tip has it whole.
        const int margin =
            cmdSend->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, cmdSend) +
            cmdSend->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, cmdSend);
        // The room is the button's width less the margin and frame on both sides. The state goes
        // on a second line below the elided name.
        const int room = cmdSend->width() - 2 * margin;
        const QFontMetrics metrics(cmdSend->font());
        cmdSend->setText(metrics.elidedText(name, Qt::ElideRight, room) + QLatin1Char('\n') +
                         state);
        cmdSend->setToolTip(name + QLatin1Char(' ') + state);
        return;
    }
    // On line, the icon takes the place of the text and the tool tip.
    cmdSend->setIcon(QIcon(ChatPictures::GetPicture(QStringLiteral("SENDBUTTON"), QSize(40, 40))));
    cmdSend->setText(QString());
    cmdSend->setToolTip(QString());
    chkSeal->setEnabled(true);
    ChkAllowEnter->setEnabled(true);
    // A peer announces himself again and again: asking the document is cheap,
    // its whole text is not.
    if (!rtfMesreceive->document()->isEmpty())
        AddStatusLine(name + QStringLiteral(" Logged On : ") + timeNow());
}

bool frmChat::isInputEnabled() const
{
    // The seal box is enabled exactly while the peer is on line, since MakeOnline sets both
    // together.
    return chkSeal->isEnabled();
}

void frmChat::clearInput()
{
    SetFontDetails();
}

void frmChat::focusInput()
{
    // The window is activated first, so keyboard focus reaches the box even when another window is
    // active.
    activateWindow();
    rtfmesSend->setFocus();
}

void frmChat::ChkAllowEnter_Click()
{
    // The value is stored as "1" or "0", the form that Form_Load reads back.
    mCtx.settings().SaveSetting(kSettings, QStringLiteral("AllowEnter"),
                                ChkAllowEnter->isChecked() ? QStringLiteral("1")
                                                           : QStringLiteral("0"));
}

void frmChat::lblAllowEnter_Click()
{
    // While off line the check box is disabled, and the label follows it by doing nothing.
    if (!mbolConnect)
        return;
    ChkAllowEnter->setChecked(!ChkAllowEnter->isChecked());
    ChkAllowEnter_Click();
}

void frmChat::closeWithTag(const QString &tag)
{
    // CloseWindowCheck reads Tag, and Form_Unload clears it whether or not the window closes.
    Tag = tag;
    if (!Form_Unload())
        return;
    // This path bypasses closeEvent, so the window hides and schedules its own deletion.
    hide();
    deleteLater();
}

void frmChat::closeEvent(QCloseEvent *event)
{
    // Every close the user starts (the close button, the desktop's close,
    // Alt+F4) ends the conversation; the core's closes come through closeWithTag.
    mbolConnect = false;
    // mbolConnect was cleared above, so the plan sees the conversation as ended.
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    event->accept();
    deleteLater();
}

bool frmChat::Form_Unload()
{
    // The geometry and the AllowEnter choice are saved on every attempt, even when the plan keeps
    // the window open.
    SaveGeometry();
    ChkAllowEnter_Click();
    lblstatus->clear();
    UnloadVoice();
    if (mCtx.EmotionForm)
        mCtx.EmotionForm->HideEmotion();

    // The feed puts everything it still holds into the conversation box before any log is written
    // from it.
    mFeed->showAll();
    const ChatClosePlan plan = ::CloseWindowCheck(Tag, isVisible(), mbolConnect, logging());
    if (plan.goesOffline)
        MakeOnline(false, true);
    if (plan.unregisters)
        mCtx.ChatWindows.remove((mUserName + QLatin1Char('@') + mHostName).toUpper());
    if (plan.writesLog) {
        hide();
        WriteChatLog();
        // The box is cleared only after its text has gone to the log.
        rtfMesreceive->clear();
    }
    Tag.clear();
    return plan.closes;
}

QString frmChat::peerHostName() const
{
    // A peer who has left is no longer in the user list; the window still
    // knows his host.
    if (!mCtx.Users.contains(mUserip))
        return mHostName;
    return UserDirectory::HostNameByHost(mCtx, mUserip);
}

bool frmChat::logging() const
{
    // Nothing is logged unless the options form exists and its KeepChatLog box is checked, which
    // is Value 1.
    return mCtx.UserOpt && UserOptForm(mCtx).ChkGenOpt.at(GenOpt::KeepChatLog).Value == 1;
}

QString frmChat::logLabel() const
{
    // The user name goes through ProperCase and the host is lower-cased, so the label's form does
    // not depend on how they were typed.
    return QStringLiteral("Chat to : ") + ProperCase(mUserName) + QLatin1Char('@') +
           peerHostName().toLower();
}

void frmChat::WriteChatLog()
{
    // Logs the whole conversation box, while logConversation logs RTF handed over by the composer.
    // Both use the same label and failure prefix.
    WriteConversationLog(mCtx, *rtfMesreceive, logLabel(),
                         QStringLiteral("Write to log failed : "));
}

void frmChat::logConversation(const QByteArray &richText)
{
    WriteConversationLog(mCtx, richText, logLabel(), QStringLiteral("Write to log failed : "));
}

QString frmChat::peerName() const
{
    return ProperCase(UserDirectory::GetUserDisplayName(mCtx, mUserip));
}

QString frmChat::timeNow() const
{
    // The time comes from the context's clock, formatted as the desktop writes it.
    return SystemTimeText(mCtx.clock().now().time());
}
