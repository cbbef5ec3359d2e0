#pragma once

#include <QString>

// Names that come from the network or from files name a file or folder inside
// a folder of ours, never anything outside it.
namespace SafeName {

// No separators, no "." or "..", no control characters, at most maxLength characters.
bool isSafe(const QString &name, int maxLength = 255);
// folder/name when the name is safe, else "".
QString childPath(const QString &folder, const QString &name);

} // namespace SafeName
