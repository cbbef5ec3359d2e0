#pragma once

#include "core/BroadcastReceivers.h"
#include "core/DatagramQueue.h"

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
// The hand-over is bounded (see DatagramQueue) and the user-interface thread
// takes it in slices of a few milliseconds, each slice posting the next, so a
// flood never keeps timers, other sockets, the exit or SIGTERM waiting. The
// exit then takes what came before it in one last hand-over of at most a
// second (finish()).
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
    // log-in at once (twenty thousand log-ins are under 5 MB with what each
    // costs to hold), far below what a flood could make us hold. The count
    // only follows from the bytes.
    static constexpr DatagramQueue::Limits kQueueLimits{
        16 * 1024 * 1024 / DatagramQueue::kRecordOverhead, 16 * 1024 * 1024};
    // The room kept for users this copy knows, whatever strangers send: far
    // above what a whole office says in the time the window's thread may be
    // busy, and a bound all the same on what known users' floods can make us
    // hold. Anyone can make himself known with a log-in, so one known address
    // holds at most an eighth of it: a flood from one takes nothing from the
    // others.
    static constexpr DatagramQueue::Limits kKnownQueueLimits{
        8 * 1024 * 1024 / DatagramQueue::kRecordOverhead, 8 * 1024 * 1024};
    static constexpr DatagramQueue::Limits kKnownUserLimits{kKnownQueueLimits.records / 8,
                                                            kKnownQueueLimits.bytes / 8};
    // How long the exit spends at most on what arrived before it.
    static constexpr int kFinishMilliseconds = 1000;
    // How long one send may wait for room in the socket's buffer. What a copy
    // says is said: a burst waits for the buffer to drain rather than being
    // lost; only past this is the datagram dropped, and counted.
    static constexpr int kSendWaitMilliseconds = 200;
    // How long one slice of the hand-over may keep the user-interface thread.
    // Every slice ends in a turn of the event loop, in which the windows lay
    // out and paint whatever the records changed; with a whole office logging
    // in, that work grows with the size of the user tree, so short slices
    // spend more time laying out than answering. In a chat flood one slice,
    // the chat window's own slice of layout and its hand-over to the day log
    // can run in one turn: a slice this long keeps the three together well
    // under the twentieth of a second a user notices.
    static constexpr int kSliceMilliseconds = 12;

    explicit UdpTransport(QObject *parent = nullptr);
    ~UdpTransport() override;

    // False when the address and port are taken (or cannot be bound);
    // addressInUse() and errorString() say why.
    bool bind(const QHostAddress &address, quint16 port = kPort);
    void close();
    // The exit's last hand-over: stops reading, takes what already waits on
    // the sockets without waiting, and hands over everything that arrived
    // before, for at most the given time; sends made meanwhile do not wait
    // for room. What is left then is dropped, and logged with its count.
    void finish(int milliseconds = kFinishMilliseconds);
    bool isBound() const { return mFd >= 0; }
    bool addressInUse() const { return mAddressInUse; }
    QString errorString() const { return mError; }

    // Waits for room in the socket's buffer (see kSendWaitMilliseconds).
    bool send(const QByteArray &datagram, const QHostAddress &destination, quint16 port = kPort);
    // Datagrams of ours dropped because the socket's buffer stayed full.
    quint64 sendDropped() const { return mSendDropped; }

    // The answer to a log-in or a ping is this copy's own record, the same for
    // every peer. The reader sends it the moment the request arrives (the
    // cheap path), so a storm of log-ins is answered at the wire's pace
    // whatever the window's thread is doing; the request still goes to the
    // dispatcher, marked as answered. ownRecord is the wire form of the
    // answer from its first separator on; empty switches the cheap path off.
    void setQuickAnswer(const QByteArray &ownRecord, const QString &ownAddress);
    // Users known at an address: what they send has room of its own in the
    // hand-over and goes ahead of the rest (see DatagramQueue).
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

private:
    // Datagrams the reader takes off a socket with one call, at most.
    static constexpr int kBatch = 32;
    // Each datagram's room in the buffer that is handed over: far above a
    // log-in or a ping; a longer one is joined up behind the slots.
    static constexpr qsizetype kSlot = 512;
    static constexpr qsizetype kMaxDatagram = 65536;
    // Batches the reader holds while the hand-over is busy, at most; past it
    // the reader waits (a few thousand datagrams, far more than arrive while
    // the window's thread takes one).
    static constexpr size_t kWaitingBatches = 256;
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
    // while nobody holds the hand-over.
    void handOver(Reader &reader, bool wait);
    void enqueue(DatagramQueue::Item item);
    // The count datagrams the reader has just taken into batch: answers what
    // it can on the cheap path and queues them.
    void arrived(DatagramQueue::Batch &batch, Reader &reader, int count, bool broadcast);
    void answerQuickly(DatagramQueue::Batch &batch, Reader &reader);
    void postDrain();
    void drain();
    void deliver(const DatagramQueue::Item &in);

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
    DatagramQueue mQueue{kQueueLimits, kKnownQueueLimits, kKnownUserLimits};
    quint64 mSendDropped = 0;
    // Set after a send gave up waiting: the next ones do not wait until one
    // goes out again, so a dead interface costs one wait, not one per record.
    bool mSendStuck = false;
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
