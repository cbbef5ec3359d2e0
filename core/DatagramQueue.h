#pragma once

#include "core/LogSummary.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QSet>

#include <array>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

// Datagrams on their way from the socket's reader thread to the user-interface
// thread, kept apart by sender address and handed over in turn: one from each
// sender that has any waiting, then the next round. A sender's datagrams keep
// the order they arrived in. However many addresses flood, a colleague who
// sends a line now and then waits behind one datagram of each of them, never
// behind their floods.
//
// Bounded twice: one sender holds at most perSender, and all together at most
// limits. When the whole room is full, what makes room is the newest datagram
// of the sender who holds the most (he holds more than the one who arrives, or
// the one who arrives is dropped himself), so a sender who holds little is
// never what a flood pushes out. What is dropped is counted.
//
// Grows with the datagrams waiting and the senders they came from; bound:
// limits (16 MiB in the program, each datagram counted with its bytes and
// kRecordOverhead). One push or take costs a look-up of its sender and at most
// a few list steps; a push that makes room drops one datagram a step.
//
// What is dropped is logged at most once a minute, for strangers and for known
// users apart, with the count; the reader writes a count still waiting when
// its minute is up (reportDueIn(), writeDueReports()). Known users whose
// datagrams were dropped are named once each until the queue has been empty
// again (takeLostKnown()), so the window can tell the user.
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

    // Datagrams read together, handed over with one lock.
    struct Batch
    {
        struct Entry
        {
            QByteArray datagram;
            quint32 source = 0; // IPv4, host order
            bool answered = false;
            // From a user this copy knows: a loss of his is told.
            bool known = false;
            bool unreachable = false;
        };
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

    // limits: the room for everybody's datagrams; perSender: what one sender
    // may hold of it. clock: steady milliseconds for the log's minutes.
    DatagramQueue(Limits limits, Limits perSender, LogSummary::Clock clock = {});

    // known: from a user this copy knows.
    Pushed push(Item item, bool known = false);
    // Each entry is queued or dropped as if pushed alone, in order; Dropped
    // only when none was queued. The entries are taken out of the batch.
    Pushed push(Batch batch);
    // As push(Batch); without wait only when the lock is free at once, and
    // otherwise nothing (the batch is left as it was), so the reader never
    // waits on the window's thread in the middle of a burst.
    std::optional<Pushed> tryPush(Batch &batch, bool wait);
    // The next datagram (see the class); when none is left the queue turns
    // idle, and the next push asks for a new hand-over.
    std::optional<Item> take();
    void clear();
    // Gives back the room the senders of a burst left behind.
    void squeeze();

    Limits limits() const { return mLimits; }
    Limits perSender() const { return mPerSender; }
    qsizetype size() const;
    // Senders with datagrams waiting.
    qsizetype senders() const;
    // Datagrams dropped: of strangers, and of known users.
    quint64 dropped() const;
    quint64 droppedKnown() const;
    // The most datagrams and bytes held at any one time.
    qsizetype peakRecords() const;
    qsizetype peakBytes() const;
    // Known users whose datagrams were dropped since the last call, first
    // lost first, each named once until the queue has been empty again.
    QList<QHostAddress> takeLostKnown();

    // Milliseconds until a count of drops is due in the log; -1: none waits.
    // Without wait, nothing when the lock is held (the reader never waits).
    std::optional<qint64> reportDueIn(bool wait = true) const;
    // Logs the counts that are due; with all, every one that waits. Without
    // wait, nothing when the lock is held.
    void writeDueReports(bool all = false, bool wait = true);

private:
    enum Kind { kStrangers = 0, kKnown = 1 };
    // Bytes held, as the power of two above them: a sender in a higher class
    // holds more than any in a lower one.
    static constexpr int kClasses = 64;
    struct Waiting
    {
        QByteArray datagram;
        bool answered = false;
        bool unreachable = false;
        bool known = false;
    };
    struct Sender
    {
        quint32 address = 0;
        // Has a place in the turns (which drops him when it comes, if he
        // has nothing left then).
        bool inTurns = false;
        // The datagrams from first on wait; those before it are taken.
        std::vector<Waiting> items;
        size_t first = 0;
        qsizetype bytes = 0;
        // In the list of its class.
        int heldClass = -1;
        Sender *previous = nullptr;
        Sender *next = nullptr;
        qsizetype waiting() const { return qsizetype(items.size() - first); }
    };
    struct Used
    {
        qsizetype records = 0;
        qsizetype bytes = 0;
    };
    // The counts of drops to log, taken under the lock and written after it.
    using Reports = std::array<quint64, 2>;

    static qsizetype cost(const QByteArray &datagram) { return datagram.size() + kRecordOverhead; }
    static int classOf(qsizetype bytes);
    // With the lock held: queues one datagram or drops it; true when queued.
    bool add(quint32 source, Waiting waiting);
    // With the lock held: drops the newest datagram of the sender who holds
    // the most, when he holds more than holder would; false when none does.
    bool dropFromHeaviest(const Sender *holder, qsizetype holderBytes);
    void reclass(Sender &sender);
    void unlink(Sender &sender);
    void forget(Sender &sender);
    void droppedOne(quint32 source, bool known);
    Pushed queued();
    Reports dueReports(bool all, Reports &totals);
    static void write(const Reports &reports, const Reports &totals);

    const Limits mLimits;
    const Limits mPerSender;
    mutable std::mutex mMutex;
    // Node-based, so the class lists may point at its senders.
    std::unordered_map<quint32, Sender> mSenders;
    // Senders with datagrams waiting, in the order of their turns.
    std::deque<quint32> mTurns;
    std::array<Sender *, kClasses> mClasses{};
    Used mUsed;
    bool mIdle = true;
    quint64 mDropped[2] = {0, 0};
    LogSummary mDropLog[2];
    qsizetype mPeakRecords = 0;
    qsizetype mPeakBytes = 0;
    // Known users who lost datagrams since the queue was last empty, and
    // those not yet taken.
    QSet<quint32> mLostNamed;
    QList<quint32> mLostToName;
};
