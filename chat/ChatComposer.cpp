/*
 * Implements composing for a conversation window over boxes and a timer the window owns, calling
 * back into the ComposerWindow for permission, delivery and typing notices. A typed message goes
 * through Send, which checks its length and the window, shows the own header and message in the
 * conversation by way of the scratch box, then delivers the rich text and resets the boxes. The
 * scratch box is shared state: headers, own messages and peer messages are each built in it and
 * copied out, so each step clears it first. Key presses drive the typing notice, a count-down on
 * the window's timer.
 */
#include "chat/ChatComposer.h"

#include "chat/ConversationText.h"
#include "chat/ReplaceRTFPictures.h"
#include "chat/ScratchLayout.h"
#include "chat/frmEmotion.h"
#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextPlainText.h"
#include "settings/frmUserOpt.h"
#include "widgets/ChatFont.h"
#include "widgets/ComposeBox.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTextDocument>
#include <QTimer>

using ConversationText::SelectAll;

namespace {

// Ticks a notice lasts: StartTypingNotice sets 3, ticks count it to 2, 1, then 0, and at 0 the
// third tick sends "0" and stops the timer.
constexpr int kTypingTicks = 3;
const QColor kOwnHeader(134, 134, 135);
const QColor kPeerHeader(0, 0, 91);

} // namespace

ChatComposer::ChatComposer(AppContext &ctx, ComposerWindow &window, Rules rules, RichTextBox &send,
                           RichTextBox &conversation, RichTextBox &scratch, QTimer &watch)
    : QObject(nullptr)
    , mCtx(ctx)
    , mWindow(window)
    , mRules(std::move(rules))
    , mSend(send)
    , mConversation(conversation)
    , mScratch(scratch)
    , mWatch(watch)
{
    connect(&mWatch, &QTimer::timeout, this, &ChatComposer::TypingTick);
}

RichTextBox *ChatComposer::CreateConversationBox(QWidget *window)
{
    auto *box = new RichTextBox(window);
    box->setObjectName(QStringLiteral("rtfMesreceive"));
    // The conversation is written only by the window.
    box->setLocked(true);
    // Nobody can undo in a locked box: undo steps would only keep every
    // message ever shown (and every one trimmed away) in memory.
    box->document()->setUndoRedoEnabled(false);
    return box;
}

RichTextBox *ChatComposer::CreateScratchBox(QWidget *window)
{
    auto *box = new RichTextBox(window);
    box->hide();
    // It only composes and is never seen: laying its lines out is wasted work,
    // and a long message would pay for it at every step. Nobody undoes in it
    // either, and keeping undo steps for every run of a message costs as much.
    ScratchLayout::Install(*box);
    box->document()->setUndoRedoEnabled(false);
    return box;
}

QString ChatComposer::OwnName() const
{
    return ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mCtx, mCtx.CurrentUser->HostIp));
}

bool ChatComposer::TooLong(AppContext &ctx, const RichTextBox &send, const QString &title)
{
    // The limit is on the box's Text() length: exactly 16384 characters passes, 16385 shows the
    // notice.
    if (send.Text().size() <= kMaxMessageLength)
        return false;
    ctx.prompt().notify(QStringLiteral("Message length exceeds"), title,
                        PromptService::Icon::Information);
    return true;
}

