#include "platform/richtext/RtfWriter.h"

#include "platform/Cp1252.h"
#include "platform/richtext/AsciiCopy.h"
#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfControlWords.h"
#include "platform/richtext/RtfTables.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <array>
#include <charconv>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr int HexLineLength = 128;

struct RunFormat
{
    int font = -1;
    int halfPoints = -1;
    int color = -1;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool picture = false;
};

// Output with RTF's one rule of spacing: a control word that is followed by a
// letter, digit or space needs a delimiting space.
class RtfOut
{
public:
    bool needDelimiter = false;

    void reserve(qsizetype n);
    // Control words are literals: their length is known where they are written.
    template<std::size_t N> void word(const char (&w)[N])
    {
        char *const out = room(N);
        out[0] = '\\';
        std::memcpy(out + 1, w, N - 1);
        mUsed += qsizetype(N);
        needDelimiter = true;
    }
    template<std::size_t N> void word(const char (&w)[N], int value)
    {
        constexpr qsizetype NumberRoom = 12;
        char *const out = room(qsizetype(N) + NumberRoom);
        out[0] = '\\';
        std::memcpy(out + 1, w, N - 1);
        mUsed += std::to_chars(out + N, out + N + NumberRoom, value).ptr - out;
        needDelimiter = true;
    }
    void text(QStringView text);
    // Bytes that go in as they are.
    void put(char c) { *room(1) = c, ++mUsed; }
    void put(QByteArrayView bytes);
    // What was written; the output starts again empty.
    QByteArray take();

private:
    // Where n more bytes go. The buffer grows by itself only here, so appending is
    // a copy and a count: a document is tens of thousands of small pieces.
    char *room(qsizetype n)
    {
        if (mUsed + n > mBytes.size())
            grow(n);
        return mData + mUsed;
    }
    void grow(qsizetype n);

    QByteArray mBytes;
    char *mData = nullptr;
    qsizetype mUsed = 0;
};

class Writer
{
public:
    Writer(const QTextDocument &doc, int from, int to, RtfTables &tables,
           RtfWriter::Memory *memory = nullptr)
        : mDoc(doc)
        , mFrom(from)
        , mTo(to)
        , mTables(tables)
        , mMemory(memory)
    {}

    // The paragraphs of the range, with no header and no closing brace.
    QByteArray body();

private:
    void writeBlock(const QTextBlock &block);
    // The format of the fragment's run; the fragment's format itself is copied out of
    // the document only the first time the write meets it.
    const RunFormat &runFormatOf(const QTextFragment &fragment);
    void writeFormat(const RunFormat &f);
    RunFormat runFormat(const RtfWriter::FormatShown &shown);
    const RtfWriter::FormatShown &shownBy(int formatIndex, const QTextCharFormat &format);
    RtfWriter::FormatShown shownBy(const QTextCharFormat &format) const;
    void writePicture(const QTextImageFormat &format);
    QByteArray encode(const QString &name, const QImage &image);
    QString family(const QTextCharFormat &format) const;
    int fontNumber(const QString &family);

    const QTextDocument &mDoc;
    // The document's text, read once: a fragment's text is a view into it rather
    // than a copy of its own.
    const QString mText = mDoc.toRawText();
    const QFont mDefaultFont = mDoc.defaultFont();
    const int mFrom;
    const int mTo;
    RtfTables &mTables;
    RtfWriter::Memory *mMemory;
    RtfOut mOut;
    bool mHaveFormat = false;
    RunFormat mLast;
    // Each picture of the write by resource name, looked up and encoded once.
    struct Picture
    {
        QImage image;
        QByteArray pngLines; // the PNG in hex, each line after a line break
    };
    QHash<QString, Picture> mPictures;
    // Font numbers by the family as the document names it; runs share a few fonts.
    QHash<QString, int> mFontNumbers;
    // Each format of the write by its index in the document, read once: runs share
    // their formats, a message's text often all of it one. No font yet: not read.
    std::vector<RunFormat> mRunFormats;
    RunFormat mFreshFormat;
    RtfWriter::FormatShown mShown;
};

