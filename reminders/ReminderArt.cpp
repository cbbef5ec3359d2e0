/*
 * Draws a reminder kind's picture on demand: a rounded square in the kind's colour with a darker
 * edge, and its letter in white at the centre. The key is looked up linearly in the table, and
 * each call paints a fresh pixmap.
 */
#include "reminders/ReminderArt.h"

#include "platform/DesignFont.h"

#include <QPainter>

namespace ReminderArt {

QPixmap Picture(const QString &key, int size)
{
    struct Art
    {
        const char *key;
        QRgb colour;
        const char *letter;
    };
    const Art arts[] = {{"REMINDME", 0xf0c040, "R"}, {"REMINDUSER", 0x60a0e0, "U"},
                        {"RUNEXE", 0x70b070, "E"},   {"WEB", 0x4080c0, "W"},
                        {"LOGOFF", 0xc09040, "L"},   {"SHUTDOWN", 0xd04040, "S"},
                        {"REBOOT", 0x9060c0, "B"}};
    for (const Art &a : arts) {
        if (key != QLatin1String(a.key))
            continue;
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(a.colour));
        p.setPen(QColor(a.colour).darker(150));
        // The half-pixel inset keeps the antialiased edge inside the pixmap; the corner radius is
        // a fifth of the size, 3.2 px at 16.
        p.drawRoundedRect(QRectF(0.5, 0.5, size - 1, size - 1), size / 5.0, size / 5.0);
        p.setPen(Qt::white);
        // Letter size is two thirds of the picture, 10 at 16 px, but never below 6.
        DesignFont::DrawText(p, pm.rect(), Qt::AlignCenter, QString::fromLatin1(a.letter),
                             qMax(6, size * 2 / 3), true);
        return pm;
    }
    return {};
}

} // namespace ReminderArt
