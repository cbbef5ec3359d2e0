/*
 * Picks day logs by name: a log is named "LOG@" followed by a date part and a second "@". A period
 * index into Periods turns today into a closed range of dates, and the names are filtered against
 * it in the order given.
 */
#include "chat/HistoryLogs.h"

namespace HistoryLogs {

bool IsLogFile(const QString &fileName)
{
    // The "@" test is needed because section() of a name without "@" returns the whole name, so a
    // bare "log" would otherwise pass.
    return fileName.section(QLatin1Char('@'), 0, 0)
                   .compare(QLatin1String("LOG"), Qt::CaseInsensitive) == 0 &&
           fileName.contains(QLatin1Char('@'));
}

QDate ParseLogDate(const QString &datePart)
{
    if (datePart.size() < 8)
        return QDate();
    bool y = false;
    bool m = false;
    bool d = false;
    const QDate date(datePart.left(4).toInt(&y), datePart.mid(4, 2).toInt(&m),
                     datePart.mid(6, 2).toInt(&d));
    // All three numbers must parse and form a real day: "2024ab01" fails on the month, and month
    // 13 fails isValid.
    return y && m && d && date.isValid() ? date : QDate();
}

QDate LogDate(const QString &fileName)
{
    return ParseLogDate(fileName.section(QLatin1Char('@'), 1, 1));
}

QStringList LogsOfPeriod(const QStringList &names, int period, const QDate &today)
{
    QStringList out;
    if (period < 0 || period >= int(Periods.size()))
        return out;
    const int days = Periods[size_t(period)].days;
    // Today gives first = last = today, and Yesterday gives first = last = today - 1. "Last 7
    // Days" gives today - 7 through today, which is eight days inclusive; All never reads the
    // range.
    const QDate first = period == Today ? today : today.addDays(-days);
    const QDate last = period == Yesterday ? today.addDays(-1) : today;
    for (const QString &name : names) {
        if (!IsLogFile(name))
            continue;
        if (period == All) {
            out << name;
            continue;
        }
        const QDate date = LogDate(name);
        if (!date.isValid())
            continue;
        if (period == Today || period == Yesterday) {
            if (date == first && date == last) {
                out << name;
                // Only the first log of that day is kept; the search stops there.
                break;
            }
            continue;
        }
        if (first <= date && date <= last)
            out << name;
    }
    return out;
}

} // namespace HistoryLogs
