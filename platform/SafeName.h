#pragma once

#include <QString>

// Names that come from the network or from files name a file or folder inside
// a folder of ours, never anything outside it.
namespace SafeName {

// No separators, no "." or "..", no control characters, at most maxLength characters.
bool isSafe(const QString &name, int maxLength = 255);
// folder/name when the name is safe, else "".
QString childPath(const QString &folder, const QString &name);
// True for a character that draws nothing of its own, wherever it stands:
// format characters (direction controls, zero-width spaces and joiners, a
// soft hyphen, byte-order marks; not the few that show a sign), line and
// paragraph separators, the letters fonts draw as nothing (Hangul fillers,
// the blank Braille pattern) and the marks that only choose how the letter
// before them looks (variation selectors, the combining grapheme joiner).
// The one judgement of invisible characters: file names and display names
// both go by it.
bool drawsNothing(char32_t c);
// The name without the characters that draw nothing, so that it reads as it
// is (no "invoice\u202Efdp.exe" that looks like a ".pdf", no second
// "report.pdf" with a variation selector in it). A joiner between two
// letters or pictures stays: some scripts and emoji need it.
QString withoutInvisible(const QString &name);

} // namespace SafeName
