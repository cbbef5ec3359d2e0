#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <deque>
#include <mutex>
#include <optional>

// Datagrams on their way from the socket's reader thread to the user-interface
// thread. It holds at most a fixed number of datagrams and bytes: what a peer
// sends past that is dropped and counted, as a full socket buffer would drop
// it, so a flood costs a bounded amount of memory however long it lasts.
class DatagramQueue
{
public:
    struct Item
    {
        QByteArray datagram;
        QHostAddress source;
        bool unreachable = false; // an error report about source as a destination
        bool answered = false;    // already answered by the reader (see UdpTransport)
    };

    struct Limits
    {
        qsizetype records;
        qsizetype bytes;
    };

    enum class Pushed {
        Queued,        // a hand-over is already on its way and will take it
        QueuedAndIdle, // the queue was idle: the caller must start a hand-over
        Dropped,       // no room: dropped and counted
    };

    // What each queued datagram costs besides its bytes (its buffer and address).
    static constexpr qsizetype kRecordOverhead = 128;
    static constexpr qsizetype kUrgentRecords = 1024;

    explicit DatagramQueue(Limits limits);

    // urgent: handed over ahead of everything else (a known user's ping), in
    // a lane of its own that holds at most kUrgentRecords.
    Pushed push(Item item, bool urgent = false);
    // The oldest urgent datagram, else the oldest one; when none is left the
    // queue turns idle, and the next push asks for a new hand-over.
    std::optional<Item> take();
    void clear();

    Limits limits() const { return mLimits; }
    qsizetype size() const;
    quint64 dropped() const;
    // The most datagrams and bytes held at any one time.
    qsizetype peakRecords() const;
    qsizetype peakBytes() const;

private:
    static qsizetype cost(const Item &item) { return item.datagram.size() + kRecordOverhead; }

    const Limits mLimits;
    mutable std::mutex mMutex;
    std::deque<Item> mItems;
    std::deque<Item> mUrgent;
    qsizetype mBytes = 0;
    bool mIdle = true;
    quint64 mDropped = 0;
    qsizetype mPeakRecords = 0;
    qsizetype mPeakBytes = 0;
};
