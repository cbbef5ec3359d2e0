/*
 * Builds the font and colour tables of RTF output. fontNumber and colorIndex hand out the number
 * of each font name or colour, adding it when it is new, and the entry functions write each one as
 * its table entry. colorIndex keeps a map from colour to place beside the list, filled in only for
 * the entries added since its last call.
 */
#include "platform/richtext/RtfTables.h"

#include "platform/richtext/RtfWriter.h"

#include <algorithm>
#include <array>
#include <cstring>

int RtfTables::fontNumber(const QString &name)
{
    // A new font takes the number after the highest one below MaxFontNumber, and never less than
    // firstFreeNumber. A name already listed keeps its number.
    int next = firstFreeNumber;
    for (const Font &f : std::as_const(fonts)) {
        if (f.name == name)
            return f.number;
        if (f.number < MaxFontNumber)
            next = std::max(next, f.number + 1);
    }
    fonts.append({next, name});
    return next;
}

int RtfTables::colorIndex(QRgb color)
{
    // Place 0 is the automatic colour to a reader, whatever the table holds there.
    if (colors.isEmpty())
        colors.append(QColor());
    // A list shorter than what the map has seen makes the map stale, so the map is built again
    // from place 0.
    if (mColorsPlaced > colors.size()) {
        mColorPlaces.clear();
        mColorsPlaced = 0;
    }
    for (; mColorsPlaced < colors.size(); ++mColorsPlaced) {
        const QColor &c = colors.at(mColorsPlaced);
        // The first of equal entries is the one given out.
        if (mColorsPlaced > 0 && c.isValid() && !mColorPlaces.contains(c.rgb()))
            mColorPlaces.insert(c.rgb(), int(mColorsPlaced));
    }
    // Colours are matched as opaque: 0x00123456 and 0x80123456 both look up 0xFF123456.
    const QRgb rgb = color | 0xFF000000; // opaque, as QColor::rgb() gives it
    if (const auto it = mColorPlaces.constFind(rgb); it != mColorPlaces.cend())
        return *it;
    colors.append(QColor::fromRgb(rgb));
    mColorPlaces.insert(rgb, int(mColorsPlaced));
    return int(mColorsPlaced++);
}

QByteArray RtfTables::fontEntry(const Font &font)
{
    return "{\\f" + QByteArray::number(font.number) + "\\fnil\\fcharset0 " +
           RtfWriter::escapeText(font.name) + ";}";
}

QByteArray RtfTables::colorEntry(const QColor &color)
{
    QByteArray entry;
    appendColorEntry(entry, color);
    return entry;
}

void RtfTables::appendColorEntry(QByteArray &out, const QColor &color)
{
    // An invalid colour writes just ";", which is the automatic colour's entry.
    if (!color.isValid()) {
        out.append(';');
        return;
    }
    // Each value 0..255 in decimal, its length first: a table of hundreds of
    // colours is written for every message that uses them.
    static constexpr auto decimal = [] {
        // Each row holds the digit count, then up to three digits: 7 gives {1,'7'} and 255 gives
        // {3,'2','5','5'}.
        std::array<std::array<char, 4>, 256> t{};
        for (int v = 0; v < 256; ++v) {
            int n = 0;
            if (v >= 100)
                t[v][1 + n++] = char('0' + v / 100);
            if (v >= 10)
                t[v][1 + n++] = char('0' + v / 10 % 10);
            t[v][1 + n++] = char('0' + v % 10);
            t[v][0] = char(n);
        }
        return t;
    }();
    char entry[32];
    qsizetype at = 0;
    const auto part = [&](QByteArrayView word, int value) {
        std::memcpy(entry + at, word.data(), size_t(word.size()));
        at += word.size();
        const std::array<char, 4> &digits = decimal[size_t(value & 0xFF)];
        // Three bytes are always copied but only the digits are counted, so the next word or the
        // final ';' writes over the rest. The longest entry, 25 bytes, fits in the 32.
        std::memcpy(entry + at, digits.data() + 1, 3);
        at += digits[0];
    };
    part("\\red", color.red());
    part("\\green", color.green());
    part("\\blue", color.blue());
    entry[at++] = ';';
    out.append(entry, at);
}
