#pragma once

#include <QString>

#include <optional>

// How the stored option texts become control values. The store holds every
// value as text, and old or hand-edited stores may hold anything.
namespace OptionConversions {

// The number a text starts with: leading blanks, an optional sign, digits and
// a decimal part. A text that does not start with a number counts as 0.
double NumericValue(const QString &text);

// A check box state from a text that holds a number: 0 or 1, nothing for any
// other number (the box is then left as it is).
std::optional<int> CheckValue(const QString &text);

// 1 when the text is exactly "1", else 0.
int TickedWhenOne(const QString &text);

// "MALE" or "FEMALE"; anything else stored counts as "MALE".
QString NormalGender(const QString &stored);

// The department in upper case; a stored empty text gives "Others".
QString NormalGroup(const QString &stored);

// The position in a list of listCount choices. An empty text, or a number
// above the last position, gives the first one; a negative number or a text
// without a number gives the nearest choice, the first one as well.
int ListPosition(const QString &stored, int listCount);

} // namespace OptionConversions
