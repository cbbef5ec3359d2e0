#include "platform/LocalTime.h"

namespace LocalTime {

namespace {

// The local clock's reading of a moment.
bool reads(const QDateTime &moment, QDate date, QTime time)
{
    const QDateTime local = moment.toLocalTime();
    return local.date() == date && local.time() == time;
}

} // namespace

QDateTime at(QDate date, QTime time)
{
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    // The written time at the offsets of the day before and the day after:
    // every moment the clock shows it at is one of the two, so the choice
    // where it shows it twice is ours, not the library's.
    const QDateTime written(date, time, Qt::UTC);
    const int before = written.addDays(-1).toLocalTime().offsetFromUtc();
    const int after = written.addDays(1).toLocalTime().offsetFromUtc();
    const QDateTime late = written.addSecs(-qMin(before, after));
    if (reads(late, date, time))
        return late.toLocalTime();
    const QDateTime early = written.addSecs(-qMax(before, after));
    if (reads(early, date, time))
        return early.toLocalTime();
    // Skipped: the clock read on as it stood before the change, which then
    // shows past the skip.
    return written.addSecs(-before).toLocalTime();
}

QDateTime at(const Reading &reading)
{
    return at(reading.date, reading.time.isValid() ? reading.time : QTime(0, 0));
}

QVariant valueOf(const Reading &reading)
{
    if (!reading.isValid())
        return QVariant();
    if (reading.isDay())
        return QVariant(reading.date);
    return QVariant(at(reading));
}

QDateTime kept(const QDateTime &value)
{
    if (value.isValid() || value.timeSpec() != Qt::LocalTime)
        return value;
    return at(value.date(), value.time());
}

bool isStartOfDay(const QDateTime &value)
{
    if (!value.isValid())
        return false;
    if (value.timeSpec() != Qt::LocalTime)
        return value.time() == QTime(0, 0);
    return value == value.date().startOfDay();
}

QDateTime minuteOf(const QDateTime &value)
{
    const QTime t = value.time();
    // Taken off the moment, not made again from its date and time, which
    // would put the second pass of a repeated hour on its first.
    return value.addMSecs(-(t.second() * 1000 + t.msec()));
}

QDateTime secondOf(const QDateTime &value)
{
    return value.addMSecs(-value.time().msec());
}

} // namespace LocalTime
