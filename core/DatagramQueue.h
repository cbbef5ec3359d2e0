#pragma once

#include "core/LogSummary.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <vector>

// Datagrams on their way from the socket's reader thread to the user-interface
// thread. It holds at most a fixed number of datagrams and bytes: what a peer
// sends past that is dropped and counted, as a full socket buffer would drop
// it, so a flood costs a bounded amount of memory however long it lasts.
//
// Datagrams from users this copy knows (the reader tells them by their
// address) have room of their own besides the others' (one sender a share
// of it), so a stranger's flood never drops a colleague's chat line, and
// they are handed over ahead of the others (with
// one of the others every few, so that a known user's flood cannot hold the
// rest back for good). One sender's datagrams always come out in the order
// they arrived, even when he becomes known or ceases to be while some wait.
//
// What is dropped is logged at most once a minute for each of the two kinds
// of room, with the count; the reader writes a count still waiting when its
// minute is up (reportDueIn(), writeDueReports()).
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
            // From a user this copy knows; once queued, counted in the known
            // users' room.
            bool known = false;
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
    // Known users' datagrams taken in a row before one of the others.
    static constexpr int kKnownInARow = 8;

    // limits: the room for everybody's datagrams; known: the room kept for
    // known users', of which one sender may hold at most perKnownUser (anyone
    // can make himself known with a log-in, so a known address may flood
    // too). clock: steady milliseconds for the log's minutes.
    DatagramQueue(Limits limits, Limits known, Limits perKnownUser, LogSummary::Clock clock = {});

    // known: from a user this copy knows.
    Pushed push(Item item, bool known = false);
    // The entries that fit are queued in order, the rest dropped and counted;
    // Dropped only when none fits.
    Pushed push(Batch batch);
    // As push(Batch), taking the batch; without wait only when the lock is
    // free at once, and otherwise nothing (the batch is left as it was), so
    // the reader never waits on the window's thread in the middle of a burst.
    std::optional<Pushed> tryPush(Batch &batch, bool wait);
    // The next datagram (see the class); when none is left the queue turns
    // idle, and the next push asks for a new hand-over.
    std::optional<Item> take();
    void clear();
    // The count of what each sender has waiting grows with the senders of a
    // burst, and keeps the room it grew to: this gives back what the senders
    // still waiting do not need.
    void squeeze();

    Limits limits() const { return mLimits[kOthers]; }
    Limits knownLimits() const { return mLimits[kKnown]; }
    qsizetype size() const;
    // Datagrams dropped, of everybody and of known users.
    quint64 dropped() const;
    quint64 droppedKnown() const;
    // The most datagrams and bytes held at any one time.
    qsizetype peakRecords() const;
    qsizetype peakBytes() const;

    // Milliseconds until a count of drops is due in the log; -1: none waits.
    qint64 reportDueIn() const;
    // Logs the counts that are due; with all, every one that waits.
    void writeDueReports(bool all = false);

private:
    enum Room { kOthers = 0, kKnown = 1 };
    struct Held
    {
        Batch batch;
        size_t next = 0; // the first entry not yet taken
        bool unreachable = false;
    };
    struct Used
    {
        qsizetype records = 0;
        qsizetype bytes = 0;
    };
    // The counts of drops to log, taken under the lock and written after it.
    using Reports = std::array<quint64, 2>;

    static qsizetype cost(const Batch::Entry &entry) { return entry.held + kRecordOverhead; }
    // With the lock held: room for one more of this cost from source.
    bool fits(Room room, quint32 source, qsizetype itemCost) const;
    void counted(Room room, quint32 source, qsizetype itemCost);
    void uncounted(Room room, quint32 source, qsizetype itemCost);
    void droppedOne(Room room);
    // With the lock held: the counts whose line is due (with all, every one
    // waiting), and the totals beside them.
    Reports dueReports(bool all, Reports &totals);
    // Puts a counted entry where it goes: the known users' line or the others'.
    bool toKnownLine(const Batch::Entry &entry) const;
    void keptFrom(QHash<quint32, int> &waiting, quint32 source, int change);
    bool othersNext() const;
    Pushed queued();
    static void write(const Reports &reports, const Reports &totals);

    const Limits mLimits[2];
    const Limits mPerKnownUser;
    mutable std::mutex mMutex;
    std::deque<Held> mBatches;
    struct KnownItem
    {
        Item item;
        Room room; // the room it is counted in
    };
    std::deque<KnownItem> mKnownLine;
    // How many datagrams of each sender wait in each line.
    QHash<quint32, int> mWaitingInBatches;
    QHash<quint32, int> mWaitingInKnownLine;
    int mKnownInARow = 0;
    Used mUsed[2];
    // What each known sender holds of the known users' room.
    QHash<quint32, Used> mUsedByKnown;
    bool mIdle = true;
    quint64 mDropped[2] = {0, 0};
    LogSummary mDropLog[2];
    qsizetype mPeakRecords = 0;
    qsizetype mPeakBytes = 0;
};
