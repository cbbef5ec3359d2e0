// The conversation of the group window: sending in pieces, showing what the
// members send, the typing notice, Enter and the preset keys, notes.
#include "groupchat/frmGroupChat.h"

#include "chat/ChatComposer.h"
#include "chat/ConversationText.h"
#include "chat/ReplaceRTFPictures.h"
#include "core/AppContext.h"
#include "core/LanDispatcher.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModNotices.h"
#include "core/UserDirectory.h"
#include "groupchat/GroupChatLog.h"
#include "groupchat/GroupPresetKey.h"
#include "groupchat/GroupRecords.h"
#include "groupchat/GroupTypingLabel.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>

using ConversationText::CaretToEnd;
using ConversationText::NewLine;
using ModCommon::ProperCase;

namespace {

// A received piece that starts with this begins a new message.
const QString kRtfStart = QStringLiteral("{\\rtf");

} // namespace

void frmGroupChat::cmdSend_Click()
{
    mComposer->Send();
}

void frmGroupChat::beforeOwnMessage()
{
    mFeed->showAll();
}

// While a typed message goes out, the tree is disabled so the recipients read from it cannot
// change between pieces. A preset leaves the tree enabled. Either way it ends enabled.
void frmGroupChat::deliver(const QString &richText, bool preset)
{
    // A typed message keeps the members as they are while its pieces go out.
    tvwGroupUsers->setEnabled(preset);
    SendPieces(richText, preset);
    tvwGroupUsers->setEnabled(true);
}

// recipients() is read again for each piece. Only the last piece is flagged as the end.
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

// Joins each sender's pieces. For example, "{\rtf…" without an end is stored, and the next piece
// marked "end" is appended, shown and cleared. A new start while text is pending shows the pending
// text first. Once the total passes kMaxMessageChars, the sender is marked oversized and the text
// is dropped. Later pieces are ignored until an end or a new start clears the mark.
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
            qCWarning(lcGroupChat, "group message from %s dropped: longer than %d characters",
                      qUtf8Printable(sender), int(LanDispatcher::kMaxMessageChars));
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

// The sound plays only when the option is on and the window is hidden or minimised. A hidden
// joined window is shown by its first message. The sender's typing notice is cleared, and focus is
// taken only when the window is not minimised.
void frmGroupChat::ShowMessage(const QString &sender, const QString &rtf)
{
    if (mCtx.UserOpt && UserOptForm(mCtx).ChkGenOpt.at(GenOpt::PlaySounds).Value == 1 &&
        (!isVisible() || isMinimized()))
        ModNotices::PlayWav(mCtx, mCtx.SoundFiles[2]);
    if (!isVisible())
        show();
    mFeed->add(
        {ProperCase(UserDirectory::GetUserDisplayName(mCtx, sender)) + QStringLiteral(" says"),
         rtf});
    SetTyping(sender, false);
    if (!isMinimized())
        rtfmesSend->setFocus();
}

// rtfmestemp is scratch space for building the message and is emptied afterwards.
void frmGroupChat::composeMessage(RichTextBox &box, const ConversationBacklog::Message &message)
{
    ChatComposer::ShowPeerMessage(*rtfmestemp, box, message.header, message.richText,
                                  headerPoints());
    rtfmestemp->clear();
}

void frmGroupChat::ChangeStatus(const QString &lData)
{
    MessageRecord r;
    QString separator;
    ParseMessage(lData, r, separator);
    // A status of "1" means the sender is typing; anything else clears the notice.
    SetTyping(r.f2, r.f1 == QLatin1String("1"));
}

void frmGroupChat::SetTyping(const QString &key, bool typing)
{
    // Unknown users are ignored. The new label text is derived from the current one.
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

void frmGroupChat::sendTypingStatus(const QString &status)
{
    SendStatusToMembers(status);
}

void frmGroupChat::tmrWatch_Timer()
{
    mComposer->TypingTick();
}

// Until the boxes and tree exist, everything passes straight through. After that, the order is:
// frame, tools and drops; then the tree's viewport; then keys, with window keys first, then box
// keys, then the send box, then Delete on a selected tree item.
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
    // Only Ctrl, Shift and Alt count, so other modifiers do not stop Alt+F4.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_F4 && held == Qt::AltModifier) {
        close();
        // Returns false so the key still goes on after the close.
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
    // A disabled box, or a key with no text such as an arrow, is left to the box.
    if (!rtfmesSend->isEnabled() || event->text().isEmpty())
        return false;
    return mComposer->KeyPress(event, ChkAllowEnter->isChecked());
}

void frmGroupChat::ProcessPresetMsg(const QString &pKey, const QString &pMessage)
{
    mComposer->ProcessPreset(pKey, pMessage);
    rtfmesSend->setFocus();
    rtfMesreceive->setSelIndent(0);
}

void frmGroupChat::SendNotesToGroupUser(const QString &notes, const QStringList &userIps)
{
    // The notes are shown here first under the user's own header. They then go in pieces to the
    // given hosts, except the user's own. The host list is fixed, unlike SendPieces, which reads
    // the tree.
    mComposer->ShowOwnHeader(9);
    CaretToEnd(*rtfMesreceive);
    rtfMesreceive->setSelBold(false);
    rtfMesreceive->setSelColor(Qt::black);
    rtfMesreceive->setSelIndent(ChatComposer::kBodyIndent);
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
