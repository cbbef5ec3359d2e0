#pragma once

#include <QString>
#include <QStringView>

class QTextDocument;

// A document as text the way a user copies it: pictures become their emoticon codes
// (a picture without a code is left out) and paragraphs end with the given break.
namespace RichTextPlainText {

// The characters [from, to) of the document.
QString text(const QTextDocument &doc, int from, int to, QStringView paragraphBreak);

} // namespace RichTextPlainText
