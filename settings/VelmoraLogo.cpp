/*
 * Draws the logo into a transparent square pixmap: a gradient disc, two rounded speech bubbles
 * with tails, and three dots in the first bubble. All coordinates are in a 100 by 100 space scaled
 * to the requested size.
 */
#include "settings/VelmoraLogo.h"

#include <QPainter>
#include <QPainterPath>

QPixmap VelmoraLogo::Picture(int size)
{
    QPixmap picture(size, size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Example: size 64 scales by 0.64, so the disc's 4..96 span lands at about 2.6..61.4 pixels.
    p.scale(size / 100.0, size / 100.0);

    QRadialGradient disc(QPointF(40, 35), 70);
    disc.setColorAt(0, QColor(90, 160, 235));
    disc.setColorAt(1, QColor(25, 80, 160));
    p.setPen(Qt::NoPen);
    p.setBrush(disc);
    p.drawEllipse(QRectF(4, 4, 92, 92));

    const auto bubble = [&p](QRectF box, QPointF tail, const QColor &fill) {
        QPainterPath path;
        path.addRoundedRect(box, 9, 9);
        QPolygonF arrow;
        arrow << QPointF(box.center().x() - 6, box.bottom() - 1)
              << QPointF(box.center().x() + 6, box.bottom() - 1) << tail;
        path.addPolygon(arrow);
        p.setBrush(fill);
        // simplified merges the rectangle and the tail triangle into one outline, so their overlap
        // is not left hollow by the path's fill rule.
        p.drawPath(path.simplified());
    };
    bubble(QRectF(18, 24, 42, 28), QPointF(30, 62), QColor(255, 255, 255));
    bubble(QRectF(42, 44, 40, 26), QPointF(70, 80), QColor(255, 208, 90));

    p.setBrush(QColor(25, 80, 160));
    // The dots sit at x 29, 39 and 49 on y 38, inside the white bubble spanning 18..60 by 24..52.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(29 + i * 10, 38), 3, 3);
    return picture;
}
