#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

// A date written with numbers, read the way the computer's regional settings
// order them: "03/04/2025 09:30" is 3 April in a day-first locale, 4 March in
// a month-first one. Any of "/", "." and "-" separates the numbers; a year of
// two digits falls in 1930-2029; a four-digit first number is always the
// year, then the month and the day. A time may follow, with or without
// seconds, in 24 hours or with the English or the locale's AM/PM marker,
// dotted or not ("μ.μ.", "μμ"). A time in the hour the clocks skip moves on
// by the skip.
// Nothing when the locale has no numeric date form (the C locale) or the
// text does not read as a real date in its order.
namespace RegionalDate {

std::optional<QDateTime> parse(const QString &text, const QLocale &locale);

} // namespace RegionalDate
