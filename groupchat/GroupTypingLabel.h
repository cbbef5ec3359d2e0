#pragma once

#include <QString>

// The text of a group window's typing label: the names of the members who are
// typing, joined by ", ", then "  Typing Message"; empty when nobody types.
namespace GroupTypingLabel {

// The label after name starts (typing) or stops typing. A start adds the name
// at the end even when it is there already; a stop removes every entry of it.
QString Next(const QString &label, const QString &name, bool typing);

} // namespace GroupTypingLabel
