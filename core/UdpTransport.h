#pragma once

#include "core/DatagramQueue.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QString>

#include <atomic>
#include <thread>

// The UDP socket that every record leaves and arrives through.
//
// A thread of its own takes datagrams off the socket the moment they arrive
// and hands them to the user-interface thread in order: a whole office
// answering a log-in at once overflows the kernel's receive buffer long
// before an event loop gets round to reading it.
//
// The hand-over is bounded (see DatagramQueue) and the user-interface thread
// takes it in slices of a few milliseconds, each slice posting the next, so a
// flood never keeps timers, other sockets, the exit or SIGTERM waiting.
//
// It also tells which destination could not be reached: with IP_RECVERR the
// kernel queues an ICMP port-unreachable on the socket's error queue together
// with the address the failed datagram was sent to.
class UdpTransport : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 7000;
    // Far above a whole office answering one log-in, far below what a flood
    // could make us hold.
    static constexpr DatagramQueue::Limits kQueueLimits{16384, 4 * 1024 * 1024};
    // How long one slice of the hand-over may keep the user-interface thread.
    // Every slice ends in a turn of the event loop, in which the windows lay
    // out and paint whatever the records changed; with a whole office logging
    // in, that work grows with the size of the user tree, so short slices
    // spend more time laying out than answering. A slice this long still
    // leaves the window answering input several times in a tenth of a second.
    static constexpr int kSliceMilliseconds = 20;

    explicit UdpTransport(QObject *parent = nullptr);
    ~UdpTransport() override;

    // False when the address and port are taken (or cannot be bound);
    // addressInUse() and errorString() say why.
    bool bind(const QHostAddress &address, quint16 port = kPort);
    void close();
    bool isBound() const { return mFd >= 0; }
    bool addressInUse() const { return mAddressInUse; }
    QString errorString() const { return mError; }

    bool send(const QByteArray &datagram, const QHostAddress &destination, quint16 port = kPort);

    // The hand-over from the reader: how much it holds, held at most, dropped.
    const DatagramQueue &queue() const { return mQueue; }

signals:
    void datagramArrived(const QByteArray &datagram, const QHostAddress &source);
    void destinationUnreachable(const QHostAddress &destination);

private:
    void receive();
    void takeErrorQueue();
    void enqueue(DatagramQueue::Item item);
    void postDrain();
    void drain();

    int mFd = -1;
    int mWake = -1;
    std::thread mReader;
    std::atomic<bool> mStopping{false};
    bool mAddressInUse = false;
    QString mError;
    DatagramQueue mQueue{kQueueLimits};
};
