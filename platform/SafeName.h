#pragma once

#include <QString>

// Names that come from the network or from files name a file or folder inside
// a folder of ours, never anything outside it.
namespace SafeName {

// No separators, no "." or "..", no control characters, at most maxLength characters.
bool isSafe(const QString &name, int maxLength = 255);
// folder/name when the name is safe, else "".
QString childPath(const QString &folder, const QString &name);
// The name without the characters that change how it reads while showing
// nothing themselves: direction controls (which turn "invoice\u202Efdp.exe"
// into what looks like a ".pdf"), line and paragraph separators, and
// invisible format characters such as zero-width spaces and byte-order
// marks. A joiner between two letters stays: some scripts and emoji need it.
QString withoutInvisible(const QString &name);

} // namespace SafeName
