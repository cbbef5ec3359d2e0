#pragma once

#include <QString>

#include <optional>

// Where a write to a path lands. A file the user replaced by a symbolic link
// (settings kept with his other dotfiles, a log on another disk) is written
// through the link, at its target, so that the link stays what it is.
namespace LinkTarget {

// The path with the links of its last part followed; the path itself when it
// is no link (or does not exist yet). Empty, with why in error, when a link
// leads nowhere or round in a circle: a write there would create a file the
// user never named.
std::optional<QString> Follow(const QString &path, QString *error = nullptr);

} // namespace LinkTarget