void RtfOut::reserve(qsizetype n)
{
    if (n > mBytes.size() - mUsed)
        grow(n);
}

void RtfOut::grow(qsizetype n)
{
    mBytes.resize(qMax(mUsed + n, 2 * mBytes.size()));
    mData = mBytes.data();
}

void RtfOut::put(QByteArrayView bytes)
{
    std::memcpy(room(bytes.size()), bytes.data(), size_t(bytes.size()));
    mUsed += bytes.size();
}

QByteArray RtfOut::take()
{
    mBytes.truncate(mUsed);
    mData = nullptr;
    mUsed = 0;
    return std::exchange(mBytes, {});
}

void RtfOut::text(QStringView text)
{
    const char16_t *chars = text.utf16();
    for (qsizetype i = 0; i < text.size();) {
        // A run of plain characters goes in at once, with room for all that may follow.
        if (AsciiCopy::isPlain(chars[i])) {
            if (needDelimiter)
                put(' ');
            const qsizetype n =
                AsciiCopy::narrowPlain(chars + i, text.size() - i, room(text.size() - i));
            mUsed += n;
            i += n;
            needDelimiter = false;
            continue;
        }
        const QChar c = text[i++];
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            put('\\');
            put(char(u));
            needDelimiter = false;
        } else if (u == '\t') {
            word("tab");
        } else if (u == 0x2028) {
            word("line");
        } else if (u == QChar::ObjectReplacementCharacter) {
            continue; // a picture whose format was lost: nothing to write
        } else if (u == 0x200B) {
            continue; // a place to break a long word, put there only for the layout
        } else if (const int b = Cp1252::byteFor(c); b >= 0) {
            static constexpr char hex[] = "0123456789abcdef";
            const char escape[] = {'\\', '\'', hex[b >> 4], hex[b & 15]};
            put(QByteArrayView(escape, sizeof escape));
            needDelimiter = false;
        } else {
            // \uN takes a signed 16-bit number; '?' is the fallback that \uc1 skips.
            word("u", qint16(u));
            put('?');
            needDelimiter = false;
        }
    }
}

QByteArray Writer::body()
{
    // Room for the text and its formats at once, as a rule: escapes and pictures may
    // still need more.
    mOut.reserve(qsizetype(mTo - mFrom) * 5 / 4 + 1024);
    // What the formats show depends on the default font where they name no font
    // or size.
    if (mMemory && mMemory->defaultFont != mDefaultFont) {
        mMemory->formats.clear();
        mMemory->defaultFont = mDefaultFont;
    }
    for (QTextBlock b = mDoc.findBlock(mFrom); b.isValid() && b.position() <= mTo; b = b.next())
        writeBlock(b);
    return mOut.take();
}

void Writer::writeBlock(const QTextBlock &block)
{
    mOut.word("pard");
    mOut.word("li", RichTextProperty::indentTwips(block.blockFormat()));
    // A block's fragments follow each other from the block's start; counting along
    // spares a look-up of every fragment's position.
    int at = block.position();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int length = fragment.length();
        const int start = qMax(at, mFrom);
        const int end = qMin(at + length, mTo);
        at += length;
        if (start >= end)
            continue;
        const RunFormat &f = runFormatOf(fragment);
        writeFormat(f);
        if (f.picture) {
            const QTextImageFormat picture = fragment.charFormat().toImageFormat();
            for (int i = start; i < end; ++i)
                writePicture(picture);
            continue;
        }
        mOut.text(QStringView(mText).sliced(start, end - start));
    }
    mOut.word("par");
    mOut.put('\n');
    mOut.needDelimiter = false;
}

