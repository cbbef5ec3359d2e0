#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

// A document as text the way a user copies it: pictures become their emoticon codes
// (a picture without a code is left out) and paragraphs end with the given break.
namespace RichTextPlainText {

// The characters [from, to) of the document.
QString text(const QTextDocument &doc, int from, int to, QStringView paragraphBreak);

// The paragraphs from the one at from to the one before to, as a rich-text box
// counts its positions: each paragraph followed by CR LF (the last one of the
// document by nothing), a line break inside one as "\v", a picture as one
// character. from and to are starts of paragraphs, or the document's end.
QString boxText(const QTextDocument &doc, int from, int to);

} // namespace RichTextPlainText
