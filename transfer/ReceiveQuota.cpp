#include "transfer/ReceiveQuota.h"

#include "platform/Clock.h"
#include "transfer/TransferLog.h"

namespace {

constexpr qint64 kHourSeconds = 60 * 60;
// Beyond this many senders the hours that are over are forgotten.
constexpr qsizetype kForgetBeyond = 1000;

bool hourIsOver(const QDateTime &start, const QDateTime &now)
{
    return !start.isValid() || start.secsTo(now) >= kHourSeconds || start.secsTo(now) < 0;
}

} // namespace

ReceiveQuota::ReceiveQuota(const Clock &clock)
    : ReceiveQuota(clock, Limits())
{}

ReceiveQuota::ReceiveQuota(const Clock &clock, Limits limits)
    : mClock(clock)
    , mLimits(limits)
{}

ReceiveQuota::Hour &ReceiveQuota::current(Hour &hour, const QDateTime &now)
{
    if (hourIsOver(hour.start, now))
        hour = Hour{now};
    return hour;
}

ReceiveQuota::Hour &ReceiveQuota::hourOf(const QString &peer)
{
    const QDateTime now = mClock.now();
    if (mHours.size() > kForgetBeyond)
        mHours.removeIf([&](const auto &entry) { return hourIsOver(entry.value().start, now); });
    return current(mHours[peer], now);
}

ReceiveQuota::Bound ReceiveQuota::check(const QString &peer, const Usage &connection, qint64 files,
                                        qint64 bytes)
{
    const Hour &hour = hourOf(peer);
    if (connection.files + files > mLimits.filesPerConnection ||
        connection.bytes + bytes > mLimits.bytesPerConnection ||
        hour.files + files > mLimits.filesPerHour || hour.bytes + bytes > mLimits.bytesPerHour)
        return Bound::Sender;
    const Hour &all = current(mAll, mClock.now());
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
    Hour &hour = bound == Bound::AllSenders ? current(mAll, mClock.now()) : hourOf(peer);
    if (hour.told)
        return false;
    hour.told = true;
    qCWarning(lcTransfer, "items from %s refused: %s", qUtf8Printable(peer),
              bound == Bound::AllSenders ? "all senders together reached this hour's share"
                                         : "the sender reached his share");
    return true;
}
