#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>

#include <utility>

// Messages that have arrived but are not in the conversation box yet.
//
// While more records wait to be read, a conversation window only collects
// what arrives here and lays it all out in one edit once the records are read:
// a peer's flood then costs one layout per batch instead of one per message,
// and the records behind the flood (a ping, another user's message) are
// answered without waiting for the layout.
//
// It holds at most kMaxCharacters of rich text, the most the conversation box
// keeps too: older messages leave it unshown, handed back to the caller (who
// logs them when the conversation is logged).
class ConversationBacklog
{
public:
    struct Message
    {
        QString header;
        QString richText;
    };

    // What one conversation box keeps of the newest conversation: a peer that
    // sends without end fills it and no more.
    static constexpr qsizetype kMaxCharacters = 256 * 1024;

    // Adds the newest message; returns, oldest first, the messages that no
    // longer fit. The newest message always stays.
    QList<Message> add(Message message);
    QList<Message> takeAll();
    // The oldest message, taken out. The backlog must not be empty.
    Message takeFirst();

    bool isEmpty() const { return mMessages.isEmpty(); }
    qsizetype count() const { return mMessages.size(); }
    qsizetype characters() const { return mCharacters; }
    // How long messages have waited, in milliseconds: since the backlog was
    // last empty.
    qint64 waited() const { return mMessages.isEmpty() ? 0 : mSince.elapsed(); }

private:
    static qsizetype size(const Message &m) { return m.header.size() + m.richText.size(); }

    QList<Message> mMessages;
    qsizetype mCharacters = 0;
    QElapsedTimer mSince;
};
