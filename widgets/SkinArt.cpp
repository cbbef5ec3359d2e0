/*
 * Paints all artwork with QPainter. draw makes a transparent antialiased pixmap and hands its
 * painter and size to a callback. The shape functions paint into such a painter, sizing every part
 * by fractions of the size or rectangle given, so one function serves any size. greyed turns a
 * finished pixmap grey but keeps its transparency. The frame colour functions return fixed values.
 */
#include "widgets/SkinArt.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace SkinArt {

QPixmap draw(const QSize &size, const Painter &paint)
{
    QPixmap pixmap(size);
    // A new QPixmap's contents are undefined, so it is cleared to transparent before painting.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p, size);
    return pixmap;
}

QPixmap greyed(const QPixmap &source)
{
    // ARGB32 makes each pixel one 32-bit QRgb, so every scan line can be walked as a QRgb array.
    QImage image = source.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Halving and adding 80 squeezes grey 0..255 into 80..207: black becomes 80 and white
            // 207, giving a washed-out look.
            const int grey = qGray(line[x]) / 2 + 80;
            // Alpha is copied unchanged, so transparent areas stay transparent.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return QPixmap::fromImage(image);
}

void toolButton(QPainter &p, const QSize &size, ButtonLook look)
{
    // The half-pixel inset with one pixel less keeps the 1-pixel pen inside the pixmap; for 20x20
    // the outline runs from 0.5 to 19.5.
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    // Raised goes light to dark downwards, and Pressed reverses this with dark on top.
    switch (look) {
    case ButtonLook::Raised:
        g.setColorAt(0, QColor(0x7d, 0xa7, 0xe8));
        g.setColorAt(1, QColor(0x1f, 0x4f, 0xa8));
        break;
    case ButtonLook::Pressed:
        g.setColorAt(0, QColor(0x17, 0x3c, 0x82));
        g.setColorAt(1, QColor(0x3a, 0x6c, 0xc4));
        break;
    case ButtonLook::Highlighted:
        g.setColorAt(0, QColor(0xb8, 0xd4, 0xff));
        g.setColorAt(1, QColor(0x4f, 0x86, 0xe0));
        break;
    }
    p.setPen(QPen(QColor(0x12, 0x2e, 0x66), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, 4, 4);
}

void person(QPainter &p, const QRectF &rect, const QColor &colour)
{
    const qreal w = rect.width();
    const qreal h = rect.height();
    p.setPen(QPen(colour.darker(160), 0.8));
    p.setBrush(colour);
    QPainterPath shoulders;
    shoulders.moveTo(rect.left(), rect.bottom());
    // Both control points sit 55% down the rectangle, which pulls the curve into a dome between
    // the bottom corners.
    shoulders.cubicTo(rect.left(), rect.top() + h * 0.55, rect.right(), rect.top() + h * 0.55,
                      rect.right(), rect.bottom());
    shoulders.closeSubpath();
    p.drawPath(shoulders);
    p.setBrush(QColor(0xf3, 0xc9, 0x9b));
    // The head is centred, half the width wide, and fills the top half of rect.
    p.drawEllipse(QRectF(rect.left() + w * 0.25, rect.top(), w * 0.5, h * 0.5));
}

void face(QPainter &p, const QRectF &rect, bool female)
{
    const QColor hair = female ? QColor(0xb5, 0x4a, 0x1c) : QColor(0x5a, 0x3a, 0x1a);
    p.setPen(Qt::NoPen);
    if (female) {
        p.setBrush(hair);
        // The long hair is drawn before the head so that it shows around the face.
        p.drawRoundedRect(rect.adjusted(0.5, 1, -0.5, 0), 6, 6);
    }
    p.setPen(QPen(QColor(0x9a, 0x6a, 0x3a), 0.8));
    p.setBrush(QColor(0xf6, 0xcf, 0xa0));
    const QRectF head = rect.adjusted(rect.width() * 0.18, rect.height() * 0.12,
                                      -rect.width() * 0.18, -rect.height() * 0.05);
    p.drawEllipse(head);
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    // Angles are in sixteenths of a degree; 0 to 180 fills the upper half of the slightly widened
    // head as hair.
    p.drawChord(head.adjusted(-0.5, -1, 0.5, 0), 0, 180 * 16);
    p.setBrush(QColor(0x20, 0x20, 0x40));
    const qreal eyeY = head.top() + head.height() * 0.52;
    p.drawEllipse(QPointF(head.left() + head.width() * 0.32, eyeY), 0.9, 0.9);
    p.drawEllipse(QPointF(head.right() - head.width() * 0.32, eyeY), 0.9, 0.9);
    p.setPen(QPen(female ? QColor(0xc8, 0x20, 0x40) : QColor(0x80, 0x30, 0x20), 0.9));
    p.setBrush(Qt::NoBrush);
    const QRectF mouth(head.center().x() - 2, head.top() + head.height() * 0.6, 4, 2.2);
    // A 140-degree span starting at 200 degrees covers the bottom of the ellipse, which draws a
    // smile.
    p.drawArc(mouth, 200 * 16, 140 * 16);
}

void threePeople(QPainter &p, const QSize &size, bool coloured)
{
    const qreal w = size.width();
    const qreal h = size.height();
    const QColor colours[3] = {coloured ? QColor(0xd3, 0x2f, 0x2f) : QColor(0x8a, 0x8a, 0x8a),
                               coloured ? QColor(0x2e, 0x9d, 0x3a) : QColor(0xa8, 0xa8, 0xa8),
                               coloured ? QColor(0x1e, 0x5f, 0xd0) : QColor(0x70, 0x70, 0x70)};
    // The two side figures are painted first, so the taller middle one painted last overlaps them.
    person(p, QRectF(0, h * 0.28, w * 0.45, h * 0.7), colours[0]);
    person(p, QRectF(w * 0.55, h * 0.28, w * 0.45, h * 0.7), colours[2]);
    person(p, QRectF(w * 0.25, h * 0.05, w * 0.5, h * 0.92), colours[1]);
}

void triangle(QPainter &p, const QSize &size, const QColor &colour, bool down)
{
    const qreal w = size.width();
    const qreal h = size.height();
    QPolygonF shape;
    // Pointing down, the base runs across at 30% of the height and the tip sits at 75%. Pointing
    // right, the base stands at 30% of the width and the tip sits at 75%.
    if (down)
        shape << QPointF(w * 0.2, h * 0.3) << QPointF(w * 0.8, h * 0.3)
              << QPointF(w * 0.5, h * 0.75);
    else
        shape << QPointF(w * 0.3, h * 0.2) << QPointF(w * 0.75, h * 0.5)
              << QPointF(w * 0.3, h * 0.8);
    p.setPen(QPen(colour.darker(140), 1));
    p.setBrush(colour);
    p.drawPolygon(shape);
}

void roundButton(QPainter &p, const QSize &size, bool cross, bool lit)
{
    const QRectF r(0.5, 0.5, size.width() - 1.0, size.height() - 1.0);
    QRadialGradient g(r.center() - QPointF(2, 2), r.width() * 0.7);
    g.setColorAt(0, lit ? QColor(0x6c, 0xa8, 0xff) : QColor(0x3a, 0x5f, 0xa8));
    g.setColorAt(1, lit ? QColor(0x1c, 0x5c, 0xd8) : QColor(0x10, 0x24, 0x5a));
    p.setPen(QPen(lit ? QColor(0xd8, 0xe8, 0xff) : QColor(0x08, 0x16, 0x3a), 1));
    p.setBrush(g);
    p.drawEllipse(r);
    p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
    // a is 32% of the width in from each edge; for a width of 16, a = 5.12 and b = 10.88.
    const qreal a = size.width() * 0.32;
    const qreal b = size.width() - a;
    if (cross) {
        p.drawLine(QPointF(a, a), QPointF(b, b));
        p.drawLine(QPointF(a, b), QPointF(b, a));
    } else {
        p.drawLine(QPointF(a, size.height() * 0.62), QPointF(b, size.height() * 0.62));
    }
}

void openHand(QPainter &p, const QRectF &r, const QColor &fill, const QColor &outline)
{
    // The hand is five and a half finger widths across, and the four fingers start 0.6 widths in
    // to leave room for the thumb.
    const qreal fw = r.width() / 5.5;
    p.setPen(QPen(outline.darker(170), 0.8));
    p.setBrush(fill);
    for (int i = 0; i < 4; ++i) {
        // The middle fingers (i 1 and 2) reach the top, while the outer two start 12% lower.
        const qreal top = r.top() + (i == 1 || i == 2 ? 0 : r.height() * 0.12);
        p.drawRoundedRect(QRectF(r.left() + fw * 0.6 + i * fw, top, fw * 0.95, r.height() * 0.6),
                          fw / 2, fw / 2);
    }
    // The palm is drawn after the fingers, so it covers their lower ends; the thumb comes last and
    // lies over the palm.
    p.drawRoundedRect(
        QRectF(r.left() + fw * 0.6, r.top() + r.height() * 0.4, fw * 4, r.height() * 0.58), 3, 3);
    p.drawRoundedRect(QRectF(r.left(), r.top() + r.height() * 0.45, fw * 1.2, r.height() * 0.35),
                      fw / 2, fw / 2);
}

QColor frameDark()
{
    return QColor(0x1b, 0x36, 0x6e);
}

QColor frameLight()
{
    return QColor(0x4a, 0x78, 0xc8);
}

QColor paneBackground()
{
    return QColor(0xee, 0xf3, 0xfb);
}

} // namespace SkinArt
