#pragma once

#include <QtGlobal>

#include <algorithm>
#include <cmath>

// Durations and reminder leads of items arrive as numbers of minutes in text
// that anybody may have written. Any real one fits in a century; a larger,
// negative beyond that, or not-a-number value would overflow the arithmetic
// of seconds and dates, so it is held to that range (NaN counts as 0).
namespace PimMinutes {

inline constexpr double kMaxMinutes = 100.0 * 366 * 24 * 60;

inline double Bounded(double minutes)
{
    if (std::isnan(minutes))
        return 0;
    return std::clamp(minutes, -kMaxMinutes, kMaxMinutes);
}

// The minutes in whole seconds, rounded.
inline qint64 ToSeconds(double minutes)
{
    return qint64(std::llround(Bounded(minutes) * 60));
}

} // namespace PimMinutes
