/*
 * Counts repeated events and says when a summary line is due: the first at once, then one period
 * after the last take(), measured by a steady-millisecond clock.
 */
#include "core/LogSummary.h"

#include <algorithm>
#include <chrono>

LogSummary::LogSummary(Clock clock)
    : mClock(std::move(clock))
{
    if (!mClock) {
        mClock = [] {
            using namespace std::chrono;
            return qint64(
                duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
        };
    }
}

bool LogSummary::add(quint64 n)
{
    mWaiting += n;
    mTotal += n;
    return due();
}

qint64 LogSummary::dueIn() const
{
    if (mWaiting == 0)
        return -1;
    if (!mWritten)
        return 0;
    // With the last line at 10000 ms and the clock at 40000 ms, 30000 ms remain; once past, this
    // clamps to 0.
    return std::max<qint64>(0, mLastLine + kPeriodMs - mClock());
}

quint64 LogSummary::take()
{
    mWritten = true;
    mLastLine = mClock();
    return std::exchange(mWaiting, 0);
}