RtfWriter::FormatShown Writer::shownBy(const QTextCharFormat &format) const
{
    RtfWriter::FormatShown s;
    s.font = family(format);
    double points = format.fontPointSize();
    if (points <= 0)
        points = mDefaultFont.pointSizeF();
    s.halfPoints = points > 0 ? qRound(points * 2) : 24;
    if (format.hasProperty(QTextFormat::ForegroundBrush) &&
        format.foreground().style() != Qt::NoBrush) {
        const QColor color = format.foreground().color().toRgb();
        s.colored = true;
        s.color = qRgb(color.red(), color.green(), color.blue());
    }
    s.bold = format.fontWeight() >= QFont::DemiBold;
    s.italic = format.fontItalic();
    s.underline = format.fontUnderline();
    s.strike = format.fontStrikeOut();
    return s;
}

const RtfWriter::FormatShown &Writer::shownBy(int formatIndex, const QTextCharFormat &format)
{
    if (!mMemory || formatIndex < 0 || formatIndex >= RtfWriter::Memory::MaxFormats) {
        mShown = shownBy(format);
        return mShown;
    }
    QList<RtfWriter::Memory::Format> &known = mMemory->formats;
    if (formatIndex >= known.size())
        known.resize(formatIndex + 1);
    RtfWriter::Memory::Format &k = known[formatIndex];
    // The same format as the table held before compares as one pointer; a table
    // made anew (the box's document cleared past its bound, another document)
    // holds other formats at these places.
    if (!k.read || !(k.format == format)) {
        k.format = format;
        k.shown = shownBy(format);
        k.read = true;
    }
    return k.shown;
}

RunFormat Writer::runFormat(const RtfWriter::FormatShown &shown)
{
    RunFormat f;
    f.font = fontNumber(shown.font);
    f.halfPoints = shown.halfPoints;
    f.color = shown.colored ? mTables.colorIndex(shown.color) : 0;
    f.bold = shown.bold;
    f.italic = shown.italic;
    f.underline = shown.underline;
    f.strike = shown.strike;
    return f;
}

const RunFormat &Writer::runFormatOf(const QTextFragment &fragment)
{
    const int formatIndex = fragment.charFormatIndex();
    RunFormat *known = &mFreshFormat;
    if (formatIndex >= 0) {
        if (size_t(formatIndex) >= mRunFormats.size())
            mRunFormats.resize(size_t(formatIndex) + 1);
        known = &mRunFormats[size_t(formatIndex)];
    }
    if (known->font < 0 || known == &mFreshFormat) {
        const QTextCharFormat format = fragment.charFormat();
        *known = runFormat(shownBy(formatIndex, format));
        known->picture = format.isImageFormat();
    }
    return *known;
}

void Writer::writeFormat(const RunFormat &f)
{
    const bool all = !mHaveFormat;
    if (all || f.font != mLast.font)
        mOut.word("f", f.font);
    if (all || f.halfPoints != mLast.halfPoints)
        mOut.word("fs", f.halfPoints);
    if (all || f.color != mLast.color)
        mOut.word("cf", f.color);
    if (all || f.bold != mLast.bold)
        f.bold ? mOut.word("b") : mOut.word("b", 0);
    if (all || f.italic != mLast.italic)
        f.italic ? mOut.word("i") : mOut.word("i", 0);
    if (all || f.underline != mLast.underline)
        f.underline ? mOut.word("ul") : mOut.word("ulnone");
    if (all || f.strike != mLast.strike)
        f.strike ? mOut.word("strike") : mOut.word("strike", 0);
    mLast = f;
    mHaveFormat = true;
}

