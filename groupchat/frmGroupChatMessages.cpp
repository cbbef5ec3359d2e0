// The conversation of the group window: sending in pieces, showing what the
// members send, the typing notice, Enter and the preset keys, notes.
#include "groupchat/frmGroupChat.h"

#include "chat/ConversationText.h"
#include "chat/ReplaceRTFPictures.h"
#include "chat/ScrollBarReserve.h"
#include "core/AppContext.h"
#include "core/LanDispatcher.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModNotices.h"
#include "core/UserDirectory.h"
#include "groupchat/GroupPresetKey.h"
#include "groupchat/GroupRecords.h"
#include "groupchat/GroupTypingLabel.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextPlainText.h"
#include "settings/frmUserOpt.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

using ConversationText::CaretToEnd;
using ConversationText::CopyFormat;
using ConversationText::NewLine;
using ConversationText::SelectAll;
using ModCommon::ProperCase;

namespace {

constexpr int kMaxMessageLength = 16384;
constexpr int kBodyIndent = 200; // twips
constexpr int kTypingTicks = 3;
constexpr int kSoundOption = 4;
const QColor kOwnHeader(134, 134, 135);
const QColor kPeerHeader(0, 0, 91);
const QString kRtfStart = QStringLiteral("{\\rtf");

} // namespace

QString frmGroupChat::OwnName() const
{
    return ProperCase(UserDirectory::GetUserDisplayName(mCtx, mCtx.CurrentUser->HostIp));
}

void frmGroupChat::EchoOwnHeader()
{
    ConversationText::InsertHeader(*rtfmestemp, *rtfMesreceive, OwnName() + QStringLiteral(" says"),
                                   kOwnHeader, 9);
}

void frmGroupChat::AppendScratch()
{
    // A long message is laid out once, at the width the box keeps.
    const QTextDocument &scratch = *rtfmestemp->document();
    const ScrollBarReserve reserve(*rtfMesreceive, scratch.characterCount(), scratch.blockCount());
    ConversationText::AppendIndented(*rtfmestemp, *rtfMesreceive, kBodyIndent);
}

void frmGroupChat::cmdSend_Click()
{
    if (rtfmesSend->Text().size() > kMaxMessageLength) {
        mCtx.prompt().notify(QStringLiteral("Message length exceeds"),
                             QStringLiteral("Send Group Message"),
                             PromptService::Icon::Information);
        return;
    }
    const QTextDocument &typed = *rtfmesSend->document();
    const QString message =
        ModCommon::TrimCrLf(RichTextPlainText::text(typed, 0, typed.characterCount() - 1, u"\r\n"));
    if (message.isEmpty()) {
        rtfmesSend->setSelStart(0);
        return;
    }
    EchoOwnHeader();

    // One format for the whole message, the typing box's.
    SelectAll(*rtfmesSend);
    rtfmestemp->clear();
    CopyFormat(*rtfmesSend, *rtfmestemp);
    const QTextCharFormat format = rtfmestemp->currentCharFormat();
    rtfmestemp->setText(message);
    // Shown here with pictures, sent with the codes as text.
    ::ReplaceRTFPictures(*rtfmestemp->document());
    AppendScratch();
    rtfmestemp->clear();
    rtfmestemp->setCurrentCharFormat(format);
    rtfmestemp->setText(message);
    SelectAll(*rtfmestemp);
    rtfmestemp->setSelIndent(kBodyIndent);
    tvwGroupUsers->setEnabled(false);
    SendPieces(rtfmestemp->SelRTF(), false);
    ResetAfterSend();
}

void frmGroupChat::SendPieces(const QString &rtf, bool preset)
{
    const QStringList pieces = GroupRecords::Pieces(rtf);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Each piece goes to the members listed when it leaves.
        for (const QString &member : recipients())
            GroupRecords::SendGroupText(mCtx, member, mGroupkey, pieces.at(i),
                                        i == pieces.size() - 1, preset);
    }
}

void frmGroupChat::ResetAfterSend()
{
    rtfMesreceive->setSelIndent(0);
    rtfmestemp->setSelIndent(0);
    tvwGroupUsers->setEnabled(true);
    // Clearing the typing box keeps its chosen format for the next message.
    const QTextCharFormat typing = rtfmesSend->currentCharFormat();
    rtfmesSend->clear();
    rtfmesSend->setCurrentCharFormat(typing);
    rtfmestemp->clear();
    ConversationText::PlainFormat(*rtfmestemp, 9);
    CaretToEnd(*rtfMesreceive);
    rtfmesSend->setFocus();
}

void frmGroupChat::DisplayMessage(const QString &lData)
{
    MessageRecord r;
    QString separator;
    ParseMessage(lData, r, separator);
    const QString sender = r.f2;
    QString &pending = mPendingText[sender];
    // A new message while the last one never ended: that one is shown first.
    if (r.f1.startsWith(kRtfStart) && !pending.isEmpty() && !mOversized.contains(sender)) {
        const QString unfinished = pending;
        pending.clear();
        ShowMessage(sender, unfinished);
    }
    if (r.f1.startsWith(kRtfStart))
        mOversized.remove(sender);
    QString &text = mPendingText[sender];
    if (!mOversized.contains(sender)) {
        if (text.size() + r.f1.size() > LanDispatcher::kMaxMessageChars) {
            mOversized.insert(sender);
            text.clear();
        } else {
            text += r.f1;
        }
    }
    if (r.f6 != QLatin1String("end"))
        return;
    mOversized.remove(sender);
    const QString whole = text;
    text.clear();
    if (!whole.isEmpty())
        ShowMessage(sender, whole);
}

