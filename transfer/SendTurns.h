#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// How many sends run at once to one peer. The receiver serves only so many
// connections from one peer and turns the rest away, so a send beyond that
// waits here for its turn and begins when one of the peer's sends has ended;
// every send window of this copy takes its turn here, whoever opened it.
class SendTurns : public QObject
{
    Q_OBJECT
public:
    using Ticket = quint64;

    // As many as a receiver serves from one peer.
    static int PerPeer();

    // Asks for a turn to send to host: go runs now, or later from the event
    // loop once a turn frees. The ticket is given back with release().
    Ticket ask(const QString &host, std::function<void()> go);
    // The send with this ticket is over, or gave up waiting; its turn goes
    // to the next that waits for the same peer.
    void release(Ticket ticket);
    // Sends to host that run now, and that wait.
    int running(const QString &host) const;
    int waiting(const QString &host) const;

private:
    struct Waiting
    {
        Ticket ticket;
        std::function<void()> go;
    };
    struct Peer
    {
        QList<Ticket> running;
        QList<Waiting> waiting;
    };
    static QString PeerKey(const QString &host);
    void startNext(const QString &key);

    QHash<QString, Peer> mPeers;
    Ticket mLast = 0;
};
