#pragma once

#include <QString>

namespace DataFile {

// Rewrites a whole data file as Windows-1252 text. False when it could not be
// written; the old file then stays as it was.
bool WriteText(const QString &path, const QString &text);

} // namespace DataFile
