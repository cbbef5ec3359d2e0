#pragma once

#include "core/BroadcastReceivers.h"
#include "core/DatagramQueue.h"
#include "core/UdpTransportOutbound.h"
#include "platform/Clock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The UDP socket that every record leaves and arrives through.
//
// A thread of its own takes datagrams off the socket the moment they arrive
// and hands them to the user-interface thread in order: a whole office
// answering a log-in at once overflows the kernel's receive buffer long
// before an event loop gets round to reading it.
//
// The hand-over is bounded and fair (see DatagramQueue: each sender's
// datagrams wait apart and are handed over in turn, so a colleague's line
// comes through however many addresses flood) and the user-interface thread
// takes it in slices of a few milliseconds, each slice posting the next, so a
// flood never keeps timers, other sockets, the exit or SIGTERM waiting. The
// exit then takes what came before it in one last hand-over of at most a
// second (finish()).
//
// Nothing here waits for the network on the user-interface thread: what the
// socket's buffer has no room for is kept and goes out in order as room
// comes (see UdpOutbound).
//
// Bound to one address of a network, it also hears that network's broadcasts
// (see BroadcastReceivers).
//
// It also tells which destination could not be reached: with IP_RECVERR the
// kernel queues an ICMP port-unreachable on the socket's error queue together
// with the address the failed datagram was sent to.
class UdpTransport : public QObject
{
    Q_OBJECT
public:
    static constexpr quint16 kPort = 7000;
    // Bounded by bytes: far above a whole office logging in or answering one
    // log-in at once (twenty thousand log-ins are under 8 MB with what each
    // costs to hold), far below what a flood could make us hold. The count
    // only follows from the bytes.
    static constexpr DatagramQueue::Limits kQueueLimits{
        16 * 1024 * 1024 / DatagramQueue::kRecordOverhead, 16 * 1024 * 1024};
    // What one sender may hold of it: far above what a colleague says at once
    // (a queue of offline messages delivered as he comes on line), and a
    // flood from one address still leaves room to the others when nobody
    // else floods (when all do, each holds what the turns give him).
    static constexpr DatagramQueue::Limits kSenderLimits{kQueueLimits.records / 4,
                                                         kQueueLimits.bytes / 4};
    // How long the exit spends at most on what arrived before it.
    static constexpr int kFinishMilliseconds = 1000;
    // What this copy has said and the socket's buffer had no room for yet:
    // kept in order and sent as room comes, never waited for. Far above the
    // log-outs of an office of twenty thousand.
    static constexpr qsizetype kOutgoingBytes = 16 * 1024 * 1024;
    // How long close() waits at most for what is still to go out (the exit's
    // log-outs on a slow network).
    static constexpr int kCloseSendMilliseconds = 1000;
    // How long one slice of the hand-over may keep the user-interface thread.
    // Every slice ends in a turn of the event loop, in which the windows lay
    // out and paint whatever the records changed; with a whole office logging
    // in, that work grows with the size of the user tree, so short slices
    // spend more time laying out than answering. In a chat flood one slice,
    // the chat window's own slice of layout and its hand-over to the day log
    // can run in one turn: a slice this long keeps the three together well
    // under the twentieth of a second a user notices.
    static constexpr int kSliceMilliseconds = 12;

    // clock: whose steady time measures how long the reader has been busy
    // (read on the reader's thread); the system's when none is given.
    explicit UdpTransport(QObject *parent = nullptr, const Clock *clock = nullptr);
    ~UdpTransport() override;

    // False when the address and port are taken (or cannot be bound);
    // addressInUse() and errorString() say why.
    bool bind(const QHostAddress &address, quint16 port = kPort);
    void close();
    // The exit's last hand-over: stops reading, takes what already waits on
    // the sockets without waiting, and hands over everything that arrived
    // before, for at most the given time. What is left then is dropped, and
    // logged with its count.
    void finish(int milliseconds = kFinishMilliseconds);
    // Stops taking datagrams off the sockets: what arrives from now on waits
    // there for finish(), as it does when the reader has not had its turn on
    // a busy machine.
    void stopReading();
    bool isBound() const { return mFd >= 0; }
    bool addressInUse() const { return mAddressInUse; }
    QString errorString() const { return mError; }

    // Sends at once, or, when the socket's buffer has no room, keeps the
    // datagram behind the others kept and sends them in order as room comes
    // (see UdpOutbound); never waits. False only when it was not sent and
    // is not kept.
    bool send(const QByteArray &datagram, const QHostAddress &destination, quint16 port = kPort);
    // The same datagram to each destination, as few calls as the system
    // takes; what the buffer has no room for is kept, as by send().
    // Destinations are dotted IPv4 addresses; any other is skipped.
    void sendToEach(const QByteArray &datagram, const QStringList &destinations,
                    quint16 port = kPort);
    // Datagrams of ours given up: refused by the system, past what is kept,
    // or still kept when close() stopped waiting for room.
    quint64 sendDropped() const;
    // Datagrams of ours kept for want of room, waiting to go out.
    qsizetype sendsWaiting() const;

