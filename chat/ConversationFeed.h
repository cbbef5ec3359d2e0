#pragma once

#include "chat/ConversationBacklog.h"
#include "chat/UnshownMessages.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <optional>

class AppContext;
class QWidget;
class RichTextBox;

// The received messages of one conversation window on their way into its
// conversation box, for the chat and the group window alike.
//
// While more records wait to be read, messages only collect in a backlog; a
// backlog goes into the box a slice of about 5 ms at a time, each slice one
// edit, with a turn of the event loop between, so the window keeps answering
// (a key, a repaint, the next record) while a flood is shown. The box keeps
// at most ConversationBacklog::kMaxCharacters: what leaves it, and what the
// backlog could not hold, goes to the day's log in order when the window
// logs its conversation. What the backlog could not hold is laid out for the
// log on the file writer's thread (UnshownMessages), so a flood costs the
// window's thread no more with the log on than with it off.
class ConversationFeed : public QObject
{
    Q_OBJECT

public:
    // What the window adds: how a message looks, and where its log goes.
    class Window
    {
    public:
        // message at the end of the conversation box, as ChatComposer's
        // ShowPeerMessage puts it there with headerPoints() for its header.
        virtual void composeMessage(RichTextBox &box,
                                    const ConversationBacklog::Message &message) = 0;
        virtual double headerPoints() const = 0;
        // Whether what leaves the box is kept in the day's log.
        virtual bool logsConversation() const = 0;
        // Appends a part of the conversation, as rich text, to the day's log.
        virtual void logConversation(const QByteArray &richText) = 0;
        // The label line of the window's log entries, as it reads now.
        virtual QString conversationLogLabel() = 0;

    protected:
        ~Window() = default;
    };

    // scratch is the box composeMessage composes in.
    ConversationFeed(AppContext &ctx, RichTextBox &conversation, const RichTextBox &scratch,
                     Window &window, QWidget *parent);

    // A received message: shown at once when no records wait, else with the
    // next slice.
    void add(ConversationBacklog::Message message);
    // Everything still waiting, now: for what must come in order behind it
    // (the user's own message, a status line, the window closing).
    void showAll();
    bool isEmpty() const { return mBacklog.isEmpty(); }

private:
    bool recordsWaiting() const;
    void timerFired();
    // About a slice's time of the backlog; the rest on the next round.
    void showSlice();
    // budgetMs < 0: all of it.
    void showMessages(qint64 budgetMs);
    void retire(const ConversationBacklog::Message &message);
    void logRetired();

    AppContext &mCtx;
    RichTextBox &mConversation;
    const RichTextBox &mScratch;
    Window &mWindow;
    ConversationBacklog mBacklog;
    QTimer mTimer;
    // Messages that left the backlog unshown, gathered for the log.
    UnshownMessages mUnshown;
    // What the box shows goes to the log before them: when, and under which
    // label.
    struct BoxEntry
    {
        QDateTime when;
        QString label;
    };
    std::optional<BoxEntry> mBoxGoesFirst;
    // What laying a message of a slice out took the box of late.
    qint64 mLayoutNsPerMessage = 0;
};
