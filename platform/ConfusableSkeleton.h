#pragma once

#include <QString>

// Two texts that a reader cannot tell apart, such as "Bob" in Latin letters and
// "Bоb" with a Cyrillic о, have the same skeleton (Unicode's confusable
// mapping as ICU keeps it). Texts that merely share a script do not.
namespace ConfusableSkeleton {

// The skeleton of text; text itself when the mapping is not available.
QString of(const QString &text);

} // namespace ConfusableSkeleton
