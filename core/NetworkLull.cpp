/*
 * Polls the arrival count and the waiting datagrams every kQuietMilliseconds; a look that sees
 * neither change nor waiting datagrams, or a hold past its limit, runs every held piece of work.
 */
#include "core/NetworkLull.h"

#include <utility>

NetworkLull::NetworkLull(std::function<quint64()> arrivals, std::function<qsizetype()> waiting,
                         QObject *parent)
    : QObject(parent)
    , mArrivals(std::move(arrivals))
    , mWaitingDatagrams(std::move(waiting))
{
    mLook.setInterval(kQuietMilliseconds);
    connect(&mLook, &QTimer::timeout, this, &NetworkLull::look);
}

void NetworkLull::whenQuiet(std::function<void()> work)
{
    mWaiting.push_back(std::move(work));
    if (mLook.isActive())
        return;
    // Only the first request of a hold takes the baseline and starts the hold's clock; later
    // requests join it.
    mSeen = mArrivals();
    mHeld.start();
    mLook.start();
}

void NetworkLull::look()
{
    const quint64 now = mArrivals();
    const bool busy = now != mSeen || (mWaitingDatagrams && mWaitingDatagrams() > 0);
    if (busy && mHeld.elapsed() < kLongestHoldMilliseconds) {
        mSeen = now;
        return;
    }
    mLook.stop();
    // Work may ask for more work; that waits for a quiet moment of its own.
    const std::vector<std::function<void()>> due = std::exchange(mWaiting, {});
    for (const auto &work : due)
        work();
}
