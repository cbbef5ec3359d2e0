#pragma once

#include <QHash>
#include <QString>

#include <deque>

class Clock;

// What senders may have this copy store without asking its user: cards,
// mails, notes and the like, and items kept because they could not be
// stored. Counted per connection and per sender address in each hour, and
// for all senders together in each hour, in files and in bytes, so that
// several addresses cannot fill the disk each within his own share. Files
// the user accepts himself are his choice and are not counted.
//
// Grows with the senders whose hour is running (one entry and one place in
// the line of hours each). Bound: those of the last hour, the network's
// addresses; an hour that is over is forgotten at the next event. One event
// costs a look-up and, amortised, O(1): the hours are forgotten in the
// order they began, each once, however many senders there are. Hours are
// counted on the steady clock, which a step of the time of day leaves alone.
class ReceiveQuota
{
public:
    struct Limits
    {
        // Twice the largest address book that must arrive whole in one item.
        qint64 filesPerConnection = 10000;
        qint64 bytesPerConnection = 64LL * 1024 * 1024;
        qint64 filesPerHour = 20000;
        qint64 bytesPerHour = 256LL * 1024 * 1024;
        // All senders together: one and a half senders' hours, so that one
        // busy colleague still leaves room for the others.
        qint64 filesPerHourAll = 30000;
        qint64 bytesPerHourAll = 384LL * 1024 * 1024;
    };
    // What one connection has stored so far.
    struct Usage
    {
        qint64 files = 0;
        qint64 bytes = 0;
    };
    // The bound an item would go past.
    enum class Bound { None, Sender, AllSenders };

    explicit ReceiveQuota(const Clock &clock);
    ReceiveQuota(const Clock &clock, Limits limits);

    // The bound that storing this much more from peer, on the connection
    // whose usage is given, would go past; nothing is counted.
    Bound check(const QString &peer, const Usage &connection, qint64 files, qint64 bytes);
    bool allows(const QString &peer, const Usage &connection, qint64 files, qint64 bytes)
    {
        return check(peer, connection, files, bytes) == Bound::None;
    }
    // Counts what peer stores (Bound::None); past a bound nothing is counted.
    Bound take(const QString &peer, Usage &connection, qint64 files, qint64 bytes);
    // True only the first time in the hour that peer, or anybody for the
    // bound of all senders, went past the bound: the user is told once.
    bool tellUser(const QString &peer, Bound bound);
    const Limits &limits() const { return mLimits; }
    // Senders whose hour is running.
    qsizetype senders() const { return mHours.size(); }

private:
    struct Hour
    {
        qint64 startMs = 0;
        bool started = false;
        qint64 files = 0;
        qint64 bytes = 0;
        bool told = false;
    };
    struct Began
    {
        qint64 startMs;
        QString peer;
    };
    Hour &hourOf(const QString &peer);
    Hour &current(Hour &hour, qint64 nowMs);
    // Forgets the senders whose hour is over, oldest first.
    void forgetPast(qint64 nowMs);

    const Clock &mClock;
    Limits mLimits;
    QHash<QString, Hour> mHours;
    // The senders' hours in the order they began; an entry whose sender has
    // begun another hour since is passed over.
    std::deque<Began> mBegan;
    Hour mAll;
};
