#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <QTextCharFormat>

class QTextDocument;
struct RtfTables;

// Writes a QTextDocument, or a range of it, as RTF: a font and a colour table of
// what the range uses; per paragraph \pard and its left indent in twips; per run the
// font, size, colour, bold, italic, underline and strike-through; pictures as PNG
// with their emoticon code in a destination of our own.
//
// The output is 7-bit text, so no byte of a message piece can collide with the
// wire's separator. Every paragraph ends with \par; the reader does not turn the
// last one into an empty paragraph, so writing and reading give back the same blocks.
class RtfWriter
{
public:
    // What a character format shows in RTF, apart from the numbers the tables of
    // one write give its font and colour.
    struct FormatShown
    {
        QString font;
        int halfPoints = 24;
        QRgb color = 0;
        bool colored = false; // not colored: the automatic colour
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
    };

    // What a box's writes keep for the next one. The pictures as the writer puts
    // them in RTF, by the resource name where that names the pixels, else by
    // the QImage::cacheKey() of the image they were made from: a box writes the
    // same emoticons in every message, each drawn afresh for it, and encodes
    // each once. And
    // what each format of the box's document shows, by its index in the
    // document's table of formats: a box keeps that table through a clear, so the
    // messages it writes one after the other find their formats there.
    struct Memory
    {
        // Past this many they all go, and the writes after it encode their
        // pictures afresh; a picture is a few kilobytes as a rule.
        static constexpr qsizetype MaxPictures = 64;
        // Formats past this index are read afresh at every write.
        static constexpr int MaxFormats = 4096;
        QHash<QString, QByteArray> pictures;
        struct Format
        {
            bool read = false;
            QTextCharFormat format; // as the table held it when it was read
            FormatShown shown;
        };
        QList<Format> formats;
        // The document's default font the formats were read with.
        QFont defaultFont;
    };

    static QByteArray write(const QTextDocument &doc);
    // The characters [from, to) of the document.
    static QByteArray write(const QTextDocument &doc, int from, int to, Memory *memory = nullptr);

    // The paragraphs of the whole document with no header and no closing brace, its
    // fonts and colours numbered as in tables, which gains what it lacks. The first
    // run states its whole format, so the paragraphs may follow any other text.
    static QByteArray writeBody(const QTextDocument &doc, RtfTables &tables);
    // The opening of a document with these tables, up to where its paragraphs go,
    // with room for that many bytes more.
    static QByteArray header(const RtfTables &tables, qsizetype room = 0);
    // Text as it stands in RTF, escapes and all.
    static QByteArray escapeText(QStringView text);
};
