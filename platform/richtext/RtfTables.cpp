#include "platform/richtext/RtfTables.h"

#include "platform/richtext/RtfWriter.h"

#include <algorithm>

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
    qsizetype index = colors.indexOf(color, 1);
    if (index < 0) {
        index = colors.size();
        colors.append(color);
    }
    return int(index);
}

QByteArray RtfTables::fontEntry(const Font &font)
{
    return "{\\f" + QByteArray::number(font.number) + "\\fnil\\fcharset0 " +
           RtfWriter::escapeText(font.name) + ";}";
}

QByteArray RtfTables::colorEntry(const QColor &color)
{
    if (!color.isValid())
        return ";";
    return "\\red" + QByteArray::number(color.red()) + "\\green" +
           QByteArray::number(color.green()) + "\\blue" + QByteArray::number(color.blue()) + ';';
}
