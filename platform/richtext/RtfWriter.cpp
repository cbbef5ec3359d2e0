#include "platform/richtext/RtfWriter.h"

#include "platform/Cp1252.h"
#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfControlWords.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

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

class Writer
{
public:
    Writer(const QTextDocument &doc, int from, int to)
        : mDoc(doc)
        , mFrom(from)
        , mTo(to)
    {}

    QByteArray run();

private:
    void writeBlock(const QTextBlock &block);
    void writeFormat(const QTextCharFormat &format);
    void writeText(QStringView text);
    void writePicture(const QTextImageFormat &format);
    void word(const char *w);
    void word(const char *w, int value);
    void literal(char c);
    int fontIndex(const QTextCharFormat &format);
    int colorIndex(const QTextCharFormat &format);
    QByteArray header() const;

    const QTextDocument &mDoc;
    const int mFrom;
    const int mTo;
    QByteArray mBody;
    bool mNeedDelimiter = false;
    bool mHaveFormat = false;
    RunFormat mLast;
    QStringList mFonts;
    QList<QColor> mColors;
    QHash<QString, QByteArray> mPngHex;
};

QByteArray Writer::run()
{
    for (QTextBlock b = mDoc.findBlock(mFrom); b.isValid() && b.position() <= mTo; b = b.next())
        writeBlock(b);
    if (mFonts.isEmpty())
        mFonts.append(mDoc.defaultFont().family());
    return header() + mBody + '}';
}

void Writer::writeBlock(const QTextBlock &block)
{
    word("pard");
    word("li", RichTextProperty::indentTwips(block.blockFormat()));
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int start = qMax(fragment.position(), mFrom);
        const int end = qMin(fragment.position() + fragment.length(), mTo);
        if (start >= end)
            continue;
        const QTextCharFormat format = fragment.charFormat();
        writeFormat(format);
        if (format.isImageFormat()) {
            for (int i = start; i < end; ++i)
                writePicture(format.toImageFormat());
            continue;
        }
        writeText(QStringView(fragment.text()).mid(start - fragment.position(), end - start));
    }
    word("par");
    mBody.append('\n');
    mNeedDelimiter = false;
}

void Writer::writeFormat(const QTextCharFormat &format)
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

    const bool all = !mHaveFormat;
    if (all || f.font != mLast.font)
        word("f", f.font);
    if (all || f.halfPoints != mLast.halfPoints)
        word("fs", f.halfPoints);
    if (all || f.color != mLast.color)
        word("cf", f.color);
    if (all || f.bold != mLast.bold)
        f.bold ? word("b") : word("b", 0);
    if (all || f.italic != mLast.italic)
        f.italic ? word("i") : word("i", 0);
    if (all || f.underline != mLast.underline)
        word(f.underline ? "ul" : "ulnone");
    if (all || f.strike != mLast.strike)
        f.strike ? word("strike") : word("strike", 0);
    mLast = f;
    mHaveFormat = true;
}

void Writer::writeText(QStringView text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            mBody.append('\\').append(char(u));
            mNeedDelimiter = false;
        } else if (u == '\t') {
            word("tab");
        } else if (u == 0x2028) {
            word("line");
        } else if (u >= 0x20 && u < 0x7F) {
            literal(char(u));
        } else if (u == QChar::ObjectReplacementCharacter) {
            continue; // a picture whose format was lost: nothing to write
        } else if (const int b = Cp1252::byteFor(c); b >= 0) {
            mBody.append("\\'").append(QByteArray::number(b, 16).rightJustified(2, '0'));
            mNeedDelimiter = false;
        } else {
            // \uN takes a signed 16-bit number; '?' is the fallback that \uc1 skips.
            mBody.append("\\u").append(QByteArray::number(qint16(u))).append('?');
            mNeedDelimiter = false;
        }
    }
}

void Writer::writePicture(const QTextImageFormat &format)
{
    QByteArray &hex = mPngHex[format.name()];
    const QImage image = RichTextPicture::image(mDoc, format);
    if (image.isNull())
        return;
    if (hex.isEmpty()) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        hex = buffer.data().toHex();
    }
    const double width = format.width() > 0 ? format.width() : image.width();
    const double height = format.height() > 0 ? format.height() : image.height();

    mBody.append("{\\pict");
    mNeedDelimiter = false;
    if (const QString code = RichTextPicture::emoticonCode(format); !code.isEmpty()) {
        mBody.append("{\\*\\velmoraemoticon ");
        writeText(QString(code).removeIf([](QChar c) { return !RtfControlWords::isNameChar(c); }));
        mBody.append('}');
        mNeedDelimiter = false;
    }
    word("picw", image.width());
    word("pich", image.height());
    word("picwgoal", qRound(width * RichTextProperty::TwipsPerPixel));
    word("pichgoal", qRound(height * RichTextProperty::TwipsPerPixel));
    word("pngblip");
    for (qsizetype i = 0; i < hex.size(); i += HexLineLength)
        mBody.append('\n').append(hex.mid(i, HexLineLength));
    mBody.append('}');
    mNeedDelimiter = false;
}

void Writer::word(const char *w)
{
    mBody.append('\\').append(w);
    mNeedDelimiter = true;
}

void Writer::word(const char *w, int value)
{
    mBody.append('\\').append(w).append(QByteArray::number(value));
    mNeedDelimiter = true;
}

void Writer::literal(char c)
{
    if (mNeedDelimiter)
        mBody.append(' ');
    mBody.append(c);
    mNeedDelimiter = false;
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
    // A name is plain text up to its ';' in the font table.
    name.removeIf([](QChar c) { return c == QLatin1Char(';') || !RtfControlWords::isNameChar(c); });
    int index = int(mFonts.indexOf(name));
    if (index < 0) {
        index = int(mFonts.size());
        mFonts.append(name);
    }
    return index;
}

int Writer::colorIndex(const QTextCharFormat &format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush) ||
        format.foreground().style() == Qt::NoBrush)
        return 0;
    const QColor color = format.foreground().color().toRgb();
    const QColor opaque(color.red(), color.green(), color.blue());
    qsizetype index = mColors.indexOf(opaque);
    if (index < 0) {
        index = mColors.size();
        mColors.append(opaque);
    }
    return int(index) + 1; // entry 0 is the automatic colour
}

QByteArray Writer::header() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (qsizetype i = 0; i < mFonts.size(); ++i) {
        Writer escaper(mDoc, 0, 0);
        escaper.writeText(mFonts.at(i));
        out.append("{\\f").append(QByteArray::number(i)).append("\\fnil\\fcharset0 ");
        out.append(escaper.mBody).append(";}");
    }
    out.append("}\n{\\colortbl ;");
    for (const QColor &c : mColors) {
        out.append("\\red").append(QByteArray::number(c.red()));
        out.append("\\green").append(QByteArray::number(c.green()));
        out.append("\\blue").append(QByteArray::number(c.blue())).append(';');
    }
    out.append("}\n");
    return out;
}

} // namespace

QByteArray RtfWriter::write(const QTextDocument &doc)
{
    return write(doc, 0, doc.characterCount() - 1);
}

QByteArray RtfWriter::write(const QTextDocument &doc, int from, int to)
{
    from = qBound(0, from, qMax(0, doc.characterCount() - 1));
    to = qBound(from, to, qMax(0, doc.characterCount() - 1));
    return Writer(doc, from, to).run();
}
