#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

class CodePage;

// 8-bit text in a code page that keeps every character: one that the code
// page cannot carry is written as "&#N;" (N its decimal code point), and a
// typed "&#" as "&#38;#" so that it reads back as typed. Text that fits the
// code page is the same bytes as plain text in it, so files written before
// read as they always did, and a reader that knows nothing of the form shows
// the reference where the character was. Only references the writer makes
// are read back: "&#9;" stays those four characters, since every code page
// has the tab.
namespace CodePageKept {

QByteArray fromUnicode(const CodePage &page, QStringView text);
QString toUnicode(const CodePage &page, QByteArrayView bytes);
// Whether the text reads differently to a reader that does not know the
// form: it holds a character the code page lacks, or a typed "&#".
bool needsReferences(const CodePage &page, QStringView text);

} // namespace CodePageKept
