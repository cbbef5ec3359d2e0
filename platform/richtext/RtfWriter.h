#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringView>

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
    // Pictures as the writer puts them in RTF, by the QImage::cacheKey() of the image
    // they were made from: a box that writes the same pictures again and again (the
    // emoticons of every message) keeps one and encodes each picture once.
    struct EncodedPictures
    {
        // Past this many the oldest go; a picture is a few kilobytes as a rule.
        static constexpr qsizetype MaxPictures = 64;
        QHash<qint64, QByteArray> byImage;
    };

    static QByteArray write(const QTextDocument &doc);
    // The characters [from, to) of the document.
    static QByteArray write(const QTextDocument &doc, int from, int to,
                            EncodedPictures *pictures = nullptr);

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
