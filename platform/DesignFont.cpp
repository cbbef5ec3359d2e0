#include "platform/DesignFont.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QtEndian>

#include <cstring>

namespace DesignFont {

namespace {

// Only the regular face. The bold file beside it carries regular-weight
// outlines under the name "Tahoma Bold": with it loaded, every bold text (the
// " says" headers, the default menu items, the Bold tool) would come out
// regular. Without it, bold is drawn as Tahoma made heavier.
const char *const kFile = "/usr/share/wine/fonts/tahoma.ttf";

// 8.25 points on a screen of 96 dots an inch: the size the windows' text is
// laid out in, whose font the windows have looked up already.
constexpr int kWindowPixels = 11;

QFont tahoma(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

bool loaded()
{
    return QFontDatabase::families().contains(QStringLiteral("Tahoma"));
}

// Where a table of the font file starts and how long it is; {0, 0} when the
// file has no such table or the table lies outside it.
struct Table
{
    qsizetype offset = 0;
    qsizetype length = 0;
};

Table findTable(const QByteArray &font, const char tag[4])
{
    const auto *p = reinterpret_cast<const uchar *>(font.constData());
    if (font.size() < 12)
        return {};
    const int count = qFromBigEndian<quint16>(p + 4);
    for (int i = 0; i < count && 12 + 16 * (i + 1) <= font.size(); ++i) {
        const uchar *record = p + 12 + 16 * i;
        if (std::memcmp(record, tag, 4) != 0)
            continue;
        const qsizetype offset = qFromBigEndian<quint32>(record + 8);
        const qsizetype length = qFromBigEndian<quint32>(record + 12);
        if (offset + length > font.size())
            return {};
        return {offset, length};
    }
    return {};
}

// Appends table at the end of font (on a 4-byte boundary, as tables lie) and
// points the directory's record of tag at it.
bool replaceTable(QByteArray &font, const char tag[4], const QByteArray &table)
{
    const auto *p = reinterpret_cast<const uchar *>(font.constData());
    const int count = qFromBigEndian<quint16>(p + 4);
    for (int i = 0; i < count && 12 + 16 * (i + 1) <= font.size(); ++i) {
        if (std::memcmp(font.constData() + 12 + 16 * i, tag, 4) != 0)
            continue;
        font.append(QByteArray((4 - font.size() % 4) % 4, '\0'));
        const auto offset = quint32(font.size());
        font.append(table);
        auto *record = reinterpret_cast<uchar *>(font.data()) + 12 + 16 * i;
        qToBigEndian<quint32>(offset, record + 8);
        qToBigEndian<quint32>(quint32(table.size()), record + 12);
        return true;
    }
    return false;
}

// The font's name table with every style name (name 2) replaced by style;
// empty when the table is not laid out as expected.
QByteArray restyledNames(const QByteArray &font, const Table &name, const QByteArray &style)
{
    const auto *names = reinterpret_cast<const uchar *>(font.constData()) + name.offset;
    const int count = qFromBigEndian<quint16>(names + 2);
    const qsizetype strings = qFromBigEndian<quint16>(names + 4);
    if (6 + 12 * qsizetype(count) > name.length || strings > name.length)
        return {};
    QByteArray records;
    QByteArray storage;
    bool restyled = false;
    for (int i = 0; i < count; ++i) {
        QByteArray record(reinterpret_cast<const char *>(names + 6 + 12 * i), 12);
        auto *r = reinterpret_cast<uchar *>(record.data());
        const int platform = qFromBigEndian<quint16>(r);
        const qsizetype length = qFromBigEndian<quint16>(r + 8);
        const qsizetype at = strings + qFromBigEndian<quint16>(r + 10);
        if (at + length > name.length)
            return {};
        QByteArray text(reinterpret_cast<const char *>(names + at), length);
        if (qFromBigEndian<quint16>(r + 6) == 2) { // 2: the style's name
            // Unicode and Windows names are UTF-16, Macintosh ones one byte a letter.
            text = style;
            if (platform == 0 || platform == 3) {
                text.clear();
                for (const char c : style)
                    text.append('\0').append(c);
            }
            restyled = true;
        }
        if (storage.size() + text.size() > 0xFFFF)
            return {};
        qToBigEndian<quint16>(quint16(text.size()), r + 8);
        qToBigEndian<quint16>(quint16(storage.size()), r + 10);
        records.append(record);
        storage.append(text);
    }
    if (!restyled)
        return {};
    QByteArray table(6, '\0');
    auto *h = reinterpret_cast<uchar *>(table.data());
    qToBigEndian<quint16>(0, h);                  // format 0: no language tags
    qToBigEndian<quint16>(quint16(count), h + 2); // the records as they were
    qToBigEndian<quint16>(quint16(6 + records.size()), h + 4);
    return table + records + storage;
}

// The regular face once more, under another style of the family: the font
// lists and the font dialog then offer that style. It never claims to be
// bold or italic itself, so the renderer still draws such text heavier and
// slanted from the regular outlines, as it does without these faces. A bold
// style's weight class is 650: the font matcher takes it for bold, and it
// stays below 700, from which on the renderer trusts a face's own outlines to
// be bold. Empty when the file is not laid out as expected.
QByteArray styledCopy(QByteArray font, const QByteArray &style, bool bold)
{
    const Table os2 = findTable(font, "OS/2");
    const Table name = findTable(font, "name");
    if (os2.length < 64 || name.length < 6)
        return {};
    const QByteArray names = restyledNames(font, name, style);
    if (names.isEmpty())
        return {};
    auto *p = reinterpret_cast<uchar *>(font.data());
    qToBigEndian<quint16>(bold ? 650 : 400, p + os2.offset + 4); // usWeightClass
    // fsSelection: neither "regular" nor the italic, bold or oblique bits (see above).
    quint16 selection = qFromBigEndian<quint16>(p + os2.offset + 62);
    selection &= quint16(~((1u << 0) | (1u << 5) | (1u << 6) | (1u << 9)));
    qToBigEndian<quint16>(selection, p + os2.offset + 62);
    if (!replaceTable(font, "name", names))
        return {};
    return font;
}

} // namespace

bool Install()
{
    if (!loaded()) {
        const QString path = QString::fromLatin1(kFile);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    if (!loaded())
        return false;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    return true;
}

void OfferStyles()
{
    const QString family = QStringLiteral("Tahoma");
    if (!QFontDatabase::styles(family).contains(QStringLiteral("Regular")))
        return;
    struct Style
    {
        const char *name;
        bool bold;
    };
    QByteArray regular;
    for (const Style style :
         {Style{"Bold", true}, Style{"Italic", false}, Style{"Bold Italic", true}}) {
        if (QFontDatabase::styles(family).contains(QLatin1String(style.name)))
            continue;
        if (regular.isEmpty()) {
            QFile file(QString::fromLatin1(kFile));
            if (!file.open(QIODevice::ReadOnly))
                return;
            regular = file.readAll();
        }
        const QByteArray styled = styledCopy(regular, style.name, style.bold);
        if (!styled.isEmpty())
            QFontDatabase::addApplicationFontFromData(styled);
    }
}

void DrawText(QPainter &p, const QRectF &rect, int flags, const QString &line, int pixelSize,
              bool bold)
{
    QRawFont font = QRawFont::fromFont(tahoma(kWindowPixels, bold));
    if (!font.isValid()) {
        p.setFont(tahoma(pixelSize, bold));
        p.drawText(rect, flags, line);
        return;
    }
    font.setPixelSize(pixelSize);
    QTextLayout layout(line);
    layout.setRawFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine laid = layout.createLine();
    layout.endLayout();
    // Measured as drawText measures a line that does not wrap: with its
    // trailing spaces.
    const qreal width = laid.horizontalAdvance();
    const qreal height = laid.height();
    QPointF at = rect.topLeft();
    if (flags & Qt::AlignRight)
        at.rx() += rect.width() - width;
    else if (flags & Qt::AlignHCenter)
        at.rx() += (rect.width() - width) / 2;
    if (flags & Qt::AlignBottom)
        at.ry() += rect.height() - height;
    else if (flags & Qt::AlignVCenter)
        at.ry() += (rect.height() - height) / 2;
    layout.draw(&p, at);
}

} // namespace DesignFont
