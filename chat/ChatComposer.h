#pragma once

#include <QColor>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class AppContext;
class QKeyEvent;
class QLabel;
class QTimer;
class QWidget;
class RichTextBox;

// What a conversation window adds to the composer's steps: where its own
// messages and typing notices go, and when it lets the user compose at all.
class ComposerWindow
{
public:
    // Whether the tools, presets and sending work now (a chat window's peer
    // is on line); asked after the length of a typed message.
    virtual bool mayCompose() const { return true; }
    // Whether a typed message can go out now; tells the user itself when not,
    // and the message then stays in the edit box.
    virtual bool readyToSend() { return true; }
    // Called before an own message is shown in the conversation.
    virtual void beforeOwnMessage() {}
    // Sends the rich text of an own message: a typed one, or a preset that
    // goes at once.
    virtual void deliver(const QString &richText, bool preset) = 0;
    // Tells the peers "1" (typing) or "0" (stopped).
    virtual void sendTypingStatus(const QString &status) = 0;
    // A preset picked from the preset menu ("" and "text|flag").
    virtual void ProcessPresetMsg(const QString &pKey, const QString &pMessage) = 0;

protected:
    ~ComposerWindow() = default;
};

// Composing in a conversation window, written once for the chat and the group
// window: sending what is typed, presets, the style tools, the emoticon
// picker and the typing notice. The window keeps its boxes; the composer
// works on them. The hidden scratch box builds each header and message and
// never lays anything out.
class ChatComposer : public QObject
{
    Q_OBJECT

public:
    struct Rules
    {
        // Title of the notice about a message that is too long.
        QString sendTitle;
        // Size of the own header over a preset that goes at once.
        double presetHeaderPoints = 9;
        // Whether a sent message ends the own typing notice at once (chat), or
        // the Enter that sent it still starts one (group).
        bool sendEndsNotice = true;
    };

    // The typed text a message may hold, and the indent of message bodies.
    static constexpr int kMaxMessageLength = 16384;
    static constexpr int kBodyIndent = 200; // twips

    ChatComposer(AppContext &ctx, ComposerWindow &window, Rules rules, RichTextBox &send,
                 RichTextBox &conversation, RichTextBox &scratch, QTimer &watch);

    // The boxes each conversation window makes alike: the conversation,
    // written only by the window, and the hidden scratch box.
    static RichTextBox *CreateConversationBox(QWidget *window);
    static RichTextBox *CreateScratchBox(QWidget *window);

    // Sends what is typed, shown first in the conversation.
    void Send();
    // A key typed in the edit box with character text: Enter sends unless
    // allowEnter; a key starts the typing notice. True when the key was used.
    bool KeyPress(const QKeyEvent *event, bool allowEnter);
    // A preset: message ("text|flag") or, when empty, the one bound to key.
    // Flag "Yes" sends the text at once; any other flag puts it into the edit
    // box at the caret.
    void ProcessPreset(const QString &key, const QString &message);

    // The own header ("Name says") at the end of the conversation.
    void ShowOwnHeader(double points);
    // text at the end of the conversation in the edit box's format, with
    // its emoticon codes as pictures; returns the rich text that goes out,
    // with the codes as text, indented indentTwips.
    QString ShowOwnMessage(const QString &text, int indentTwips);
    // The scratch box empty, in its starting format.
    void ClearScratch();

    // Tool bar: bold (0), italic (1) or underline (2) over the whole message.
    void ToggleStyle(int Index);

    // What every window that composes shares, its own boxes given:
    // True, with the notice titled title, when the typed text is longer than
    // a message may be; the text then stays in the edit box.
    static bool TooLong(AppContext &ctx, const RichTextBox &send, const QString &title);
    // The editing keys of the edit box: Shift+Enter a new line, Ctrl+B, I and
    // U the styles (style(0, 1 or 2)), Ctrl+V plain text only, Ctrl+Z the
    // user's font again (resetFont). True when the key was used.
    static bool EditKey(const QKeyEvent *event, RichTextBox &send,
                        const std::function<void(int)> &style,
                        const std::function<void()> &resetFont);
    // The style over the whole message in send, kept for the next message.
    static void ToggleStyle(AppContext &ctx, RichTextBox &send, int Index);
    // A peer's message at the end of box: his header over his text, read
    // through our own RTF reader only, indented as every message body.
    static void ShowPeerMessage(RichTextBox &scratch, RichTextBox &box, const QString &header,
                                const QString &richText, double headerPoints);
    // The colour of a peer's header.
    static QColor PeerHeaderColour();
    // Opens or closes the emoticon picker over tool, offset pixels right of it.
    void ToggleEmoticons(QLabel *tool, QWidget *bar, int offset = 0);
    // The preset menu below tool; a menu still up from before closes.
    QMenu *ShowPresetMenu(QWidget *window, QLabel *tool);
    QMenu *presetMenu() const { return mPresetMenu; }

    // One tick of the typing notice's count-down (the timer's every second).
    void TypingTick();
    // Ends the typing notice without telling anyone.
    void StopTypingNotice();

private:
    void StartTypingNotice();
    void ResetAfterSend();
    QString OwnName() const;

    AppContext &mCtx;
    ComposerWindow &mWindow;
    Rules mRules;
    RichTextBox &mSend;
    RichTextBox &mConversation;
    RichTextBox &mScratch;
    QTimer &mWatch;
    QPointer<QMenu> mPresetMenu;
    // -1 while no typing notice runs, else the ticks it has left.
    int mTypingCount = -1;
};
