/*
 * Draws every note picture in code onto a transparent pixmap, so the pictures need no image files.
 * Most pictures start from the shared yellow sheet that `sheet` paints into a given rectangle.
 * `toolIcon` and `groupIcon` then add their own marks on top. The two colours are returned as
 * plain values for the note window and frame to use.
 */
#include "reminders/NoteArt.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace NoteArt {

namespace {

// A QPixmap of a given size starts with undefined contents, so it is filled with transparency
// first. Whatever the picture leaves unpainted then shows the background beneath it.
QPixmap blank(int w, int h)
{
    QPixmap pm(w, h);
    pm.fill(Qt::transparent);
    return pm;
}

// A yellow sheet with a folded corner and a few ruled lines.
void sheet(QPainter &p, const QRectF &r)
{
    // The fold is a quarter of the width. For titleIcon's rectangle (1.5, 1.5, 13 x 14), fold is
    // 3.25, so the cut corner runs from (14.5, 12.25) to (11.25, 15.5).
    const qreal fold = r.width() / 4;
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right(), r.top());
    path.lineTo(r.right(), r.bottom() - fold);
    path.lineTo(r.right() - fold, r.bottom());
    path.lineTo(r.left(), r.bottom());
    path.closeSubpath();
    p.setPen(QPen(QColor(170, 140, 20), 1));
    p.setBrush(QColor(255, 236, 120));
    p.drawPath(path);
    // The darker triangle is the folded flap. It is drawn after the sheet so that it covers the
    // cut corner.
    p.setBrush(QColor(230, 200, 70));
    p.drawPolygon(QPolygonF{QPointF(r.right(), r.bottom() - fold),
                            QPointF(r.right() - fold, r.bottom() - fold),
                            QPointF(r.right() - fold, r.bottom())});
    p.setPen(QPen(QColor(200, 170, 60), 1));
    // Lines start a quarter of the way down and step by a fifth of the height, stopping above the
    // fold. For titleIcon that gives y = 5, 7.8 and 10.6; the next line, 13.4, falls below 12.25
    // and is not drawn.
    for (qreal y = r.top() + r.height() / 4; y < r.bottom() - fold; y += r.height() / 5)
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - 3, y));
}

} // namespace

QColor titleBlue()
{
    return QColor(1, 99, 172);
}

QColor lineGrey()
{
    return QColor(128, 128, 128);
}

QPixmap noteIcon(int size)
{
    // The sheet is inset in proportion to the size. At the default 32 it fills (3.84, 2.56, 24.32
    // x 26.88).
    QPixmap pm = blank(size, size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    sheet(p, QRectF(size * 0.12, size * 0.08, size * 0.76, size * 0.84));
    return pm;
}

QPixmap titleIcon()
{
    QPixmap pm = blank(16, 17);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    sheet(p, QRectF(1.5, 1.5, 13, 14));
    return pm;
}

QPixmap closeCross()
{
    QPixmap pm = blank(15, 14);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(159, 159, 159), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3.5, 3), QPointF(11.5, 11));
    p.drawLine(QPointF(11.5, 3), QPointF(3.5, 11));
    return pm;
}

// Index 0 draws a plus and 1 a pencil. Every other index, not only 2, falls to the red cross. Each
// mark sits over the sheet's lower right.
QIcon toolIcon(int index)
{
    QPixmap pm = blank(18, 18);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    sheet(p, QRectF(1.5, 1.5, 12, 14));
    switch (index) {
    case 0: // a green plus
        p.setPen(QPen(QColor(30, 140, 40), 2.5));
        p.drawLine(QPointF(13, 9), QPointF(13, 17));
        p.drawLine(QPointF(9, 13), QPointF(17, 13));
        break;
    case 1: // a pencil
        p.setPen(QPen(QColor(40, 70, 160), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 16), QPointF(16.5, 7.5));
        break;
    default: // a red cross
        p.setPen(QPen(QColor(200, 30, 30), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 10), QPointF(16.5, 16.5));
        p.drawLine(QPointF(16.5, 10), QPointF(10, 16.5));
        break;
    }
    return QIcon(pm);
}

QIcon groupIcon(bool expanded)
{
    QPixmap pm = blank(12, 12);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(titleBlue());
    // Expanded draws a triangle pointing down; collapsed draws one pointing right.
    if (expanded)
        p.drawPolygon(QPolygonF{QPointF(1, 3), QPointF(11, 3), QPointF(6, 9)});
    else
        p.drawPolygon(QPolygonF{QPointF(3, 1), QPointF(9, 6), QPointF(3, 11)});
    return QIcon(pm);
}

} // namespace NoteArt
