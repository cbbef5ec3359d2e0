/*
 * Converts between Windows-1252 bytes and UTF-16 using one 32-entry table for 0x80-0x9F; every
 * other byte equals its code point. The bulk converters work in blocks of kBlock and take the
 * per-character path only for blocks that hold a non-ASCII unit. Every input unit yields exactly
 * one output unit.
 */
#include "platform/Cp1252.h"

#include <array>

namespace {

// 0x80..0x9F; the undefined bytes keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Texts go through in blocks of this many characters: a block of 7-bit text
// (all of an RTF document) is copied with no look-up per character.
constexpr qsizetype kBlock = 64;

} // namespace

namespace Cp1252 {

QChar charFor(unsigned char b)
{
    // Only this range differs from Latin-1: 0x80 gives U+20AC, while 0x81 gives U+0081.
    if (b >= 0x80 && b <= 0x9F)
        return QChar(kHighControls[b - 0x80]);
    return QChar(b);
}

int byteFor(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return u;
    // A linear search of the 32 entries: "€" (U+20AC) is found at index 0 and gives 0x80, and the
    // C1 values kept in the table find their own byte.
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
    const char16_t *from = text.utf16();
    char *to = out.data();
    for (qsizetype at = 0; at < text.size(); at += kBlock) {
        // The last block may be short: 100 characters go as a block of 64, then 36.
        const qsizetype n = qMin(kBlock, text.size() - at);
        // ORing every unit of the block shows in one test whether any unit is 0x80 or above.
        char16_t all = 0;
        for (qsizetype i = 0; i < n; ++i)
            all |= from[at + i];
        if (all < 0x80) {
            for (qsizetype i = 0; i < n; ++i)
                to[at + i] = char(from[at + i]);
            continue;
        }
        for (qsizetype i = 0; i < n; ++i) {
            const int b = byteFor(QChar(from[at + i]));
            to[at + i] = b < 0 ? '?' : char(b);
        }
    }
    return out;
}

QString toUnicode(QByteArrayView bytes)
{
    // Every byte gives one character, so the string is sized to the byte count and filled in
    // place.
    QString out(bytes.size(), Qt::Uninitialized);
    const char *from = bytes.data();
    char16_t *to = reinterpret_cast<char16_t *>(out.data());
    for (qsizetype at = 0; at < bytes.size(); at += kBlock) {
        const qsizetype n = qMin(kBlock, bytes.size() - at);
        unsigned char all = 0;
        for (qsizetype i = 0; i < n; ++i)
            all |= static_cast<unsigned char>(from[at + i]);
        if (all < 0x80) {
            for (qsizetype i = 0; i < n; ++i)
                to[at + i] = char16_t(static_cast<unsigned char>(from[at + i]));
            continue;
        }
        for (qsizetype i = 0; i < n; ++i)
            to[at + i] = charFor(static_cast<unsigned char>(from[at + i])).unicode();
    }
    return out;
}

} // namespace Cp1252
