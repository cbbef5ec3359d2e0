#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// Datagrams on their way from the socket's reader thread to the user-interface
// thread. It holds at most a fixed number of datagrams and bytes: what a peer
// sends past that is dropped and counted, as a full socket buffer would drop
// it, so a flood costs a bounded amount of memory however long it lasts.
//
// The reader hands over what it took off the socket in one read as one batch:
// the datagrams stay where the system put them, in one buffer, and the batch
// costs one allocation and one lock however many it holds.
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

    // Datagrams read together: each entry is a piece of bytes.
    struct Batch
    {
        struct Entry
        {
            qsizetype offset = 0;
            qsizetype size = 0;
            // What the entry keeps of bytes, its own and room it leaves unused.
            qsizetype held = 0;
            quint32 source = 0; // IPv4, host order
            bool answered = false;
        };
        QByteArray bytes;
        std::vector<Entry> entries;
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

    // What each queued datagram costs besides its bytes (its entry and address).
    static constexpr qsizetype kRecordOverhead = 128;
    static constexpr qsizetype kUrgentRecords = 1024;

    explicit DatagramQueue(Limits limits);

    // urgent: handed over ahead of everything else (a known user's ping), in
    // a lane of its own that holds at most kUrgentRecords.
    Pushed push(Item item, bool urgent = false);
    // The entries that fit are queued in order, the rest dropped and counted;
    // Dropped only when none fits.
    Pushed push(Batch batch);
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
    struct Held
    {
        Batch batch;
        size_t next = 0; // the first entry not yet taken
        bool unreachable = false;
    };
    static qsizetype cost(const Batch::Entry &entry) { return entry.held + kRecordOverhead; }
    // With the lock held: room for one more of this cost.
    bool fits(qsizetype itemCost) const;
    void counted(qsizetype itemCost);
    Pushed queued();
    void overflowed();

    const Limits mLimits;
    mutable std::mutex mMutex;
    std::deque<Held> mBatches;
    std::deque<Item> mUrgent;
    qsizetype mRecords = 0;
    qsizetype mBytes = 0;
    bool mIdle = true;
    quint64 mDropped = 0;
    bool mOverflowing = false;
    qsizetype mPeakRecords = 0;
    qsizetype mPeakBytes = 0;
};
