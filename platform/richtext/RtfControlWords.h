#pragma once

#include <QByteArrayView>
#include <QChar>

// What the reader knows of RTF's control words beyond the few it acts on.
namespace RtfControlWords {

// Destinations whose text is not part of what a document shows.
bool isSkippedDestination(QByteArrayView word);
// The underline words, all shown as a single underline.
bool isUnderlineWord(QByteArrayView word);
// The character a word stands for (\tab, \line, \emdash, ...), or a null QChar.
QChar characterFor(QByteArrayView word);
// Whether a character may go into the document as text. Control characters and
// the characters that would change the document's structure behind the reader's
// back (paragraph separators, object characters) may not.
bool isShownChar(QChar c);
// Whether a character may be part of a name: a font's, or an emoticon code. Names
// are single-line text.
bool isNameChar(QChar c);

} // namespace RtfControlWords
