/*
 * Bounds how many sends run at once to each peer to PerPeer and queues the rest in the order they
 * asked. ask() hands out a ticket from a rising counter and either runs go at once or adds it to
 * the peer's waiting list. release() frees a running ticket's turn, which startNext() passes to
 * the first waiter through the event loop, or drops a ticket that is still waiting. A peer's entry
 * is removed once it has nothing running and nothing waiting.
 */
#include "transfer/SendTurns.h"

#include "core/ReceiveSlots.h"

#include <QHostAddress>
#include <QMetaObject>

int SendTurns::PerPeer()
{
    return ReceiveSlots::kMaxPerPeer;
}

QString SendTurns::PeerKey(const QString &host)
{
    // One peer, however its address was written.
    const QHostAddress address(host.trimmed());
    return address.isNull() ? host.trimmed().toLower() : address.toString();
}

SendTurns::Ticket SendTurns::ask(const QString &host, std::function<void()> go)
{
    const Ticket ticket = ++mLast;
    Peer &peer = mPeers[PeerKey(host)];
    // A free turn is taken only when nobody waits, so a newcomer never overtakes an earlier send.
    if (peer.running.size() < PerPeer() && peer.waiting.isEmpty()) {
        peer.running.append(ticket);
        // go runs before ask returns, so the caller does not hold its ticket yet while go runs.
        go();
    } else {
        peer.waiting.append({ticket, std::move(go)});
    }
    return ticket;
}

void SendTurns::release(Ticket ticket)
{
    for (auto it = mPeers.begin(); it != mPeers.end(); ++it) {
        Peer &peer = it.value();
        if (peer.running.removeOne(ticket)) {
            startNext(it.key());
            return;
        }
        // A ticket that was still waiting frees no turn, so nothing else starts.
        if (peer.waiting.removeIf([&](const Waiting &w) { return w.ticket == ticket; }) > 0)
            return;
    }
}

void SendTurns::startNext(const QString &key)
{
    Peer &peer = mPeers[key];
    if (peer.waiting.isEmpty() || peer.running.size() >= PerPeer()) {
        if (peer.running.isEmpty() && peer.waiting.isEmpty())
            mPeers.remove(key);
        return;
    }
    Waiting next = peer.waiting.takeFirst();
    // The turn counts as taken before go runs, so a second release before then cannot hand it out
    // twice.
    peer.running.append(next.ticket);
    // The send that ended is still on its way out: the next begins after it.
    QMetaObject::invokeMethod(
        this, [go = std::move(next.go)] { go(); }, Qt::QueuedConnection);
}

int SendTurns::running(const QString &host) const
{
    // value() gives an empty Peer for an unknown host without adding an entry.
    return mPeers.value(PeerKey(host)).running.size();
}

int SendTurns::waiting(const QString &host) const
{
    return mPeers.value(PeerKey(host)).waiting.size();
}
