#include "platform/RegionalDate.h"

#include "platform/LocalTimeCursor.h"
#include "platform/LocalTimeText.h"

#include <QStringList>

namespace RegionalDate {

namespace {

// The order of day, month and year in the locale's short date form, as
// "dMy", "Mdy" or "yMd"; empty when the form does not give all three as
// numbers (a month by name, as the C locale has it).
QString fieldOrder(const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat);
    QString order;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        i += run;
        if (quoted)
            continue;
        if (c == QLatin1Char('M') && run > 2)
            return QString(); // a month name
        // A weekday ("ddd") is no number of the date.
        if ((c == QLatin1Char('d') && run <= 2) || c == QLatin1Char('M') || c == QLatin1Char('y')) {
            if (!order.contains(c))
                order.append(c);
        }
    }
    return order.size() == 3 ? order : QString();
}

int fullYear(const QString &digits)
{
    const int year = digits.toInt();
    if (digits.size() == 4)
        return year;
    if (digits.size() != 2)
        return -1;
    return year < 30 ? 2000 + year : 1900 + year;
}

bool dateSeparator(LocalTimeCursor &c)
{
    const qsizetype from = c.at;
    c.blanks();
    if (c.take(QLatin1Char('/')) || c.take(QLatin1Char('.')) || c.take(QLatin1Char('-')))
        c.blanks();
    return c.at > from;
}

std::optional<QDate> dateOf(const QStringList &numbers, const QString &order)
{
    // A four-digit first number is a year in every locale.
    const QString used = numbers[0].size() == 4 ? QStringLiteral("yMd") : order;
    int day = -1;
    int month = -1;
    int year = -1;
    for (int i = 0; i < 3; ++i) {
        if (used[i] == QLatin1Char('d'))
            day = numbers[i].size() <= 2 ? numbers[i].toInt() : -1;
        else if (used[i] == QLatin1Char('M'))
            month = numbers[i].size() <= 2 ? numbers[i].toInt() : -1;
        else
            year = fullYear(numbers[i]);
    }
    const QDate date(year, month, day);
    if (year < 1 || !date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

std::optional<LocalTime::Reading> parse(const QString &text, const QLocale &locale)
{
    const QString order = fieldOrder(locale);
    if (order.isEmpty())
        return std::nullopt;
    const QString s = text.simplified();
    LocalTimeCursor c{s};
    QStringList numbers;
    for (int i = 0; i < 3; ++i) {
        if (i > 0 && !dateSeparator(c))
            return std::nullopt;
        numbers.append(c.number(4));
        if (numbers.last().isEmpty())
            return std::nullopt;
    }
    c.take(QLatin1Char('.'));
    const std::optional<QDate> date = dateOf(numbers, order);
    if (!date)
        return std::nullopt;
    if (c.done())
        return LocalTime::Reading{*date, QTime()};
    const qsizetype beforeTime = c.at;
    c.take(QLatin1Char(','));
    c.blanks();
    if (c.at == beforeTime && !c.take(QLatin1Char('T')))
        return std::nullopt;
    const std::optional<QTime> time = LocalTimeText::read(QStringView(s).sliced(c.at), locale);
    if (!time)
        return std::nullopt;
    return LocalTime::Reading{*date, *time};
}

} // namespace RegionalDate
