/*
 * Turns option texts read from storage into control values leniently: a number comes from the
 * longest numeric prefix, and anything unreadable falls back to a default.
 */
#include "settings/OptionConversions.h"

#include <cmath>

namespace OptionConversions {

// Skips spaces and tabs, then takes a sign, digits and a fractional part, and stops at anything
// else: "  12.5kg" gives 12.5, "1e5" gives 1 and "abc" gives 0.
double NumericValue(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    const auto isDigit = [&text](qsizetype at) {
        return at < text.size() && text.at(at) >= QLatin1Char('0') &&
               text.at(at) <= QLatin1Char('9');
    };
    while (isDigit(i))
        ++i;
    if (i < text.size() && text.at(i) == QLatin1Char('.')) {
        ++i;
        while (isDigit(i))
            ++i;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

std::optional<int> CheckValue(const QString &text)
{
    // Rounded to nearest with ties to even in the default rounding mode: "0.6" gives 1, while
    // "1.5" rounds to 2 and gives no value.
    const double value = std::nearbyint(NumericValue(text));
    if (value == 0.0 || value == 1.0)
        return static_cast<int>(value);
    return std::nullopt;
}

int TickedWhenOne(const QString &text)
{
    // Only the exact text "1" ticks; " 1" or "1.0" do not.
    return text == QLatin1String("1") ? 1 : 0;
}

QString NormalGender(const QString &stored)
{
    const QString upper = stored.toUpper();
    return upper == QLatin1String("FEMALE") ? upper : QStringLiteral("MALE");
}

QString NormalGroup(const QString &stored)
{
    return stored.isEmpty() ? QStringLiteral("Others") : stored.toUpper();
}

int ListPosition(const QString &stored, int listCount)
{
    if (stored.isEmpty() || listCount <= 0)
        return 0;
    const double value = NumericValue(stored);
    // With three entries, "2.4" gives 2, while "2.6" and "-0.3" fall outside 0 to 2 before
    // rounding and give 0.
    if (value > listCount - 1 || value < 0)
        return 0;
    return qBound(0, static_cast<int>(std::nearbyint(value)), listCount - 1);
}

} // namespace OptionConversions
