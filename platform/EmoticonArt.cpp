/*
 * Draws each emoticon with QPainter on a 19-unit square grid that draw scales to the requested
 * pixel size. faceFor turns a table index into a Face (a skin colour plus one choice each of eyes,
 * mouth and extra). draw paints the shaded round head, then calls drawEyes, drawMouth and
 * drawExtra in that order, so each later part lies on top of the earlier ones. Each helper sets
 * its own pen and brush first, since the painter carries them over from the previous helper.
 */
#include "platform/EmoticonArt.h"

#include <QPainter>
#include <QPainterPath>

namespace {

enum class Eyes { Dots, Wide, Closed, Wink, Crosses, Up, Angry, Sad, Shades, Glasses };
enum class Mouth { Smile, Open, Wavy, Frown, Flat, Tongue, Grin, Small, Pursed, Taped };
enum class Extra {
    None,
    Tear,
    Tears,
    Zzz,
    Question,
    PartyHat,
    Horns,
    Bubble,
    Bandage,
    Bulb,
    Blush,
    Finger,
    Note
};

struct Face
{
    QColor skin;
    Eyes eyes;
    Mouth mouth;
    Extra extra;
};

const QColor Yellow(255, 214, 41);
const QColor Ink(60, 40, 10);

// Table order: smile, surprised, confused, crying, hot, sleepy, secret telling,
// I don't know, party, faint, tongue out, sad, devil, sick, thinking, weeping,
// headache, what, idea, clever, sorry, don't tell everyone, taped shut, whistle.
Face faceFor(int index)
{
    // Count and the row order must stay in step with EmoticonTable's entries, since both are
    // looked up by the same index.
    static constexpr int Count = 24;
    const Face faces[Count] = {
        {Yellow, Eyes::Dots, Mouth::Smile, Extra::None},
        {Yellow, Eyes::Wide, Mouth::Open, Extra::None},
        {Yellow, Eyes::Dots, Mouth::Wavy, Extra::None},
        {Yellow, Eyes::Sad, Mouth::Frown, Extra::Tear},
        {Yellow, Eyes::Shades, Mouth::Smile, Extra::None},
        {Yellow, Eyes::Closed, Mouth::Flat, Extra::Zzz},
        {Yellow, Eyes::Dots, Mouth::Pursed, Extra::Blush},
        {Yellow, Eyes::Up, Mouth::Flat, Extra::Question},
        {Yellow, Eyes::Dots, Mouth::Open, Extra::PartyHat},
        {QColor(250, 235, 160), Eyes::Crosses, Mouth::Small, Extra::None},
        {Yellow, Eyes::Dots, Mouth::Tongue, Extra::None},
        {Yellow, Eyes::Sad, Mouth::Frown, Extra::None},
        {QColor(230, 60, 40), Eyes::Angry, Mouth::Grin, Extra::Horns},
        {QColor(160, 210, 90), Eyes::Closed, Mouth::Wavy, Extra::None},
        {Yellow, Eyes::Up, Mouth::Flat, Extra::Bubble},
        {Yellow, Eyes::Closed, Mouth::Frown, Extra::Tears},
        {Yellow, Eyes::Sad, Mouth::Flat, Extra::Bandage},
        {Yellow, Eyes::Wide, Mouth::Small, Extra::Question},
        {Yellow, Eyes::Dots, Mouth::Grin, Extra::Bulb},
        {Yellow, Eyes::Glasses, Mouth::Smile, Extra::None},
        {Yellow, Eyes::Sad, Mouth::Small, Extra::Blush},
        {Yellow, Eyes::Dots, Mouth::Flat, Extra::Finger},
        {Yellow, Eyes::Dots, Mouth::Taped, Extra::None},
        {Yellow, Eyes::Wink, Mouth::Pursed, Extra::Note},
    };
    // qBound clamps an index outside 0 to 23, so -5 draws the smile and 99 the whistle instead of
    // reading past the array.
    return faces[qBound(0, index, Count - 1)];
}

void drawEyes(QPainter &p, Eyes eyes)
{
    // With pen and brush both Ink, ellipses come out as solid dots and lines get round ends.
    p.setPen(QPen(Ink, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Ink);
    switch (eyes) {
    case Eyes::Dots:
        p.drawEllipse(QPointF(7, 8.5), 1, 1.4);
        p.drawEllipse(QPointF(12, 8.5), 1, 1.4);
        break;
    case Eyes::Wide:
        // Wide and Up draw white eyeballs first, then switch the brush back to Ink for the pupils
        // drawn on top.
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(7, 8), 1.8, 2.2);
        p.drawEllipse(QPointF(12, 8), 1.8, 2.2);
        p.setBrush(Ink);
        p.drawEllipse(QPointF(7, 8.3), 0.7, 0.7);
        p.drawEllipse(QPointF(12, 8.3), 0.7, 0.7);
        break;
    case Eyes::Closed:
        p.drawLine(QPointF(5.5, 9), QPointF(8.5, 9));
        p.drawLine(QPointF(10.5, 9), QPointF(13.5, 9));
        break;
    case Eyes::Wink:
        p.drawEllipse(QPointF(7, 8.5), 1, 1.4);
        p.drawLine(QPointF(10.5, 8.8), QPointF(13.5, 8.2));
        break;
    case Eyes::Crosses:
        for (double x : {7.0, 12.0}) {
            p.drawLine(QPointF(x - 1.3, 7.3), QPointF(x + 1.3, 9.7));
            p.drawLine(QPointF(x - 1.3, 9.7), QPointF(x + 1.3, 7.3));
        }
        break;
    case Eyes::Up:
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(7, 8.5), 1.6, 1.8);
        p.drawEllipse(QPointF(12, 8.5), 1.6, 1.8);
        p.setBrush(Ink);
        // The pupils sit 0.6 right of and 0.9 above the eyeball centres, so the face looks up and
        // aside.
        p.drawEllipse(QPointF(7.6, 7.6), 0.6, 0.6);
        p.drawEllipse(QPointF(12.6, 7.6), 0.6, 0.6);
        break;
    case Eyes::Angry:
        // The brows slope down toward the nose, from y 6 at the outside to 7.5 inside; Sad
        // reverses this, rising inward.
        p.drawLine(QPointF(5, 6), QPointF(8.5, 7.5));
        p.drawLine(QPointF(14, 6), QPointF(10.5, 7.5));
        p.drawEllipse(QPointF(7.3, 9), 0.9, 1);
        p.drawEllipse(QPointF(11.7, 9), 0.9, 1);
        break;
    case Eyes::Sad:
        p.drawLine(QPointF(5, 7.5), QPointF(8, 6.3));
        p.drawLine(QPointF(14, 7.5), QPointF(11, 6.3));
        p.drawEllipse(QPointF(7, 9), 0.9, 1.1);
        p.drawEllipse(QPointF(12, 9), 0.9, 1.1);
        break;
    case Eyes::Shades:
        p.setBrush(QColor(20, 20, 20));
        p.drawRoundedRect(QRectF(4, 7, 5, 3), 1, 1);
        p.drawRoundedRect(QRectF(10, 7, 5, 3), 1, 1);
        p.drawLine(QPointF(9, 8), QPointF(10, 8));
        break;
    case Eyes::Glasses:
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(40, 40, 120), 1));
        p.drawEllipse(QPointF(7, 8.5), 2.2, 2.2);
        p.drawEllipse(QPointF(12, 8.5), 2.2, 2.2);
        p.drawLine(QPointF(9.2, 8.5), QPointF(9.8, 8.5));
        p.setPen(Ink);
        p.setBrush(Ink);
        p.drawEllipse(QPointF(7, 8.5), 0.7, 0.7);
        p.drawEllipse(QPointF(12, 8.5), 0.7, 0.7);
        break;
    }
}

