#include "platform/RegionalText.h"

#include "platform/LocalTime.h"
#include "platform/RecordDate.h"
#include "platform/RegionalDate.h"

#include <QLocale>

#include <cmath>

namespace RegionalText {

std::optional<QVariant> toDateValue(const QString &text, const QLocale &locale)
{
    const QString s = text.trimmed();
    if (s.isEmpty() || s.size() > 64)
        return std::nullopt;
    // The receiver's own order of day, month and year comes first: a date
    // typed for him means what he reads it as.
    if (const std::optional<LocalTime::Reading> numeric = RegionalDate::parse(s, locale))
        return LocalTime::valueOf(*numeric);
    // Then the locale's own forms, which may name the month; a numeric text
    // never gets here with a two-digit year these would put in the 1900s.
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        // Qt holds a time the clock skips as invalid, but keeps what it read.
        const QDateTime dt = locale.toDateTime(s, format);
        if (dt.date().isValid() && dt.time().isValid())
            return LocalTime::valueOf({dt.date(), dt.time()});
        const QDate date = locale.toDate(s, format);
        if (date.isValid())
            return QVariant(date);
    }
    // Last the fixed forms our writers use, and the ones a locale without a
    // numeric date form (the C locale) relies on.
    if (const std::optional<LocalTime::Reading> fixed = RecordDate::parse(s))
        return LocalTime::valueOf(*fixed);
    // ISO 8601 with what the fixed forms leave out: fractions of a second, an
    // offset (a moment, not a reading of the local clock).
    const QDateTime dt = QDateTime::fromString(s, Qt::ISODate);
    if (dt.timeSpec() != Qt::LocalTime && dt.isValid())
        return QVariant(dt);
    if (dt.date().isValid() && dt.time().isValid())
        return LocalTime::valueOf({dt.date(), dt.time()});
    // Qt reads the first ten characters as a date whatever follows: only a
    // date alone is a day.
    const QDate date = QDate::fromString(s, Qt::ISODate);
    if (s.size() == 10 && date.isValid())
        return QVariant(date);
    return std::nullopt;
}

std::optional<bool> toBoolean(const QString &text)
{
    const QString s = text.trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    if (const std::optional<double> n = toNumber(s))
        return *n != 0;
    return std::nullopt;
}

std::optional<double> toNumber(const QString &text)
{
    const QString s = text.trimmed();
    bool ok = false;
    double value = QLocale::system().toDouble(s, &ok);
    if (!ok)
        value = QLocale::c().toDouble(s, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString fromDateTime(const QDateTime &value)
{
    return value.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
}

QString fromBoolean(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString fromNumber(double value)
{
    return QString::number(value, 'g', 15);
}

QString fromValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return fromBoolean(value.toBool());
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        return fromNumber(value.toDouble());
    case QMetaType::QDateTime:
        return fromDateTime(value.toDateTime());
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    default:
        return value.toString();
    }
}

} // namespace RegionalText
