#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

class AppContext;
class ChatWindow;
class LanDispatcher;
class QTcpSocket;
struct MessageRecord;

// Setting up, answering and closing voice chats with peers, and the voice
// connections peers make to this copy.
class VoiceCommands
{
public:
    VoiceCommands(AppContext &ctx, LanDispatcher &dispatcher);

    // INV: a peer invites this user; once the engine has started, the user
    // is asked, and answers later.
    void onInvite(const MessageRecord &r);
    // VCT: the peer's answer to this user's invitation.
    void onAnswer(const MessageRecord &r);
    // VCL: the peer closed the voice chat.
    void onClosed(const MessageRecord &r);
    // A connection on the voice port. Only the peer whose invitation this user
    // accepted may connect, once, while his window holds the engine; any other
    // connection is closed at once.
    void AcceptVoiceConnection(QTcpSocket *socket);

    int openQuestions() const { return mAsking.size(); }

private:
    struct Awaiting
    {
        QPointer<QWidget> window;
        QString ip;
    };

    // The engine has started (or could not): the user is asked.
    void ask(const QString &user, const QString &host, const QString &ip, bool ready);
    void answered(const QPointer<QWidget> &window, const QString &ip, bool yes);
    void refuse(ChatWindow *chat, const QString &ip);

    AppContext &mCtx;
    LanDispatcher &mDispatcher;
    // Peers whose invitation waits for the engine's start or the user's
    // answer: one question each,
    // so at most one for each chat window (peers open PeerWindowBudget's
    // few); a repeated invitation costs a look-up.
    QSet<QString> mAsking;
    // Windows whose invitation was accepted, by windowId: their peer connects
    // next. The engine serves one window, so one waits; a closed window's
    // entry goes at the next connection.
    QHash<quint64, Awaiting> mAwaiting;
    // Answers that arrive after this copy has gone are dropped.
    QObject mAlive;
};
