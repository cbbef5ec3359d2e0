#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QString>

// The font and colour tables of an RTF document as a reader resolves them: a font
// by its number, a colour by its place in the table, where an entry without a
// colour (an invalid QColor) is the automatic one.
//
// Several pieces written against one RtfTables share its numbering, so a piece can
// be added to a document that already holds these tables.
struct RtfTables
{
    struct Font
    {
        int number = 0;
        QString name;
    };

    // Numbers from here up cannot meet the numbers we give.
    static constexpr int MaxFontNumber = 1 << 20;

    QList<Font> fonts;
    // New fonts take numbers from here up: a document's default font number that its
    // table lacks must stay unresolved, or its plain text would change font.
    int firstFreeNumber = 0;
    QList<QColor> colors{QColor()}; // entry 0: the automatic colour

    // The number of the font with this name, added when missing.
    int fontNumber(const QString &name);
    // The index of this colour, taken as opaque, added when missing.
    int colorIndex(QRgb rgb);

    // One entry as it stands inside {\fonttbl ...} or {\colortbl ...}.
    static QByteArray fontEntry(const Font &font);
    static QByteArray colorEntry(const QColor &color);
    static void appendColorEntry(QByteArray &out, const QColor &color);

private:
    // colors by value, so that a table of hundreds of colours is not walked for
    // every run; it follows the entries added since it was last brought up to date.
    QHash<QRgb, int> mColorPlaces;
    qsizetype mColorsPlaced = 0;
};
