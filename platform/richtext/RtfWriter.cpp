#include "platform/richtext/RtfWriter.h"

#include "platform/Cp1252.h"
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
};

// Output with RTF's one rule of spacing: a control word that is followed by a
// letter, digit or space needs a delimiting space.
class RtfOut
{
public:
    bool needDelimiter = false;

    void reserve(qsizetype n);
    void word(const char *w);
    void word(const char *w, int value);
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
           RtfWriter::EncodedPictures *encoded = nullptr)
        : mDoc(doc)
        , mFrom(from)
        , mTo(to)
        , mTables(tables)
        , mEncoded(encoded)
    {}

    // The paragraphs of the range, with no header and no closing brace.
    QByteArray body();

private:
    void writeBlock(const QTextBlock &block);
    void writeFormat(int formatIndex, const QTextCharFormat &format);
    RunFormat runFormat(const QTextCharFormat &format);
    void writePicture(const QTextImageFormat &format);
    QByteArray encode(const QImage &image);
    int fontIndex(const QTextCharFormat &format);
    int fontNumber(const QString &family);
    int colorIndex(const QTextCharFormat &format);

    const QTextDocument &mDoc;
    // The document's text, read once: a fragment's text is a view into it rather
    // than a copy of its own.
    const QString mText = mDoc.toRawText();
    const int mFrom;
    const int mTo;
    RtfTables &mTables;
    RtfWriter::EncodedPictures *mEncoded;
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
    // their formats, a message's text often all of it one.
    QHash<int, RunFormat> mRunFormats;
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

void RtfOut::word(const char *w)
{
    char *const out = room(32);
    out[0] = '\\';
    const qsizetype n = qsizetype(qstrnlen(w, 30));
    std::memcpy(out + 1, w, size_t(n));
    mUsed += n + 1;
    needDelimiter = true;
}

void RtfOut::word(const char *w, int value)
{
    char *const out = room(48);
    out[0] = '\\';
    const qsizetype n = qsizetype(qstrnlen(w, 30));
    std::memcpy(out + 1, w, size_t(n));
    const char *end = std::to_chars(out + 1 + n, out + 48, value).ptr;
    mUsed += end - out;
    needDelimiter = true;
}

void RtfOut::text(QStringView text)
{
    // Printable ASCII but RTF's own three goes in as it is; a table, as every
    // character of a document is looked up.
    static constexpr auto plainAscii = [] {
        std::array<bool, 128> t{};
        for (int u = 0x20; u < 0x7F; ++u)
            t[u] = u != '\\' && u != '{' && u != '}';
        return t;
    }();
    const auto plain = [](char16_t u) {
        return u < 128 && plainAscii[u];
    };
    const char16_t *chars = text.utf16();
    for (qsizetype i = 0; i < text.size();) {
        // A run of plain characters goes in at once, with room for all that may follow.
        if (plain(chars[i])) {
            if (needDelimiter)
                put(' ');
            char *const start = room(text.size() - i);
            char *out = start;
            while (i < text.size() && plain(chars[i]))
                *out++ = char(chars[i++]);
            mUsed += out - start;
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
        const QTextCharFormat format = fragment.charFormat();
        writeFormat(fragment.charFormatIndex(), format);
        if (format.isImageFormat()) {
            for (int i = start; i < end; ++i)
                writePicture(format.toImageFormat());
            continue;
        }
        mOut.text(QStringView(mText).sliced(start, end - start));
    }
    mOut.word("par");
    mOut.put('\n');
    mOut.needDelimiter = false;
}

RunFormat Writer::runFormat(const QTextCharFormat &format)
{
    RunFormat f;
    f.font = fontIndex(format);
    double points = format.fontPointSize();
    if (points <= 0)
        points = mDoc.defaultFont().pointSizeF();
    f.halfPoints = points > 0 ? qRound(points * 2) : 24;
    f.color = colorIndex(format);
    f.bold = format.fontWeight() >= QFont::DemiBold;
    f.italic = format.fontItalic();
    f.underline = format.fontUnderline();
    f.strike = format.fontStrikeOut();
    return f;
}

void Writer::writeFormat(int formatIndex, const QTextCharFormat &format)
{
    auto known = mRunFormats.constFind(formatIndex);
    if (known == mRunFormats.cend())
        known = mRunFormats.insert(formatIndex, runFormat(format));
    const RunFormat &f = *known;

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
        mOut.word(f.underline ? "ul" : "ulnone");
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
        picture.pngLines = encode(picture.image);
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

QByteArray Writer::encode(const QImage &image)
{
    if (mEncoded) {
        if (const auto it = mEncoded->byImage.constFind(image.cacheKey());
            it != mEncoded->byImage.cend())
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
    if (mEncoded) {
        if (mEncoded->byImage.size() >= RtfWriter::EncodedPictures::MaxPictures)
            mEncoded->byImage.clear();
        mEncoded->byImage.insert(image.cacheKey(), lines);
    }
    return lines;
}

int Writer::fontIndex(const QTextCharFormat &format)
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
        name = mDoc.defaultFont().family();
    return fontNumber(name);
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

int Writer::colorIndex(const QTextCharFormat &format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush) ||
        format.foreground().style() == Qt::NoBrush)
        return 0;
    const QColor color = format.foreground().color().toRgb();
    return mTables.colorIndex(QColor(color.red(), color.green(), color.blue()));
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument &doc)
{
    return write(doc, 0, doc.characterCount() - 1);
}

QByteArray RtfWriter::write(const QTextDocument &doc, int from, int to, EncodedPictures *pictures)
{
    from = qBound(0, from, qMax(0, doc.characterCount() - 1));
    to = qBound(from, to, qMax(0, doc.characterCount() - 1));
    RtfTables tables;
    const QByteArray body = Writer(doc, from, to, tables, pictures).body();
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
