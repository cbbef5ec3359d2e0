// The conversation of the chat window: sending, showing what arrives, the
// typing notice and sealed messages.
#include "chat/frmChat.h"

#include "chat/ChatComposer.h"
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
#include "platform/ReceiptTime.h"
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

using ConversationText::PlainFormat;
using ConversationText::SelectAll;
using ModCommon::ProperCase;

namespace {

// The colour of the "----- text -----" lines that AddStatusLine writes.
const QColor kStatusLine(0, 126, 187);

} // namespace

// The feed shows everything it holds first, so a header never lands above peer messages that
// arrived before it.
void frmChat::insertHeader(const QString &text, const QColor &colour, double points)
{
    mFeed->showAll();
    ConversationText::InsertHeader(*rtfmestemp, *rtfMesreceive, text, colour, points);
}

void frmChat::appendScratchTo(RichTextBox &box)
{
    ConversationText::AppendIndented(*rtfmestemp, box, ChatComposer::kBodyIndent);
}

// Composing is allowed only while connected; closing the window clears this flag.
bool frmChat::mayCompose() const
{
    return mbolConnect;
}

bool frmChat::readyToSend()
{
    const UdpTransport *socket = mCtx.startForm ? mCtx.startForm->wnsTransfer() : nullptr;
    // An empty or unreadable peer address makes QHostAddress null, so the message is refused just
    // as it is without a bound socket.
    if (socket && socket->isBound() && !QHostAddress(mUserip).isNull())
        return true;
    // A message that cannot go out stays in the edit box to be sent again.
    mCtx.prompt().notify(QStringLiteral("Send error"), QStringLiteral("Send Chat Message"),
                         PromptService::Icon::Information);
    return false;
}

void frmChat::beforeOwnMessage()
{
    mFeed->showAll();
}

void frmChat::deliver(const QString &richText, bool preset)
{
    // The seal flag is 1 only for a typed message with Seal checked. The box is cleared after each
    // typed message, but a preset leaves it checked.
    ModSend::SendChatText(mCtx, richText, mUserip, !preset && chkSeal->isChecked() ? 1 : 0);
    if (!preset)
        chkSeal->setChecked(false);
}

void frmChat::cmdSend_Click()
{
    mComposer->Send();
}

// Empty data is ignored. A sound plays only when the option is on and the window is hidden or
// minimised. The data is cleared at the end so that a repeat call shows nothing twice.
void frmChat::SetChatMsg()
{
    if (mMsgData.isEmpty())
        return;
    if (mCtx.UserOpt && UserOptForm(mCtx).ChkGenOpt.at(GenOpt::PlaySounds).Value == 1 &&
        (isMinimized() || !isVisible()))
        ModNotices::PlayWav(mCtx, mCtx.SoundFiles[2]);
    if (!isVisible())
        show();

    mFeed->add({peerName() + QStringLiteral(" says"), mMsgData});
    lblstatus->clear();
    if (!isMinimized())
        rtfmesSend->setFocus();
    mMsgData.clear();
}

void frmChat::composeMessage(RichTextBox &box, const ConversationBacklog::Message &message)
{
    ChatComposer::ShowPeerMessage(*rtfmestemp, box, message.header, message.richText,
                                  headerPoints());
}

// Ignored while minimised. The name is the display name, else the user name, else host@ip in
// proper case. A flag of 1 shows the typing notice, and any other value clears it.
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
    // Nothing happens while disconnected or for keys that produce no text; the composer decides
    // whether a key is consumed.
    if (!mbolConnect || event->text().isEmpty())
        return;
    handled = mComposer->KeyPress(event, ChkAllowEnter->isChecked());
}

void frmChat::tmrWatch_Timer()
{
    mComposer->TypingTick();
}

void frmChat::sendTypingStatus(const QString &status)
{
    SendTypingStatus(status, mUserip);
}

// Builds an "STA" record holding the status and the current user's address, names and group, and
// sends it by UDP to host.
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
    // The button hides once pressed, and the open receipt carrying the local time goes back to the
    // peer.
    cmdSeal->hide();
    // The receipt travels: a time the office's code page cannot carry goes
    // as digits.
    ModSend::SendMessageOpen(
        mCtx, ReceiptTime::Time(mCtx.clock().now().time(), QLocale::system(), mCtx.wireCodePage()),
        mUserip);
    rtfmesSend->setFocus();
}

void frmChat::AddStatusLine(const QString &text)
{
    // Messages waiting in the feed go in before the status line, so the line keeps its place in
    // time.
    mFeed->showAll();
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
    mComposer->ProcessPreset(pKey, pMessage);
}

void frmChat::clearStatusLine()
{
    lblstatus->clear();
}

// The box shows the note in a plain 9-point format, but what is sent carries the edit box's
// format. The scratch box is cleared before each use and again at the end.
void frmChat::AssignNotes(const QString &pNotes)
{
    // Whether the peer is on line is not asked: the note is shown as sent
    // and goes to his address like any chat message.
    mComposer->ShowOwnHeader(9);
    rtfmestemp->clear();
    PlainFormat(*rtfmestemp, 9);
    rtfmestemp->setText(pNotes);
    appendScratchTo(*rtfMesreceive);

    rtfmestemp->clear();
    ConversationText::CopyFormat(*rtfmesSend, *rtfmestemp);
    rtfmestemp->setText(pNotes);
    SelectAll(*rtfmestemp);
    ModSend::SendChatText(mCtx, rtfmestemp->SelRTF(), mUserip, 0);
    mComposer->ClearScratch();
}
