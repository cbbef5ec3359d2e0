#pragma once

#include <QHostAddress>
#include <QList>

// Broadcasts for a copy bound to one address of a local network.
//
// Linux delivers a broadcast only to sockets bound to the any-address or to
// the broadcast address itself, never to one bound to a unicast address. A
// copy told to use one address of its network would hear no log-in, refresh
// or other broadcast of its colleagues. So beside its own socket it listens,
// receive-only, on the limited broadcast address and its network's directed
// broadcast address, on the same port, tied to the interface that carries its
// address. Other copies on the same machine may do the same; the own socket,
// which is the copy's identity, stays exclusive.
class BroadcastReceivers
{
public:
    BroadcastReceivers() = default;
    BroadcastReceivers(const BroadcastReceivers &) = delete;
    BroadcastReceivers &operator=(const BroadcastReceivers &) = delete;
    ~BroadcastReceivers() { close(); }

    // Opens the receivers for a copy bound to address; nothing for the
    // any-address (that socket hears broadcasts itself) or a loopback address
    // (a loopback network has no broadcasts). False when the address belongs
    // to no interface here or no receiver could be bound.
    bool open(const QHostAddress &address, quint16 port);
    void close();

    const QList<int> &sockets() const { return mSockets; }
    // Whether a broadcast from this sender is for us: it comes from our own
    // network. A receiver hears the broadcasts of every interface where it
    // could not be tied to one.
    bool fromOurNetwork(const QHostAddress &sender) const
    {
        return (sender.toIPv4Address() & mNetmask) == mNetwork;
    }

private:
    QList<int> mSockets;
    quint32 mNetwork = 0;
    quint32 mNetmask = 0;
};
