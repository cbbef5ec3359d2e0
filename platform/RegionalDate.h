#pragma once

#include "platform/LocalTime.h"

#include <QLocale>
#include <QString>

#include <optional>

// A date written with numbers, read the way the computer's regional settings
// order them: "03/04/2025 09:30" is 3 April in a day-first locale, 4 March in
// a month-first one. Any of "/", "." and "-" separates the numbers; a year of
// two digits falls in 1930-2029; a four-digit first number is always the
// year, then the month and the day. A time of day may follow in any form
// LocalTimeText reads ("9:30 PM", "14h05", "kl. 14.05", "오후 2:05").
// Nothing when the locale has no numeric date form (the C locale) or the
// text does not read as a real date in its order, or what follows the date
// is no time: a time that cannot be read never leaves the day alone.
namespace RegionalDate {

std::optional<LocalTime::Reading> parse(const QString &text, const QLocale &locale);

} // namespace RegionalDate