void drawMouth(QPainter &p, Mouth mouth)
{
    // The brush is cleared so arcs and the Small ring stay unfilled; only Grin, Open, Tongue and
    // Taped set a fill.
    p.setPen(QPen(Ink, 1.2, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    switch (mouth) {
    case Mouth::Smile:
        // Qt angles are in sixteenths of a degree, counted anticlockwise from three o'clock: 200°
        // plus 140° runs to 340°, the lower part of the ellipse, a smile whose bottom is at y
        // 14.5.
        p.drawArc(QRectF(5.5, 8, 8, 6.5), 200 * 16, 140 * 16);
        break;
    case Mouth::Grin:
        // A quadratic curve dips toward the control point (9.5, 17.5), and closeSubpath adds the
        // straight top edge, giving a D shape filled white.
        path.moveTo(5.5, 12);
        path.quadTo(9.5, 17.5, 13.5, 12);
        path.closeSubpath();
        p.setBrush(Qt::white);
        p.drawPath(path);
        break;
    case Mouth::Open:
        p.setBrush(QColor(120, 30, 20));
        p.drawEllipse(QPointF(9.5, 13.5), 1.8, 2.2);
        break;
    case Mouth::Small:
        p.drawEllipse(QPointF(9.5, 13.5), 1, 1);
        break;
    case Mouth::Wavy:
        path.moveTo(5.5, 13.5);
        path.cubicTo(7, 11.5, 8.5, 15.5, 9.5, 13.5);
        path.cubicTo(10.5, 11.5, 12, 15.5, 13.5, 13.5);
        p.drawPath(path);
        break;
    case Mouth::Frown:
        // 30° to 150° is the top of the ellipse, so the line bows upward from y 12.5.
        p.drawArc(QRectF(6, 12.5, 7, 5), 30 * 16, 120 * 16);
        break;
    case Mouth::Flat:
        p.drawLine(QPointF(7, 13.5), QPointF(12, 13.5));
        break;
    case Mouth::Tongue:
        p.drawArc(QRectF(5.5, 8, 8, 6.5), 200 * 16, 140 * 16);
        p.setPen(QPen(QColor(170, 40, 60), 0.8));
        p.setBrush(QColor(240, 90, 110));
        // A chord from 180° spanning 180° is the lower half of the 4 x 5 box, a tongue hanging
        // below the smile drawn just before.
        p.drawChord(QRectF(8, 12, 4, 5), 180 * 16, 180 * 16);
        break;
    case Mouth::Pursed:
        p.setPen(QPen(QColor(190, 30, 50), 1.4, Qt::SolidLine, Qt::RoundCap));
        // Both arcs span 270° to 450°, the right half of their ellipses, stacked one above the
        // other to form puckered lips.
        p.drawArc(QRectF(8, 11.5, 2.5, 2), 270 * 16, 180 * 16);
        p.drawArc(QRectF(8, 13.3, 2.5, 2), 270 * 16, 180 * 16);
        break;
    case Mouth::Taped:
        p.setPen(QPen(QColor(150, 150, 150), 0.6));
        p.setBrush(QColor(235, 235, 225));
        // save and restore wrap the translate and rotations so drawExtra still works in the plain
        // grid; rotating 20° and then -40° tilts the two strips +20° and -20° about the mouth
        // centre, crossing them.
        p.save();
        p.translate(9.5, 13.5);
        p.rotate(20);
        p.drawRect(QRectF(-4.5, -1.2, 9, 2.4));
        p.rotate(-40);
        p.drawRect(QRectF(-4.5, -1.2, 9, 2.4));
        p.restore();
        break;
    }
}

void drawQuestion(QPainter &p)
{
    p.setPen(QPen(QColor(30, 80, 200), 1.3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc starts at the bottom of a circle centred on (15.5, 2.5) and turns 270° anticlockwise
    // through the right and top, leaving the lower left open; the stem then drops from the
    // circle's bottom at y 4.5.
    p.drawArc(QRectF(13.5, 0.5, 4, 4), -90 * 16, 270 * 16);
    p.drawLine(QPointF(15.5, 4.5), QPointF(15.5, 5.8));
    p.drawPoint(QPointF(15.5, 7.5));
}

void drawExtra(QPainter &p, Extra extra)
{
    // The brush is cleared first so outline-only extras such as Zzz and the question mark are not
    // filled with the mouth's last brush.
    p.setBrush(Qt::NoBrush);
    switch (extra) {
    case Extra::None:
        break;
    case Extra::Tear:
    // Tear and Tears share the drop under the left eye; Tears adds the mirrored one at x 13.5.
    case Extra::Tears:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(80, 160, 255));
        p.drawEllipse(QPointF(5.5, 12), 1.1, 1.6);
        if (extra == Extra::Tears)
            p.drawEllipse(QPointF(13.5, 12), 1.1, 1.6);
        break;
    case Extra::Zzz:
        p.setPen(QPen(QColor(30, 80, 200), 1));
        p.drawPolyline(QPolygonF({{13, 0.5}, {17, 0.5}, {13, 4}, {17, 4}}));
        break;
    case Extra::Question:
        drawQuestion(p);
        break;
    case Extra::PartyHat:
        p.setPen(QPen(QColor(120, 0, 120), 0.6));
        p.setBrush(QColor(200, 60, 200));
        // The hat's tip at y -0.5 lies above the image and is clipped off.
        p.drawPolygon(QPolygonF({{6, 4.5}, {13, 4.5}, {9.5, -0.5}}));
        p.setBrush(QColor(255, 240, 0));
        p.drawEllipse(QPointF(9.5, 0.8), 1, 1);
        break;
    case Extra::Horns:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 0, 0));
        p.drawPolygon(QPolygonF({{3, 6}, {6, 3.5}, {2, 0.5}}));
        p.drawPolygon(QPolygonF({{16, 6}, {13, 3.5}, {17, 0.5}}));
        break;
    case Extra::Bubble:
        p.setPen(QPen(QColor(90, 90, 90), 0.6));
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(15.5, 3), 3, 2.5);
        p.drawEllipse(QPointF(13.2, 6.6), 0.8, 0.8);
        break;
    case Extra::Bandage:
        p.setPen(QPen(QColor(170, 170, 170), 0.5));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(3, 3, 13, 2.5));
        p.setPen(QPen(QColor(220, 0, 0), 1));
        p.drawLine(QPointF(9.5, 3.2), QPointF(9.5, 5.3));
        p.drawLine(QPointF(8.4, 4.25), QPointF(10.6, 4.25));
        break;
    case Extra::Bulb:
        p.setPen(QPen(QColor(140, 110, 0), 0.6));
        p.setBrush(QColor(255, 255, 150));
        p.drawEllipse(QPointF(15.5, 2.5), 2.3, 2.3);
        p.setBrush(QColor(150, 150, 150));
        p.drawRect(QRectF(14.6, 4.6, 1.8, 1.4));
        break;
    case Extra::Blush:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 120, 120, 170));
        p.drawEllipse(QPointF(4.8, 11.5), 1.5, 1);
        p.drawEllipse(QPointF(14.2, 11.5), 1.5, 1);
        break;
    case Extra::Finger:
        p.setPen(QPen(QColor(180, 120, 60), 0.6));
        p.setBrush(QColor(255, 200, 150));
        p.drawRoundedRect(QRectF(8.5, 10, 2, 8), 1, 1);
        break;
    case Extra::Note:
        p.setPen(QPen(QColor(30, 30, 160), 1));
        p.setBrush(QColor(30, 30, 160));
        p.drawEllipse(QPointF(15, 5), 1.2, 0.9);
        p.drawLine(QPointF(16.1, 5), QPointF(16.1, 0.5));
        p.drawLine(QPointF(16.1, 0.5), QPointF(18, 1.5));
        break;
    }
}

} // namespace

namespace EmoticonArt {

QImage draw(int index, int size)
{
    // The transparent fill leaves the corners outside the round head clear, since only the circle
    // and the parts on it are painted.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // All coordinates are on a 19-unit grid; at PictureSize 19 the scale is 1, and at 38 it would
    // be 2.
    p.scale(size / 19.0, size / 19.0);

    const Face face = faceFor(index);
    // The gradient's centre (7.5, 7.5) sits up and left of the head's centre (9.5, 10), so the
    // light falls from the top left; 130 lightens by 30 % and 110 darkens by 10 %.
    QRadialGradient shade(QPointF(7.5, 7.5), 10);
    shade.setColorAt(0, face.skin.lighter(130));
    shade.setColorAt(1, face.skin.darker(110));
    p.setPen(QPen(face.skin.darker(170), 0.8));
    p.setBrush(shade);
    p.drawEllipse(QPointF(9.5, 10), 8, 8);

    drawEyes(p, face.eyes);
    drawMouth(p, face.mouth);
    drawExtra(p, face.extra);
    return image;
}

} // namespace EmoticonArt
