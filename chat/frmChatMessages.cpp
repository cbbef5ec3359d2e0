// The conversation of the chat window: sending, showing what arrives, the
// typing notice and sealed messages.
#include "chat/frmChat.h"

#include "chat/ConversationText.h"
#include "chat/ReplaceRTFPictures.h"
#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModNotices.h"
#include "core/ModSend.h"
#include "core/UdpTransport.h"
#include "core/UserDirectory.h"
#include "core/frmStart.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextPlainText.h"
#include "settings/frmUserOpt.h"

#include <QCheckBox>
#include <QHostAddress>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>

using ConversationText::CaretToEnd;
using ConversationText::PlainFormat;
using ConversationText::SelectAll;
using ModCommon::ProperCase;

namespace {

constexpr int kMaxMessageLength = 16384;
constexpr int kBodyIndent = 200; // twips
constexpr int kTypingSeconds = 3;
constexpr int kSoundOption = 4;
const QColor kOwnHeader(134, 134, 135);
const QColor kPeerHeader(0, 0, 91);
const QColor kStatusLine(0, 126, 187);

} // namespace

void frmChat::insertHeader(const QString &text, const QColor &colour, double points)
{
    showBacklog();
    ConversationText::InsertHeader(*rtfmestemp, *rtfMesreceive, text, colour, points);
}

void frmChat::appendScratchTo(RichTextBox &box)
{
    ConversationText::AppendIndented(*rtfmestemp, box, kBodyIndent);
}

bool frmChat::canSend() const
{
    const UdpTransport *socket = mCtx.startForm ? mCtx.startForm->wnsTransfer() : nullptr;
    return socket && socket->isBound() && !QHostAddress(mUserip).isNull();
}

void frmChat::cmdSend_Click()
{
    if (rtfmesSend->Text().size() > kMaxMessageLength) {
        mCtx.prompt().notify(QStringLiteral("Message length exceeds"),
                             QStringLiteral("Send Chat Message"), PromptService::Icon::Information);
        return;
    }
    if (!mbolConnect)
        return;
    const QTextDocument &typed = *rtfmesSend->document();
    const QString trimmed =
        ModCommon::TrimCrLf(RichTextPlainText::text(typed, 0, typed.characterCount() - 1, u"\r\n"));
    if (trimmed.isEmpty()) {
        rtfmesSend->setSelStart(0);
        return;
    }
    // A message that cannot go out stays in the edit box to be sent again.
    if (!canSend()) {
        mCtx.prompt().notify(QStringLiteral("Send error"), QStringLiteral("Send Chat Message"),
                             PromptService::Icon::Information);
        return;
    }

    insertHeader(ProperCase(UserDirectory::GetUserDisplayName(mCtx, mCtx.CurrentUser->HostIp)) +
                     QStringLiteral(" says"),
                 kOwnHeader, 9);

    // The message goes in one format, the edit box's.
    SelectAll(*rtfmesSend);
    rtfmestemp->clear();
    takeTypingFormat();
    const QTextCharFormat format = rtfmestemp->currentCharFormat();
    rtfmestemp->setText(trimmed);

    // Shown here with pictures, sent with the codes as text.
    ::ReplaceRTFPictures(*rtfmestemp->document());
    appendScratchTo(*rtfMesreceive);
    rtfmestemp->clear();
    rtfmestemp->setCurrentCharFormat(format);
    rtfmestemp->setText(trimmed);
    SelectAll(*rtfmestemp);
    rtfmestemp->setSelIndent(kBodyIndent);
    ModSend::SendChatText(mCtx, rtfmestemp->SelRTF(), mUserip, chkSeal->isChecked() ? 1 : 0);
    resetAfterSend();
}

void frmChat::takeTypingFormat()
{
    ConversationText::CopyFormat(*rtfmesSend, *rtfmestemp);
}

void frmChat::resetAfterSend()
{
    rtfmesSend->setSelIndent(0);
    rtfMesreceive->setSelIndent(0);
    rtfmestemp->setSelIndent(0);
    // Clearing the edit box keeps its chosen format for the next message.
    const QTextCharFormat typing = rtfmesSend->currentCharFormat();
    rtfmesSend->clear();
    rtfmesSend->setCurrentCharFormat(typing);
    rtfmestemp->clear();
    PlainFormat(*rtfmestemp, 9);
    CaretToEnd(*rtfMesreceive);
    rtfmesSend->setFocus();
    tmrWatch->stop();
    mTypingCount = -1;
    chkSeal->setChecked(false);
}

void frmChat::SetChatMsg()
{
    if (mMsgData.isEmpty())
        return;
    if (mCtx.UserOpt && UserOptForm(mCtx).ChkGenOpt.at(kSoundOption).Value == 1 &&
        (isMinimized() || !isVisible()))
        ModNotices::PlayWav(mCtx, mCtx.SoundFiles[2]);
    if (!isVisible())
        show();

    keepInBacklog();
    lblstatus->clear();
    if (!isMinimized())
        rtfmesSend->setFocus();
    mMsgData.clear();
}

void frmChat::composeMessage(RichTextBox &box, const ConversationBacklog::Message &message)
{
    ConversationText::InsertHeader(*rtfmestemp, box, message.header, kPeerHeader, 8);
    // The peer's text is shown only through our own RTF reader.
    rtfmestemp->clear();
    rtfmestemp->setSelRTF(message.richText);
    ::ReplaceRTFPictures(*rtfmestemp->document());
    ConversationText::InsertIndented(*rtfmestemp, box, kBodyIndent);
}