    // The answer to a log-in or a ping is this copy's own record, the same for
    // every peer. The reader sends it the moment the request arrives (the
    // cheap path), so a storm of log-ins is answered at the wire's pace
    // whatever the window's thread is doing; the request still goes to the
    // dispatcher, marked as answered. ownRecord is the wire form of the
    // answer from its first separator on; empty switches the cheap path off.
    void setQuickAnswer(const QByteArray &ownRecord, const QString &ownAddress);
    // Users known at an address: a loss of what they send is told
    // (knownDatagramsLost()).
    void setKnownSource(const QHostAddress &address, bool known);

    // Gives back what a burst left behind, once it is over: the hand-over's
    // counts of what each sender has waiting shrink to fit, here and now, and
    // the reader hands back the free top of its own heap
    // (HeapTuning::GiveBackThreadFreeMemory), woken for it.
    void giveBackMemory();
    // Times the reader has handed back its free memory.
    int readerGiveBacks() const { return mReaderGiveBacks.load(std::memory_order_acquire); }

    // The hand-over from the reader: how much it holds, held at most, dropped.
    const DatagramQueue &queue() const { return mQueue; }
    // Datagrams taken off the sockets so far, counted by the reader.
    quint64 arrivals() const { return mArrivals.load(std::memory_order_relaxed); }

signals:
    // answered: the reader has already sent the answer to this log-in or ping.
    void datagramArrived(const QByteArray &datagram, const QHostAddress &source, bool answered);
    void destinationUnreachable(const QHostAddress &destination);
    // Known users whose datagrams were dropped, each named once in a spell
    // of losses (until the hand-over has been empty again).
    void knownDatagramsLost(const QList<QHostAddress> &users);
    // A datagram of ours was given up (see sendDropped()), the first since
    // all that was kept last went out.
    void sendsDropped();

private:
    // Datagrams the reader takes off a socket with one call, at most.
    static constexpr int kBatch = 32;
    // Each datagram's room in the reader's buffer: far above a log-in or a
    // ping; a longer one goes on in a buffer of its own (each is copied out
    // at its own size before it is handed over).
    static constexpr qsizetype kSlot = 512;
    static constexpr qsizetype kMaxDatagram = 65536;
    // Batches the reader holds while the hand-over is busy, at most; past it
    // the reader waits (a few thousand datagrams, far more than arrive while
    // the window's thread takes one).
    static constexpr size_t kWaitingBatches = 256;
    // How soon the reader tries again to hand over what it holds, or to take
    // what the window's thread changed, when their lock was held.
    static constexpr int kRetryMilliseconds = 1;
    // How long the reader keeps its raised priority while datagrams keep
    // coming: a whole office's log-ins arrive within a fraction of it.
    static constexpr int kBurstMilliseconds = 500;
    // A wait on the sockets at least this long ends a busy spell.
    static constexpr int kIdleMilliseconds = 2;
    // The reader thread's own buffers, kept from one read to the next.
    struct Reader;

    void receive();
    void stopReader();
    // The reader's wake: a stop, or a request to give back its free memory.
    void takeWake(Reader &reader);
    // Takes every datagram waiting on one socket, a batch at a time, until
    // the reader stops or, when given, until.
    void readSocket(int fd, bool broadcast, Reader &reader, const QDeadlineTimer *until = nullptr);
    void takeErrorQueue();
    // Takes what the window's thread changed; without wait only when nobody
    // holds the lock. False: not taken this time.
    bool takeShared(Reader &reader, bool wait);
    // Hands the batches the reader holds over, in order; without wait only
    // while nobody holds the hand-over. False: some are still held.
    bool handOver(Reader &reader, bool wait);
    void enqueue(DatagramQueue::Item item);
    // The count datagrams the reader has just taken into batch: answers what
    // it can on the cheap path and queues them.
    void arrived(Reader &reader, int count, bool broadcast);
    void answerQuickly(DatagramQueue::Batch &batch, Reader &reader);
    void postDrain();
    void drain();
    void deliver(const DatagramQueue::Item &in);

    std::unique_ptr<Clock> mOwnClock;
    const Clock &mClock;
    int mFd = -1;
    int mWake = -1;
    // Broadcasts of the network, when the socket is bound to one address of it.
    BroadcastReceivers mBroadcasts;
    std::thread mReader;
    // The reader thread's state; the exit's last hand-over goes on with it.
    std::unique_ptr<Reader> mReaderState;
    std::atomic<bool> mStopping{false};
    std::atomic<bool> mGiveBack{false};
    std::atomic<int> mReaderGiveBacks{0};
    std::atomic<quint64> mArrivals{0};
    bool mAddressInUse = false;
    QString mError;
    DatagramQueue mQueue{kQueueLimits, kSenderLimits};
    UdpOutbound mOutbound;
    // In the exit's last hand-over (see finish()).
    bool mFinishing = false;

    // What the window's thread tells the reader, picked up by the reader at
    // its next batch. Either side holds the lock only to swap a list or a
    // record, never while it works: the reader must not lose its core to a
    // window's thread that was pushed off its own while holding a lock.
    struct KnownChange
    {
        quint32 address;
        bool known;
    };
    std::mutex mShared;
    std::atomic<bool> mSharedChanged{false};
    QByteArray mOwnRecord;
    QByteArray mOwnAddress;
    std::vector<KnownChange> mKnownChanges;
};
