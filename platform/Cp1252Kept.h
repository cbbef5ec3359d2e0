#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252 text that keeps every character: one that the code page
// cannot carry is written as "&#N;" (N its decimal code point), and a typed
// "&#" as "&#38;#" so that it reads back as typed. A file of text that fits
// the code page is the same bytes as plain Windows-1252, so files written
// before read as they always did, and a reader that knows nothing of the form
// shows the reference where the character was.
namespace Cp1252Kept {

QByteArray fromUnicode(QStringView text);
QString toUnicode(QByteArrayView bytes);

} // namespace Cp1252Kept
