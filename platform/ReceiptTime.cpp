#include "platform/ReceiptTime.h"

#include "platform/CodePage.h"

#include <QRegularExpression>

namespace {

bool travels(const QString &text, const CodePage &page)
{
    return page.unencodable(text).isEmpty();
}

// Where day and month are both numbers and the year does not come first,
// 05/12 reads as either date.
bool confusable(const QDate &date, const QLocale &locale)
{
    const QString format = locale.dateFormat(QLocale::ShortFormat).trimmed();
    return !format.startsWith(QLatin1Char('y')) && date.day() <= 12 && date.day() != date.month();
}

QString dateText(const QDate &date, const QLocale &locale)
{
    if (!confusable(date, locale))
        return locale.toString(date, QLocale::ShortFormat);
    // The long form names the month; the weekday and what joins it go.
    QString format = locale.dateFormat(QLocale::LongFormat);
    static const QRegularExpression weekday(QStringLiteral("d{4}[,\\x{060C}]?\\s*"));
    format.remove(weekday);
    return locale.toString(date, format.trimmed());
}

} // namespace

namespace ReceiptTime {

QString TimeOfDay(const QTime &time, const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::LongFormat);
    // The long format names the time zone; a chat line has no use for it.
    static const QRegularExpression zone(QStringLiteral("\\s*t+\\s*"));
    format.remove(zone);
    if (!format.contains(QLatin1String("ss")))
        format = locale.timeFormat(QLocale::ShortFormat);
    return locale.toString(time, format.trimmed());
}

QString Time(const QTime &time, const QLocale &locale, const CodePage &page)
{
    const QString regional = TimeOfDay(time, locale);
    return travels(regional, page) ? regional : time.toString(QStringLiteral("HH:mm:ss"));
}

QString DateTime(const QDateTime &when, const QLocale &locale, const CodePage &page)
{
    QString date = dateText(when.date(), locale);
    if (!travels(date, page))
        date = when.date().toString(Qt::ISODate);
    return date + QLatin1Char(' ') + Time(when.time(), locale, page);
}

} // namespace ReceiptTime
