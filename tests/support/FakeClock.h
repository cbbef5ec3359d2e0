#pragma once

#include "platform/Clock.h"

#include <atomic>

// A clock that stands still until the test moves it. Moving it on lets
// steady time pass too; setting it is a step of the time of day, which
// steady time does not follow. Steady time may be read on any thread (the
// socket's reader measures its bursts with it).
class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 3, 2), QTime(9, 0)))
        : mNow(std::move(start))
    {}
    QDateTime now() const override { return mNow; }
    qint64 steadyMs() const override { return mSteadyMs.load(std::memory_order_relaxed); }
    void set(const QDateTime &t) { mNow = t; }
    void advanceSeconds(qint64 s) { advanceMSecs(s * 1000); }
    void advanceMSecs(qint64 ms)
    {
        mNow = mNow.addMSecs(ms);
        mSteadyMs += ms;
    }

private:
    QDateTime mNow;
    // Far from zero, as a machine's steady clock is after a while.
    std::atomic<qint64> mSteadyMs{1'000'000'000};
};
