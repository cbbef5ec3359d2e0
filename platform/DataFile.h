#pragma once

#include <QString>

namespace DataFile {

// Rewrites a whole data file as Windows-1252 text that keeps every character
// (Cp1252Kept): a name in another script is kept, not turned into "?", and
// a file with none reads as it always did. False when it could not be
// written; the old file then stays as it was, and error (when given) says why.
bool WriteText(const QString &path, const QString &text, QString *error = nullptr);

} // namespace DataFile
