#pragma once

#include <QString>

// The desktop's autostart entry: a program listed here starts with the session.
namespace Autostart {

// Writes (or replaces) <folder>/velmora.desktop running commandLine; false on failure.
bool write(const QString &folder, const QString &commandLine);
// Removes the entry; a missing entry is not an error.
bool remove(const QString &folder);
QString entryPath(const QString &folder);

} // namespace Autostart
