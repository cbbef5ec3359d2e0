/*
 * Keeps a running count of header plus rich-text characters, so trimming to the bound needs no
 * rescans.
 */
#include "chat/ConversationBacklog.h"

QList<ConversationBacklog::Message> ConversationBacklog::add(Message message)
{
    // The wait clock restarts only when a message enters an empty backlog.
    if (mMessages.isEmpty())
        mSince.start();
    mCharacters += size(message);
    mMessages.append(std::move(message));
    QList<Message> dropped;
    // size() > 1 keeps the newest message even when it alone exceeds the bound.
    while (mCharacters > kMaxCharacters && mMessages.size() > 1) {
        mCharacters -= size(mMessages.constFirst());
        dropped.append(mMessages.takeFirst());
    }
    return dropped;
}

QList<ConversationBacklog::Message> ConversationBacklog::takeAll()
{
    mCharacters = 0;
    return std::exchange(mMessages, {});
}

ConversationBacklog::Message ConversationBacklog::takeFirst()
{
    mCharacters -= size(mMessages.constFirst());
    return mMessages.takeFirst();
}
