#include "platform/DesignFont.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QtEndian>

#include <cstring>

namespace DesignFont {

namespace {

// Only the regular face. The bold file beside it carries regular-weight
// outlines under the name "Tahoma Bold": with it loaded, every bold text (the
// " says" headers, the default menu items, the Bold tool) would come out
// regular. Without it, bold is drawn as Tahoma made heavier.
const char *const kFile = "/usr/share/wine/fonts/tahoma.ttf";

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

// The regular face once more, named as the family's bold: the font lists and
// the font dialog then offer Tahoma's bold style. Its weight class is 650: the
// font matcher takes it for bold, and it stays below 700, from which on the
// renderer trusts a face's own outlines to be bold; so bold text is still
// drawn heavier, as it is without this face. Empty when the file is not laid
// out as expected.
QByteArray boldNamedCopy(QByteArray font)
{
    const Table os2 = findTable(font, "OS/2");
    const Table name = findTable(font, "name");
    if (os2.length < 64 || name.length < 6)
        return {};
    auto *p = reinterpret_cast<uchar *>(font.data());
    qToBigEndian<quint16>(650, p + os2.offset + 4); // usWeightClass
    // fsSelection: not "regular", and no bold bit either (see above).
    quint16 selection = qFromBigEndian<quint16>(p + os2.offset + 62);
    selection &= quint16(~((1u << 5) | (1u << 6)));
    qToBigEndian<quint16>(selection, p + os2.offset + 62);
    uchar *names = p + name.offset;
    const int count = qFromBigEndian<quint16>(names + 2);
    const qsizetype strings = qFromBigEndian<quint16>(names + 4);
    bool renamed = false;
    for (int i = 0; i < count && 6 + 12 * (i + 1) <= name.length; ++i) {
        uchar *record = names + 6 + 12 * i;
        const int platform = qFromBigEndian<quint16>(record);
        const int nameId = qFromBigEndian<quint16>(record + 6);
        const qsizetype length = qFromBigEndian<quint16>(record + 8);
        const qsizetype at = strings + qFromBigEndian<quint16>(record + 10);
        if (nameId != 2 || at + length > name.length) // 2: the style's name
            continue;
        // Unicode and Windows names are UTF-16, Macintosh ones one byte a letter.
        const bool wide = platform == 0 || platform == 3;
        const QByteArray bold = wide ? QByteArray("\0B\0o\0l\0d", 8) : QByteArray("Bold");
        if (length < bold.size())
            continue;
        std::memcpy(names + at, bold.constData(), size_t(bold.size()));
        qToBigEndian<quint16>(quint16(bold.size()), record + 8);
        renamed = true;
    }
    return renamed ? font : QByteArray();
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

void OfferBoldStyle()
{
    const QString family = QStringLiteral("Tahoma");
    if (!QFontDatabase::styles(family).contains(QStringLiteral("Regular")) ||
        QFontDatabase::styles(family).contains(QStringLiteral("Bold")))
        return;
    QFile file(QString::fromLatin1(kFile));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bold = boldNamedCopy(file.readAll());
    if (!bold.isEmpty())
        QFontDatabase::addApplicationFontFromData(bold);
}

} // namespace DesignFont
