/*
 * Counts log-outs and runs trim once at least kCrowd have left and the quiet has passed since the
 * last of them. A single-shot timer, started by left() and restarted by checkQuiet, measures that
 * quiet. trim resets the count, runs the shrinks, and wraps the release of free pages in the
 * repack steps when enough left.
 */
#include "core/DepartureTrim.h"

#include "platform/Clock.h"
#include "platform/HeapTuning.h"

#include <utility>

DepartureTrim::DepartureTrim(const Clock &clock, std::function<void()> shrink,
                             int quietMilliseconds)
    : mClock(clock)
    , mQuietMs(quietMilliseconds)
{
    // Goes through alsoShrink, so an empty function is dropped and not called at each trim.
    alsoShrink(std::move(shrink));
    mQuiet.setSingleShot(true);
    QObject::connect(&mQuiet, &QTimer::timeout, [this] { checkQuiet(); });
}

void DepartureTrim::left()
{
    ++mLeft;
    mLastLeftMs = mClock.steadyMs();
    // Once the crowd is large enough, every further log-out puts the trim off:
    // it runs once, after the last of them.
    if (mLeft >= kCrowd && !mQuiet.isActive())
        mQuiet.start(mQuietMs);
}

void DepartureTrim::checkQuiet()
{
    if (mLeft < kCrowd)
        return;
    const qint64 quietFor = mClock.steadyMs() - mLastLeftMs;
    // With a 15000 ms quiet and the last log-out 6000 ms before the timer fires, the timer
    // restarts for the remaining 9000 ms, because left() never restarts an active timer.
    if (quietFor < mQuietMs) {
        mQuiet.start(int(mQuietMs - quietFor));
        return;
    }
    mQuiet.stop();
    trim();
}

void DepartureTrim::alsoShrink(std::function<void()> shrink)
{
    if (shrink)
        mShrink.push_back(std::move(shrink));
}

void DepartureTrim::alsoRepack(std::function<void()> letGo, std::function<void()> putBack)
{
    mRepack.push_back({std::move(letGo), std::move(putBack)});
}

void DepartureTrim::countStaying(std::function<qsizetype()> staying)
{
    mStaying = std::move(staying);
}

void DepartureTrim::trim()
{
    const int left = std::exchange(mLeft, 0);
    ++mTrims;
    for (const auto &shrink : mShrink)
        shrink();
    // Example: 60 left and 80 stay, so only the shrinks and one release run; with mStaying unset,
    // any repack step makes it repack.
    const bool repack = !mRepack.empty() && (!mStaying || left >= mStaying());
    if (repack) {
        for (auto it = mRepack.rbegin(); it != mRepack.rend(); ++it) {
            if (it->letGo)
                it->letGo();
        }
    }
    HeapTuning::GiveBackFreeMemory();
    if (!repack)
        return;
    for (const auto &step : mRepack) {
        if (step.putBack)
            step.putBack();
    }
    // The block what was repacked waited in is free again.
    HeapTuning::GiveBackFreeMemory();
}
