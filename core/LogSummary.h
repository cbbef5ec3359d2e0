#pragma once

#include <QtGlobal>

#include <functional>

// Counts something that repeats in a flood (a dropped datagram, a refused
// record) and says when a line about it is due: the first at once, then at
// most one a period, each with the count since the line before. A count left
// waiting when the flood ends is due at the end of its period (dueIn()), so
// the owner writes it then: nothing counted goes unsaid.
//
// It keeps two counts, however long the flood and whoever floods; counting
// one more costs an addition.
//
// Not locked: its owner keeps it on one thread or under a lock of its own.
class LogSummary
{
public:
    // Steady milliseconds; tests hand in a clock they drive.
    using Clock = std::function<qint64()>;
    static constexpr qint64 kPeriodMs = 60 * 1000;

    explicit LogSummary(Clock clock = {});

    // Counts n more; true when a line is due now (the caller writes take()).
    bool add(quint64 n = 1);
    bool due() const { return dueIn() == 0; }
    // Milliseconds until the waiting count is due, 0 when it is; -1 when
    // nothing waits.
    qint64 dueIn() const;
    // The count since the last line; the period starts again now.
    quint64 take();
    quint64 waiting() const { return mWaiting; }
    quint64 total() const { return mTotal; }

private:
    Clock mClock;
    quint64 mWaiting = 0;
    quint64 mTotal = 0;
    qint64 mLastLine = 0;
    bool mWritten = false;
};
