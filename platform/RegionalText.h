#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <optional>

// Turns the texts the add-in writes into dates, Booleans and numbers, the way
// the receiving computer reads them. Dates: the locale's order of day, month
// and year first (RegionalDate), then its named forms, then the fixed forms
// (RecordDate), which also cover the ISO 8601 ones every writer of ours uses.
namespace RegionalText {

// A day alone as a QDate (a day stays a day, also one the clock never shows),
// a date and time as its moment (LocalTime::at); nothing when the text is no
// date, or is a date followed by something that is no time.
std::optional<QVariant> toDateValue(const QString &text, const QLocale &locale = QLocale::system());
std::optional<bool> toBoolean(const QString &text);
std::optional<double> toNumber(const QString &text);

// The forms our writers use, which toDateValue and toBoolean read back.
QString fromDateTime(const QDateTime &value);
QString fromBoolean(bool value);
QString fromNumber(double value);
// A text, number, Boolean, date or date and time in the forms above.
QString fromValue(const QVariant &value);

} // namespace RegionalText
