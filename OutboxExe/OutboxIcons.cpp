/*
 * Draws a 16-pixel tile icon for a key. The key picks a colour and up to two letters from a fixed
 * table, and any other key gets a grey tile without letters.
 */
#include "OutboxExe/OutboxIcons.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace OutboxIcons {

namespace {

struct Look
{
    const char *key;
    QRgb colour;
    const char *letters;
};

// Keys match exactly, letter case counting, and FOLDER and FILE have no letters. QColor ignores
// the top byte of a QRgb, so every tile is opaque.
constexpr Look kLooks[] = {
    {"FOLDER", 0xe0b040, ""},   {"EMAIL", 0x3a78c8, "@"},     {"MESSAGE", 0x3a78c8, "@"},
    {"CONTACT", 0x2e9a5a, "C"}, {"CALENDAR", 0xc8503a, "31"}, {"JOURNAL", 0x8a5ac8, "J"},
    {"TASK", 0x4a9a9a, "T"},    {"NOTE", 0xd8c040, "N"},      {"INSTANT", 0xe07820, "IM"},
    {"MES", 0xe07820, "IM"},    {"FILE", 0x808890, ""},       {"DOC", 0x2b5fb0, "W"},
    {"XLS", 0x227a3a, "X"},     {"PDF", 0xc02020, "P"},       {"TXT", 0x707070, "T"},
    {"ZIP", 0xa08030, "Z"},     {"EXE", 0x505050, "E"},       {"JPG", 0x30a0a0, "J"},
    {"GIF", 0x30a0a0, "G"},     {"BMP", 0x30a0a0, "B"},       {"WAV", 0x9050b0, "W"},
    {"HTM", 0xd06020, "H"},     {"LOG", 0x707070, "L"},       {"DAT", 0x707070, "D"},
};

} // namespace

QIcon icon(const QString &key)
{
    QRgb colour = 0x9aa0a8;
    QString letters;
    for (const Look &look : kLooks) {
        if (key == QLatin1String(look.key)) {
            colour = look.colour;
            letters = QString::fromLatin1(look.letters);
            break;
        }
    }
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QColor(colour).darker(140));
    painter.setBrush(QColor(colour));
    // The half-pixel offset puts the antialiased one-pixel border on pixel centres, drawn 140%
    // darker than the fill.
    painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 2.5, 2.5);
    if (!letters.isEmpty()) {
        QFont font = painter.font();
        // Two letters get a 7-pixel font so they fit the 14-pixel box.
        font.setPixelSize(letters.size() > 1 ? 7 : 10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(1, 1, 14, 14), Qt::AlignCenter, letters);
    }
    painter.end();
    return QIcon(pixmap);
}

} // namespace OutboxIcons