void frmGroupChat::ShowMessage(const QString &sender, const QString &rtf)
{
    if (mCtx.UserOpt && UserOptForm(mCtx).ChkGenOpt.at(kSoundOption).Value == 1 &&
        (!isVisible() || isMinimized()))
        ModNotices::PlayWav(mCtx, mCtx.SoundFiles[2]);
    if (!isVisible())
        show();
    ConversationText::InsertHeader(*rtfmestemp, *rtfMesreceive,
                                   ProperCase(UserDirectory::GetUserDisplayName(mCtx, sender)) +
                                       QStringLiteral(" says"),
                                   kPeerHeader, 9);
    // A member's text is shown only through our own RTF reader.
    rtfmestemp->clear();
    rtfmestemp->setSelRTF(rtf);
    ::ReplaceRTFPictures(*rtfmestemp->document());
    AppendScratch();
    SetTyping(sender, false);
    rtfmestemp->clear();
    if (!isMinimized())
        rtfmesSend->setFocus();
}

void frmGroupChat::ChangeStatus(const QString &lData)
{
    MessageRecord r;
    QString separator;
    ParseMessage(lData, r, separator);
    SetTyping(r.f2, r.f1 == QLatin1String("1"));
}

void frmGroupChat::SetTyping(const QString &key, bool typing)
{
    if (!mCtx.Users.contains(key))
        return;
    const QString name = ProperCase(UserDirectory::GetUserDisplayName(mCtx, key));
    lblstatus->setText(GroupTypingLabel::Next(lblstatus->text(), name, typing));
}

void frmGroupChat::SendStatusToMembers(const QString &status)
{
    const QString ownIp = mCtx.CurrentUser->HostIp;
    for (const QString &member : gInviteList.keys()) {
        if (member != ownIp)
            GroupRecords::SendGroupStatus(mCtx, member, mGroupkey, status);
    }
}

void frmGroupChat::tmrWatch_Timer()
{
    if (--mTypingCount > 0)
        return;
    SendStatusToMembers(QStringLiteral("0"));
    mTypingCount = -1;
    tmrWatch->stop();
}

bool frmGroupChat::eventFilter(QObject *watched, QEvent *event)
{
    // Pieces made first may see events before the boxes and the tree exist.
    if (!rtfmesSend || !tvwGroupUsers || !picChatbar)
        return QWidget::eventFilter(watched, event);
    if (frameEvent(watched, event) || toolEvent(watched, event) || dropOnBox(watched, event))
        return true;
    if (watched == tvwGroupUsers->viewport() && treeEvent(event))
        return true;
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (Form_KeyDown(key) || boxKey(watched, key))
        return true;
    if (watched == rtfmesSend)
        return rtfmesSend_KeyPress(key);
    if (watched == tvwGroupUsers && key->key() == Qt::Key_Delete && key->modifiers() == 0 &&
        tvwGroupUsers->currentItem()) {
        RemoveUser();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Keys the window takes before its controls: the preset keys and Alt+F4.
bool frmGroupChat::Form_KeyDown(QKeyEvent *event)
{
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F4 && held == Qt::AltModifier) {
        close();
        return false;
    }
    const QString name = GroupPresetKey::Name(event->key(), event->modifiers());
    if (name.isEmpty())
        return false;
    ProcessPresetMsg(name);
    return true;
}

bool frmGroupChat::rtfmesSend_KeyPress(QKeyEvent *event)
{
    if (!rtfmesSend->isEnabled() || event->text().isEmpty())
        return false;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool send = enter && !ChkAllowEnter->isChecked();
    if (send)
        cmdSend_Click();
    if (mTypingCount == -1) {
        mTypingCount = kTypingTicks;
        SendStatusToMembers(QStringLiteral("1"));
        tmrWatch->start();
    }
    return send;
}

void frmGroupChat::ProcessPresetMsg(const QString &pKey, const QString &pMessage)
{
    const QString preset = !pMessage.isEmpty() ? pMessage
                           : mCtx.UserOpt      ? UserOptForm(mCtx).RetPresetMessage(pKey)
                                               : QString();
    const qsizetype bar = preset.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        const QString text = preset.left(bar);
        const QString flag = preset.mid(bar + 1).section(QLatin1Char('|'), 0, 0);
        if (flag != QLatin1String("Yes")) {
            rtfmesSend->setSelText(text);
        } else {
            EchoOwnHeader();
            rtfmestemp->clear();
            CopyFormat(*rtfmesSend, *rtfmestemp);
            const QTextCharFormat format = rtfmestemp->currentCharFormat();
            rtfmestemp->setText(text);
            ::ReplaceRTFPictures(*rtfmestemp->document());
            AppendScratch();
            rtfmestemp->clear();
            rtfmestemp->setCurrentCharFormat(format);
            rtfmestemp->setText(text);
            SendPieces(rtfmestemp->TextRTF(), true);
            rtfmestemp->clear();
        }
    }
    rtfmesSend->setFocus();
    rtfMesreceive->setSelIndent(0);
}

void frmGroupChat::SendNotesToGroupUser(const QString &notes, const QStringList &userIps)
{
    EchoOwnHeader();
    CaretToEnd(*rtfMesreceive);
    rtfMesreceive->setSelBold(false);
    rtfMesreceive->setSelColor(Qt::black);
    rtfMesreceive->setSelIndent(kBodyIndent);
    rtfMesreceive->setSelText(notes);
    NewLine(*rtfMesreceive);
    rtfMesreceive->setSelIndent(0);

    const QString ownIp = mCtx.CurrentUser->HostIp;
    const QStringList pieces = GroupRecords::Pieces(notes);
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        for (const QString &host : userIps) {
            if (host != ownIp)
                GroupRecords::SendGroupText(mCtx, host, mGroupkey, pieces.at(i),
                                            i == pieces.size() - 1);
        }
    }
}