bool ChatComposer::EditKey(const QKeyEvent *event, RichTextBox &send,
                           const std::function<void(int)> &style,
                           const std::function<void()> &resetFont)
{
    // Only Shift, Control and Alt count, and they must match exactly: Ctrl+Shift+B is not bold,
    // while keypad or Meta flags do not matter.
    const Qt::KeyboardModifiers held =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (held == Qt::ShiftModifier &&
        (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // A CR LF pair, the same line break Send reads the message with.
        send.setSelText(QStringLiteral("\r\n"));
        return true;
    }
    if (held != Qt::ControlModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_B:
        style(0);
        return true;
    case Qt::Key_I:
        style(1);
        return true;
    case Qt::Key_U:
        style(2);
        return true;
    case Qt::Key_V: {
        // Only text: pictures and formats on the clipboard never come in.
        const QString text = ModCommon::GetClipboardText();
        if (!text.isEmpty())
            send.setSelText(text);
        return true;
    }
    case Qt::Key_Z:
        resetFont();
        return true;
    default:
        return false;
    }
}

void ChatComposer::ShowPeerMessage(RichTextBox &scratch, RichTextBox &box, const QString &header,
                                   const QString &richText, double headerPoints)
{
    // The header goes in first, through the scratch box, which is then emptied so the body does
    // not carry header text.
    ConversationText::InsertHeader(scratch, box, header, kPeerHeader, headerPoints);
    scratch.clear();
    scratch.setSelRTF(richText);
    ::ReplaceRTFPictures(*scratch.document());
    ConversationText::InsertIndented(scratch, box, kBodyIndent);
}

QColor ChatComposer::PeerHeaderColour()
{
    return kPeerHeader;
}

void ChatComposer::Send()
{
    if (TooLong(mCtx, mSend, mRules.sendTitle))
        return;
    if (!mWindow.mayCompose())
        return;
    const QTextDocument &typed = *mSend.document();
    // characterCount() includes the document's closing paragraph separator, so the range stops one
    // short; line breaks come out as CR LF and are trimmed at the ends.
    const QString message =
        ModCommon::TrimCrLf(RichTextPlainText::text(typed, 0, typed.characterCount() - 1, u"\r\n"));
    if (message.isEmpty()) {
        // An empty or line-breaks-only message sends nothing and puts the caret back at the start.
        mSend.setSelStart(0);
        return;
    }
    if (!mWindow.readyToSend())
        return;
    ShowOwnHeader(9);
    // The message goes in one format, the edit box's as it shows for all of it.
    SelectAll(mSend);
    // false marks a typed message, as against a preset sent at once.
    mWindow.deliver(ShowOwnMessage(message, kBodyIndent), false);
    ResetAfterSend();
}

void ChatComposer::ShowOwnHeader(double points)
{
    mWindow.beforeOwnMessage();
    ConversationText::InsertHeader(mScratch, mConversation, OwnName() + QStringLiteral(" says"),
                                   kOwnHeader, points);
}

QString ChatComposer::ShowOwnMessage(const QString &text, int indentTwips)
{
    mScratch.clear();
    ConversationText::CopyFormat(mSend, mScratch);
    // The format is captured after the copy so the second build, after clear, gets the same one.
    const QTextCharFormat format = mScratch.currentCharFormat();
    mScratch.setText(text);
    // Shown here with pictures, sent with the codes as text.
    ::ReplaceRTFPictures(*mScratch.document());
    ConversationText::AppendIndented(mScratch, mConversation, kBodyIndent);
    mScratch.clear();
    mScratch.setCurrentCharFormat(format);
    // The second build keeps the emoticon codes as text and indents the whole of it; that is what
    // goes to the peer.
    mScratch.setText(text);
    SelectAll(mScratch);
    mScratch.setSelIndent(indentTwips);
    // Taken once: while it goes out, a message that arrives reuses the box.
    return mScratch.SelRTF();
}

void ChatComposer::ClearScratch()
{
    mScratch.clear();
    ConversationText::PlainFormat(mScratch, 9);
}

void ChatComposer::ResetAfterSend()
{
    // Indents set for a message are undone in all three boxes so the next text starts flush.
    mSend.setSelIndent(0);
    mConversation.setSelIndent(0);
    mScratch.setSelIndent(0);
    // Clearing the edit box keeps its chosen format for the next message.
    const QTextCharFormat typing = mSend.currentCharFormat();
    mSend.clear();
    mSend.setCurrentCharFormat(typing);
    ClearScratch();
    ConversationText::CaretToEnd(mConversation);
    mSend.setFocus();
    if (mRules.sendEndsNotice)
        StopTypingNotice();
}

bool ChatComposer::KeyPress(const QKeyEvent *event, bool allowEnter)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter with allowEnter false sends and, with sendEndsNotice, starts no notice; without it the
    // notice still starts. Any other key, or Enter with allowEnter, only starts the notice.
    const bool send = enter && !allowEnter;
    if (send)
        Send();
    if (!send || !mRules.sendEndsNotice)
        StartTypingNotice();
    return send;
}

void ChatComposer::ProcessPreset(const QString &key, const QString &message)
{
    if (!mWindow.mayCompose())
        return;
    QString preset = message;
    if (preset.isEmpty() && mCtx.UserOpt)
        preset = UserOptForm(mCtx).RetPresetMessage(key);
    // "Hi|Yes" sends "Hi" at once; "Hi|No|x" inserts "Hi" at the caret, the flag being only what
    // lies between the first and second bar; a preset without a bar does nothing.
    const qsizetype bar = preset.indexOf(QLatin1Char('|'));
    if (bar < 0)
        return;
    const QString text = preset.left(bar);
    const QString flag = preset.mid(bar + 1).section(QLatin1Char('|'), 0, 0);
    if (flag != QLatin1String("Yes")) {
        mSend.setSelText(text);
        return;
    }
    // Sent at once: what is being typed stays in the edit box.
    ShowOwnHeader(mRules.presetHeaderPoints);
    mWindow.deliver(ShowOwnMessage(text, 0), true);
    // Unlike Send there is no ResetAfterSend: indents and the typing notice stay as they were.
    ClearScratch();
}

void ChatComposer::ToggleStyle(int Index)
{
    ToggleStyle(mCtx, mSend, Index);
}

void ChatComposer::ToggleStyle(AppContext &ctx, RichTextBox &send, int Index)
{
    ChatFont::ToggleWholeMessage(ctx.settings(), send, ChatFont::ToolStyle(Index));
}

void ChatComposer::ToggleEmoticons(QLabel *tool, QWidget *bar, int offset)
{
    if (mCtx.EmotionForm)
        mCtx.EmotionForm->ToggleAbove(tool, bar, &mSend, offset);
}

QMenu *ChatComposer::ShowPresetMenu(QWidget *window, QLabel *tool)
{
    if (!mCtx.UserOpt)
        return nullptr;
    // The QPointer reads null once an earlier menu is deleted, so only a live one is closed.
    if (mPresetMenu)
        mPresetMenu->close();
    mPresetMenu = ComposeBox::PopupPresets(mCtx, window, tool,
                                           [this](const QString &key, const QString &message) {
                                               mWindow.ProcessPresetMsg(key, message);
                                           });
    return mPresetMenu;
}

void ChatComposer::StartTypingNotice()
{
    // A running notice ignores further keys, so it ends three ticks after the first key, not the
    // last.
    if (mTypingCount != -1)
        return;
    mTypingCount = kTypingTicks;
    mWindow.sendTypingStatus(QStringLiteral("1"));
    mWatch.start();
}

void ChatComposer::TypingTick()
{
    if (--mTypingCount > 0)
        return;
    mWindow.sendTypingStatus(QStringLiteral("0"));
    StopTypingNotice();
}

void ChatComposer::StopTypingNotice()
{
    mWatch.stop();
    // -1 marks no notice, which lets the next key start a fresh one.
    mTypingCount = -1;
}
