/*
 * Counts what senders store unasked in three tallies: the connection's Usage passed in by the
 * caller, one hour per peer in mHours, and mAll for all senders together. check tests the sum
 * against every limit without counting anything, and take counts only when check found no bound.
 * tellUser marks an hour as told so that the user hears of it once. Hours run on the clock's
 * steadyMs, and a peer's hour that is over is dropped, oldest first, through mBegan.
 */
#include "transfer/ReceiveQuota.h"

#include "platform/Clock.h"
#include "transfer/TransferLog.h"

namespace {

constexpr qint64 kHourMs = 60 * 60 * 1000;

} // namespace

ReceiveQuota::ReceiveQuota(const Clock &clock)
    : ReceiveQuota(clock, Limits())
{}

ReceiveQuota::ReceiveQuota(const Clock &clock, Limits limits)
    : mClock(clock)
    , mLimits(limits)
{}

ReceiveQuota::Hour &ReceiveQuota::current(Hour &hour, qint64 nowMs)
{
    // An hour that began at 0 is replaced by a fresh, zeroed one at 3600000 ms; its told flag is
    // cleared along with it.
    if (!hour.started || nowMs - hour.startMs >= kHourMs)
        hour = Hour{nowMs, true};
    return hour;
}

void ReceiveQuota::forgetPast(qint64 nowMs)
{
    while (!mBegan.empty() && nowMs - mBegan.front().startMs >= kHourMs) {
        const auto it = mHours.find(mBegan.front().peer);
        // The hash entry is erased only when it is the very hour this line entry records.
        if (it != mHours.end() && it->startMs == mBegan.front().startMs)
            mHours.erase(it);
        mBegan.pop_front();
    }
}

ReceiveQuota::Hour &ReceiveQuota::hourOf(const QString &peer)
{
    const qint64 nowMs = mClock.steadyMs();
    forgetPast(nowMs);
    Hour &hour = mHours[peer];
    if (!hour.started) {
        hour = Hour{nowMs, true};
        mBegan.push_back({nowMs, peer});
    }
    return hour;
}

ReceiveQuota::Bound ReceiveQuota::check(const QString &peer, const Usage &connection, qint64 files,
                                        qint64 bytes)
{
    const Hour &hour = hourOf(peer);
    // The connection's and the sender's bounds are tested first, so Bound::Sender is reported even
    // when the shared hour is full too.
    if (connection.files + files > mLimits.filesPerConnection ||
        connection.bytes + bytes > mLimits.bytesPerConnection ||
        hour.files + files > mLimits.filesPerHour || hour.bytes + bytes > mLimits.bytesPerHour)
        return Bound::Sender;
    const Hour &all = current(mAll, mClock.steadyMs());
    if (all.files + files > mLimits.filesPerHourAll || all.bytes + bytes > mLimits.bytesPerHourAll)
        return Bound::AllSenders;
    return Bound::None;
}

ReceiveQuota::Bound ReceiveQuota::take(const QString &peer, Usage &connection, qint64 files,
                                       qint64 bytes)
{
    const Bound over = check(peer, connection, files, bytes);
    if (over != Bound::None)
        return over;
    for (Hour *hour : {&hourOf(peer), &mAll}) {
        hour->files += files;
        hour->bytes += bytes;
    }
    connection.files += files;
    connection.bytes += bytes;
    return Bound::None;
}

bool ReceiveQuota::tellUser(const QString &peer, Bound bound)
{
    // Bound::AllSenders marks the shared hour, so only the first peer to reach it gets the
    // warning.
    Hour &hour = bound == Bound::AllSenders ? current(mAll, mClock.steadyMs()) : hourOf(peer);
    if (hour.told)
        return false;
    hour.told = true;
    qCWarning(lcTransfer, "items from %s refused: %s", qUtf8Printable(peer),
              bound == Bound::AllSenders ? "all senders together reached this hour's share"
                                         : "the sender reached his share");
    return true;
}
