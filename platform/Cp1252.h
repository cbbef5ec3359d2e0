#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Windows-1252, the 8-bit text of the wire and of the data files.
// The five undefined bytes (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 code
// points of the same value both ways, so the record separator 0x81 survives a
// round trip through QString.
namespace Cp1252 {

// The byte for a character, or -1 when the code page has none.
int byteFor(QChar c);

// The character for a byte.
QChar charFor(unsigned char b);

// Characters without a byte become '?'.
QByteArray fromUnicode(QStringView text);
QString toUnicode(QByteArrayView bytes);

} // namespace Cp1252
