#include "platform/Cp1252.h"

#include <array>

namespace {

// 0x80..0x9F; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

namespace Cp1252 {

QChar charFor(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F)
        return QChar(kHighControls[b - 0x80]);
    return QChar(b);
}

int byteFor(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == u)
            return int(0x80 + i);
    }
    return -1;
}

QByteArray fromUnicode(QStringView text)
{
    // Written in place: texts of megabytes pass through here.
    QByteArray out(text.size(), Qt::Uninitialized);
    char *to = out.data();
    for (QChar c : text) {
        const int b = byteFor(c);
        *to++ = b < 0 ? '?' : char(b);
    }
    return out;
}

QString toUnicode(QByteArrayView bytes)
{
    QString out(bytes.size(), Qt::Uninitialized);
    QChar *to = out.data();
    for (char b : bytes)
        *to++ = charFor(static_cast<unsigned char>(b));
    return out;
}

} // namespace Cp1252
