#include "platform/richtext/RtfTables.h"

#include "platform/richtext/RtfWriter.h"

#include <algorithm>
#include <charconv>

int RtfTables::fontNumber(const QString &name)
{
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

int RtfTables::colorIndex(const QColor &color)
{
    // Place 0 is the automatic colour to a reader, whatever the table holds there.
    if (colors.isEmpty())
        colors.append(QColor());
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
    const QRgb rgb = color.rgb();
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
    if (!color.isValid()) {
        out.append(';');
        return;
    }
    char entry[40];
    char *at = entry;
    const auto part = [&](const char *word, int value) {
        while (*word)
            *at++ = *word++;
        at = std::to_chars(at, entry + sizeof entry, value).ptr;
    };
    part("\\red", color.red());
    part("\\green", color.green());
    part("\\blue", color.blue());
    *at++ = ';';
    out.append(entry, at - entry);
}
