#include "transfer/ReceiveQuota.h"

#include "platform/Clock.h"

namespace {

constexpr qint64 kHourSeconds = 60 * 60;
// Beyond this many senders the hours that are over are forgotten.
constexpr qsizetype kForgetBeyond = 1000;

} // namespace

ReceiveQuota::ReceiveQuota(const Clock &clock)
    : ReceiveQuota(clock, Limits())
{}

ReceiveQuota::ReceiveQuota(const Clock &clock, Limits limits)
    : mClock(clock)
    , mLimits(limits)
{}

ReceiveQuota::Hour &ReceiveQuota::hourOf(const QString &peer)
{
    const QDateTime now = mClock.now();
    const auto over = [&](const Hour &h) {
        return !h.start.isValid() || h.start.secsTo(now) >= kHourSeconds || h.start.secsTo(now) < 0;
    };
    if (mHours.size() > kForgetBeyond)
        mHours.removeIf([&](const auto &entry) { return over(entry.value()); });
    Hour &hour = mHours[peer];
    if (over(hour))
        hour = Hour{now};
    return hour;
}

bool ReceiveQuota::allows(const QString &peer, const Usage &connection, qint64 files, qint64 bytes)
{
    const Hour &hour = hourOf(peer);
    return connection.files + files <= mLimits.filesPerConnection &&
           connection.bytes + bytes <= mLimits.bytesPerConnection &&
           hour.files + files <= mLimits.filesPerHour && hour.bytes + bytes <= mLimits.bytesPerHour;
}

bool ReceiveQuota::take(const QString &peer, Usage &connection, qint64 files, qint64 bytes)
{
    if (!allows(peer, connection, files, bytes))
        return false;
    Hour &hour = hourOf(peer);
    hour.files += files;
    hour.bytes += bytes;
    connection.files += files;
    connection.bytes += bytes;
    return true;
}

bool ReceiveQuota::tellUser(const QString &peer)
{
    Hour &hour = hourOf(peer);
    return !std::exchange(hour.told, true);
}
