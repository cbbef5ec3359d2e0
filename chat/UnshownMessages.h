#pragma once

#include "chat/ConversationBacklog.h"
#include "platform/UserFile.h"

#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>

#include <functional>

// The messages a flood pushed out of a conversation window before they were
// shown, on their way to the day's log.
//
// The window's thread only gathers them, each with the time and the label
// line of the moment it left. The file writer's thread lays them out as the
// window would have shown them (ChatComposer::ShowPeerMessage: the header
// line, the message indented under it) in documents of its own, no window
// involved, and makes the log's entries from them: one each time the text
// laid out passes what a conversation box keeps, and one of the rest when the
// window hands them over. The entries are the bytes the window's own boxes
// made of the same messages.
class UnshownMessages
{
public:
    // How the window lays a peer's message out.
    struct Layout
    {
        double headerPoints = 8;
        // The default font of the box a message is composed in, and of the
        // box the messages are gathered in.
        QFont scratchFont;
        QFont boxFont;
    };
    // The entries, with their day files in folder, made on the writer's thread.
    using Make = std::function<QList<UserFile::Planned>(const QString &folder)>;

    bool isEmpty() const { return mMessages.isEmpty(); }
    void add(ConversationBacklog::Message message, const QDateTime &when, const QString &label);
    // Everything gathered, handed over: the rest of it goes into an entry
    // dated when under label.
    Make take(const Layout &layout, const QDateTime &when, const QString &label);

    struct Left
    {
        ConversationBacklog::Message message;
        QDateTime when;
        QString label;
    };

private:
    QList<Left> mMessages;
};
