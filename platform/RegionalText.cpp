#include "platform/RegionalText.h"

#include "platform/LocalTime.h"
#include "platform/RecordDate.h"
#include "platform/RegionalDate.h"

#include <QLocale>

#include <cmath>

namespace RegionalText {

std::optional<QDateTime> toDateTime(const QString &text, const QLocale &locale)
{
    const QString s = text.trimmed();
    if (s.isEmpty() || s.size() > 64)
        return std::nullopt;
    // The receiver's own order of day, month and year comes first: a date
    // typed for him means what he reads it as.
    if (const std::optional<QDateTime> numeric = RegionalDate::parse(s, locale))
        return numeric;
    // Then the locale's own forms, which may name the month; a numeric text
    // never gets here with a two-digit year these would put in the 1900s.
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        // A time the clock skips is read as one past the skip.
        const QDateTime dt = LocalTime::kept(locale.toDateTime(s, format));
        if (dt.isValid())
            return dt;
        const QDate date = locale.toDate(s, format);
        if (date.isValid())
            return date.startOfDay();
    }
    // Last the fixed forms our writers use, and the ones a locale without a
    // numeric date form (the C locale) relies on.
    if (const std::optional<QDateTime> fixed = RecordDate::parse(s))
        return fixed;
    const QDateTime dt = LocalTime::kept(QDateTime::fromString(s, Qt::ISODate));
    if (dt.isValid())
        return dt;
    const QDate date = QDate::fromString(s, Qt::ISODate);
    if (date.isValid())
        return date.startOfDay();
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