void Writer::writePicture(const QTextImageFormat &format)
{
    Picture &picture = mPictures[format.name()];
    if (picture.image.isNull()) {
        picture.image = RichTextPicture::image(mDoc, format);
        if (picture.image.isNull())
            return;
        picture.pngLines = encode(format.name(), picture.image);
    }
    const QImage &image = picture.image;
    const double width = format.width() > 0 ? format.width() : image.width();
    const double height = format.height() > 0 ? format.height() : image.height();

    mOut.put("{\\pict");
    mOut.needDelimiter = false;
    if (const QString code = RichTextPicture::emoticonCode(format); !code.isEmpty()) {
        mOut.put("{\\*\\velmoraemoticon ");
        mOut.text(QString(code).removeIf([](QChar c) { return !RtfControlWords::isNameChar(c); }));
        mOut.put('}');
        mOut.needDelimiter = false;
    }
    mOut.word("picw", image.width());
    mOut.word("pich", image.height());
    mOut.word("picwgoal", qRound(width * RichTextProperty::TwipsPerPixel));
    mOut.word("pichgoal", qRound(height * RichTextProperty::TwipsPerPixel));
    mOut.word("pngblip");
    mOut.put(picture.pngLines);
    mOut.put('}');
    mOut.needDelimiter = false;
}

QByteArray Writer::encode(const QString &name, const QImage &image)
{
    const QString key = RichTextPicture::namedByContent(name)
                            ? name
                            : QLatin1Char('#') + QString::number(image.cacheKey());
    if (mMemory) {
        if (const auto it = mMemory->pictures.constFind(key); it != mMemory->pictures.cend())
            return *it;
    }
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const QByteArray hex = buffer.data().toHex();
    QByteArray lines;
    lines.reserve(hex.size() + hex.size() / HexLineLength + 1);
    for (qsizetype i = 0; i < hex.size(); i += HexLineLength)
        lines.append('\n').append(
            QByteArrayView(hex).sliced(i, qMin<qsizetype>(HexLineLength, hex.size() - i)));
    if (mMemory) {
        if (mMemory->pictures.size() >= RtfWriter::Memory::MaxPictures)
            mMemory->pictures.clear();
        mMemory->pictures.insert(key, lines);
    }
    return lines;
}

QString Writer::family(const QTextCharFormat &format) const
{
    QString name;
    if (format.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty())
            name = families.first();
    }
    if (name.isEmpty() && format.hasProperty(QTextFormat::FontFamily))
        name = format.stringProperty(QTextFormat::FontFamily);
    if (name.isEmpty())
        name = mDefaultFont.family();
    return name;
}

int Writer::fontNumber(const QString &family)
{
    if (const auto it = mFontNumbers.constFind(family); it != mFontNumbers.cend())
        return *it;
    // A name is plain text up to its ';' in the font table.
    QString name = family;
    name.removeIf([](QChar c) { return c == QLatin1Char(';') || !RtfControlWords::isNameChar(c); });
    const int number = mTables.fontNumber(name);
    mFontNumbers.insert(family, number);
    return number;
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument &doc)
{
    return write(doc, 0, doc.characterCount() - 1);
}

QByteArray RtfWriter::write(const QTextDocument &doc, int from, int to, Memory *memory)
{
    from = qBound(0, from, qMax(0, doc.characterCount() - 1));
    to = qBound(from, to, qMax(0, doc.characterCount() - 1));
    RtfTables tables;
    const QByteArray body = Writer(doc, from, to, tables, memory).body();
    if (tables.fonts.isEmpty())
        tables.fontNumber(doc.defaultFont().family());
    QByteArray out = header(tables, body.size() + 1);
    return out.append(body).append('}');
}

QByteArray RtfWriter::writeBody(const QTextDocument &doc, RtfTables &tables)
{
    return Writer(doc, 0, qMax(0, doc.characterCount() - 1), tables).body();
}

QByteArray RtfWriter::header(const RtfTables &tables, qsizetype room)
{
    QByteArray out;
    // An entry is at most about 30 bytes with a font name of common length.
    out.reserve(64 + 48 * (tables.fonts.size() + tables.colors.size()) + room);
    out.append("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl");
    for (const RtfTables::Font &f : tables.fonts)
        out.append(RtfTables::fontEntry(f));
    out.append("}\n{\\colortbl ");
    for (const QColor &c : tables.colors)
        RtfTables::appendColorEntry(out, c);
    out.append("}\n");
    return out;
}

QByteArray RtfWriter::escapeText(QStringView text)
{
    RtfOut out;
    out.text(text);
    return out.take();
}