void frmChat::SetStatusMsg(int lFlag, const QString &DisplayName, const QString &Username,
                           const QString &Hostname, const QString &HostIp)
{
    if (isMinimized())
        return;
    QString name;
    if (!DisplayName.isEmpty())
        name = ProperCase(DisplayName);
    else if (!Username.isEmpty())
        name = ProperCase(Username);
    else
        name = ProperCase(Hostname) + QLatin1Char('@') + ProperCase(HostIp);
    if (lFlag == 1)
        lblstatus->setText(name + QStringLiteral(" is typing Messsage"));
    else
        lblstatus->clear();
}

void frmChat::rtfmesSend_KeyPress(QKeyEvent *event, bool &handled)
{
    if (!mbolConnect || event->text().isEmpty())
        return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !ChkAllowEnter->isChecked()) {
        cmdSend_Click();
        handled = true;
        return;
    }
    if (mTypingCount != -1)
        return;
    mTypingCount = kTypingSeconds;
    SendTypingStatus(QStringLiteral("1"), mUserip);
    tmrWatch->start();
}

void frmChat::tmrWatch_Timer()
{
    if (--mTypingCount > 0)
        return;
    SendTypingStatus(QStringLiteral("0"), mUserip);
    mTypingCount = -1;
    tmrWatch->stop();
}

void frmChat::SendTypingStatus(const QString &status, const QString &host)
{
    const clsUser &me = *mCtx.CurrentUser;
    MessageRecord r;
    r.f0 = QStringLiteral("STA");
    r.f1 = status;
    r.f2 = me.HostIp;
    r.f3 = me.Hostname();
    r.f4 = me.Username();
    r.f5 = me.NickName();
    r.f6 = me.GroupName;
    ModSend::SendUdpMessage(mCtx, BuildMessage(r), host);
}

void frmChat::lblSeal_Click()
{
    if (!mbolConnect)
        return;
    chkSeal->setChecked(!chkSeal->isChecked());
}

void frmChat::showSeal()
{
    cmdSeal->show();
    cmdSeal->raise();
}

void frmChat::cmdSeal_Click()
{
    cmdSeal->hide();
    ModSend::SendMessageOpen(mCtx, timeNow(), mUserip);
    rtfmesSend->setFocus();
}

void frmChat::AddStatusLine(const QString &text)
{
    showBacklog();
    rtfmestemp->clear();
    rtfmestemp->setSelColor(kStatusLine);
    rtfmestemp->setSelFontName(QStringLiteral("Tahoma"));
    rtfmestemp->setSelFontSize(10);
    rtfmestemp->setSelBold(true);
    rtfmestemp->setSelItalic(false);
    rtfmestemp->setSelUnderline(false);
    rtfmestemp->setSelStrikeThru(false);
    rtfmestemp->setSelText(QStringLiteral("----- ") + text + QStringLiteral(" -----"));
    appendScratchTo(*rtfMesreceive);
}

void frmChat::ProcessPresetMsg(const QString &pKey, const QString &pMessage)
{
    if (!mbolConnect)
        return;
    QString msg = pMessage;
    if (msg.isEmpty() && mCtx.UserOpt)
        msg = UserOptForm(mCtx).RetPresetMessage(pKey);
    if (msg.isEmpty())
        return;
    const qsizetype bar = msg.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return;
    const QString text = msg.left(bar);
    const QString flag = msg.mid(bar + 1).section(QLatin1Char('|'), 0, 0);
    if (flag != QLatin1String("Yes")) {
        rtfmesSend->setSelText(text);
        return;
    }

    // Sent at once: what is being typed stays in the edit box.
    insertHeader(ProperCase(UserDirectory::GetUserDisplayName(mCtx, mCtx.CurrentUser->HostIp)) +
                     QStringLiteral(" says"),
                 kOwnHeader, 8);
    rtfmestemp->clear();
    takeTypingFormat();
    const QTextCharFormat format = rtfmestemp->currentCharFormat();
    rtfmestemp->setText(text);
    ::ReplaceRTFPictures(*rtfmestemp->document());
    appendScratchTo(*rtfMesreceive);
    rtfmestemp->clear();
    rtfmestemp->setCurrentCharFormat(format);
    rtfmestemp->setText(text);
    SelectAll(*rtfmestemp);
    rtfmestemp->setSelIndent(0);
    ModSend::SendChatText(mCtx, rtfmestemp->SelRTF(), mUserip, 0);
    rtfmestemp->clear();
    PlainFormat(*rtfmestemp, 9);
}

void frmChat::clearStatusLine()
{
    lblstatus->clear();
}

void frmChat::AssignNotes(const QString &pNotes)
{
    // Whether the peer is on line is not asked: the note is shown as sent
    // and goes to his address like any chat message.
    insertHeader(ProperCase(UserDirectory::GetUserDisplayName(mCtx, mCtx.CurrentUser->HostIp)) +
                     QStringLiteral(" says"),
                 kOwnHeader, 9);
    rtfmestemp->clear();
    PlainFormat(*rtfmestemp, 9);
    rtfmestemp->setText(pNotes);
    appendScratchTo(*rtfMesreceive);

    rtfmestemp->clear();
    takeTypingFormat();
    rtfmestemp->setText(pNotes);
    SelectAll(*rtfmestemp);
    ModSend::SendChatText(mCtx, rtfmestemp->SelRTF(), mUserip, 0);
    rtfmestemp->clear();
    PlainFormat(*rtfmestemp, 9);
}
