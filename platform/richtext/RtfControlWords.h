#pragma once

#include <QByteArrayView>
#include <QChar>

// What the reader knows of RTF's control words beyond the few it acts on.
namespace RtfControlWords {

// The words the reader acts on. Several words that act alike share one.
enum class Word : unsigned char {
    Other, // any word the reader does not act on by itself
    U,
    Uc,
    Plain,
    F,
    Fs,
    Cf,
    B,
    I,
    Underline, // \ul and its kinds
    UlNone,
    Strike, // \strike, \striked
    Hidden, // \v
    Pard,
    Li,
    ParagraphEnd, // \par, \sect, \page, \row
    Deff,
    FontTable,
    ColorTable,
    Pict,
    Red,
    Green,
    Blue,
    PngBlip,
    JpegBlip,
    OtherBlip, // picture data the reader does not show
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    EmoticonCode, // our own destination
    ShpPict,
};

// The word's meaning to the reader; every control word of a document is looked
// up here, so this costs a few comparisons at most.
Word wordFor(QByteArrayView word);

// Destinations whose text is not part of what a document shows.
bool isSkippedDestination(QByteArrayView word);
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
