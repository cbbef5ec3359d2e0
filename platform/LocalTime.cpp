#include "platform/LocalTime.h"

namespace LocalTime {

QDateTime at(QDate date, QTime time)
{
    const QDateTime local(date, time);
    if (local.isValid() || !date.isValid() || !time.isValid())
        return local;
    // The clock read on as it stood before the change: the written time at
    // the offset of the day before, which then shows past the skip.
    const QDateTime written(date, time, Qt::UTC);
    const int before = written.addDays(-1).toLocalTime().offsetFromUtc();
    return written.addSecs(-before).toLocalTime();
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

} // namespace LocalTime
