#include "platform/RecordDate.h"

#include "platform/LocalTime.h"

#include <QRegularExpression>

namespace RecordDate {

namespace {

// The time after a date: hours, minutes, optional seconds, optional AM/PM.
const QString kTime =
    QStringLiteral(R"((?:[T ]\s*(\d{1,2}):(\d{2})(?::(\d{2}))?(?:\s*([AaPp])\.?[Mm]\.?)?)?)");

struct Parts
{
    int year;
    int month;
    int day;
};

std::optional<QTime> timeOf(const QRegularExpressionMatch &m, int first)
{
    if (m.captured(first).isEmpty())
        return QTime(0, 0);
    int hour = m.captured(first).toInt();
    const int minute = m.captured(first + 1).toInt();
    const int second = m.captured(first + 2).isEmpty() ? 0 : m.captured(first + 2).toInt();
    const QString half = m.captured(first + 3).toUpper();
    if (!half.isEmpty()) {
        if (hour < 1 || hour > 12)
            return std::nullopt;
        hour = hour % 12 + (half == QLatin1String("P") ? 12 : 0);
    }
    const QTime time(hour, minute, second);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

std::optional<QDateTime> combine(const Parts &p, const QRegularExpressionMatch &m, int first)
{
    const QDate date(p.year, p.month, p.day);
    const std::optional<QTime> time = timeOf(m, first);
    if (!date.isValid() || !time)
        return std::nullopt;
    return LocalTime::at(date, *time);
}

} // namespace

std::optional<QDateTime> parse(const QString &text)
{
    const QString s = text.simplified();
    const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2}))") + kTime +
                                 QStringLiteral("$"));
    const QRegularExpression slash(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4}))") + kTime +
                                   QStringLiteral("$"));
    const QRegularExpression dotted(QStringLiteral(R"(^(\d{1,2})\.(\d{1,2})\.(\d{4}))") + kTime +
                                    QStringLiteral("$"));
    QRegularExpressionMatch m = iso.match(s);
    if (m.hasMatch())
        return combine({m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()}, m, 4);
    m = slash.match(s);
    if (m.hasMatch()) {
        const int first = m.captured(1).toInt();
        const int second = m.captured(2).toInt();
        const int year = m.captured(3).toInt();
        if (first > 12)
            return combine({year, second, first}, m, 4);
        return combine({year, first, second}, m, 4);
    }
    m = dotted.match(s);
    if (m.hasMatch())
        return combine({m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt()}, m, 4);
    return std::nullopt;
}

} // namespace RecordDate
