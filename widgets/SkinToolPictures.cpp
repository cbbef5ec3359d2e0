/*
 * Registers the tool-bar pictures, the hand cursor and the set's last pictures in the shared
 * picture table. The helpers return recipes that capture their arguments by value, so nothing is
 * drawn until a picture is first asked for. The button recipes paint a tool-button background in a
 * given look, then a letter or a device on top. Disabled buttons are the raised button, painted in
 * light grey and then greyed. Because add records keys in call order, the order of the calls here
 * is the order these keys appear in keys().
 */
#include "widgets/SkinArt.h"
#include "widgets/SkinPictures.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>

using namespace SkinArt;

// The 22 x 21 tool-bar buttons, the hand cursor and the last pictures of the
// set (send file, the program's sign and the help note).

namespace {

const QSize kTool(22, 21);

std::function<QPixmap()> letterButton(const QString &letter, bool bold, bool italic, bool underline)
{
    // The recipe captures the letter and flags by value because it runs after this call has
    // returned.
    return [=] {
        return draw(kTool, [&](QPainter &p, const QSize &s) {
            toolButton(p, s);
            QFont font(QStringLiteral("Times New Roman"));
            // A pixel size keeps the letter the same size inside the 22 x 21 button whatever the
            // screen's resolution.
            font.setPixelSize(14);
            font.setBold(bold);
            font.setItalic(italic);
            font.setUnderline(underline);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, letter);
        });
    };
}

void microphone(QPainter &p, const QSize &s, const QColor &colour)
{
    // The capsule, the stand and the base are all centred on this x.
    const qreal cx = s.width() / 2.0;
    p.setPen(QPen(colour.darker(150), 1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(cx - 3, 3.5, 6, 9), 3, 3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.3));
    // Qt angles are in sixteenths of a degree: from 200 to 340 degrees runs under the capsule, a
    // U-shaped holder.
    p.drawArc(QRectF(cx - 5, 5, 10, 10), 200 * 16, 140 * 16);
    // The stem drops from the arc's bottom at y 15 to the base line at 17.5, which is 6 px wide.
    p.drawLine(QPointF(cx, 15), QPointF(cx, 17.5));
    p.drawLine(QPointF(cx - 3, 17.5), QPointF(cx + 3, 17.5));
}

void loudspeaker(QPainter &p, const QSize &s, const QColor &colour)
{
    QPolygonF body;
    // The first and last two points form the box; the cone widens from there to the right edge at
    // x 12.
    body << QPointF(5, 8) << QPointF(8, 8) << QPointF(12, 4.5) << QPointF(12, 16.5)
         << QPointF(8, 13) << QPointF(5, 13);
    p.setPen(QPen(colour.darker(160), 1));
    p.setBrush(colour);
    p.drawPolygon(body);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::white, 1.2));
    // Both arcs span -50 to 50 degrees around 3 o'clock, giving two sound waves right of the cone,
    // the second larger.
    p.drawArc(QRectF(10, 6.5, 6, 8), -50 * 16, 100 * 16);
    p.drawArc(QRectF(10, 4, 9, 13), -50 * 16, 100 * 16);
    (void)s;
}

using Device = void (*)(QPainter &, const QSize &, const QColor &);

// Draws at once; deviceButton wraps it in a recipe.
QPixmap deviceButtonPicture(ButtonLook look, const QColor &colour, Device device)
{
    return draw(kTool, [&](QPainter &p, const QSize &s) {
        toolButton(p, s, look);
        device(p, s, colour);
    });
}

std::function<QPixmap()> deviceButton(ButtonLook look, const QColor &colour, Device device)
{
    // The look, colour and routine are captured by value for the later drawing.
    return [=] {
        return deviceButtonPicture(look, colour, device);
    };
}

void handDevice(QPainter &p, const QSize &s, const QColor &colour)
{
    // The hand is inset 5 px at each side and 3.5 px top and bottom, so it stays inside the button
    // face.
    openHand(p, QRectF(5, 3.5, s.width() - 10, s.height() - 7), colour, colour);
}

std::function<QPixmap()> disabledButton(Device device)
{
    return [=] {
        // Every disabled button uses the raised look and the same light grey before greying, so
        // only the device's shape tells two apart.
        return greyed(deviceButtonPicture(ButtonLook::Raised, QColor(0xd0, 0xd0, 0xd0), device));
    };
}

} // namespace

void SkinPictures::addToolPictures()
{
    const QColor red(0xe0, 0x30, 0x30);
    const QColor silver(0xe8, 0xe8, 0xf0);
    const QColor skin(0xf6, 0xcf, 0xa0);
    // BOLD, ITALIC, UNDERLINE and FONT are all bold letters; only the italic and underline flags
    // set them apart.
    add(QStringLiteral("BOLD"), letterButton(QStringLiteral("B"), true, false, false));
    add(QStringLiteral("ITALIC"), letterButton(QStringLiteral("I"), true, true, false));
    add(QStringLiteral("UNDERLINE"), letterButton(QStringLiteral("U"), true, false, true));
    // The microphone's Raised and Pressed looks give SPEAKOFF and SPEAKON, and the loudspeaker's
    // give VOICEOFF and VOICEON, both in red.
    add(QStringLiteral("SPEAKOFF"), deviceButton(ButtonLook::Raised, silver, microphone));
    add(QStringLiteral("VOICEON"), deviceButton(ButtonLook::Pressed, red, loudspeaker));
    add(QStringLiteral("FONT"), letterButton(QStringLiteral("A"), true, false, false));
    add(QStringLiteral("VOICEOFF"), deviceButton(ButtonLook::Raised, red, loudspeaker));
    add(QStringLiteral("SPEAKON"), deviceButton(ButtonLook::Pressed, silver, microphone));
    add(QStringLiteral("HANDSOFF"), deviceButton(ButtonLook::Raised, skin, handDevice));
    add(QStringLiteral("COLOR"), kTool, [](QPainter &p, const QSize &s) {
        toolButton(p, s);
        const QColor bars[3] = {QColor(0xf0, 0x40, 0x40), QColor(0x40, 0xd0, 0x50),
                                QColor(0xff, 0xd8, 0x30)};
        for (int i = 0; i < 3; ++i) {
            p.setPen(Qt::NoPen);
            p.setBrush(bars[i]);
            // Three 4 px bars side by side from x 5, covering 5 to 17 and 11 px high.
            p.drawRect(QRectF(5 + i * 4, 5, 4, 11));
        }
    });
    add(QStringLiteral("EMOTION"), kTool, [](QPainter &p, const QSize &s) {
        toolButton(p, s);
        p.setPen(QPen(QColor(0x80, 0x60, 0x00), 1));
        p.setBrush(QColor(0xff, 0xd8, 0x30));
        p.drawEllipse(QRectF(4.5, 4, 13, 13));
        p.setBrush(QColor(0x40, 0x30, 0x00));
        // Two eyes at x 8.5 and 13.5, slightly taller than wide.
        p.drawEllipse(QPointF(8.5, 8.5), 1, 1.3);
        p.drawEllipse(QPointF(13.5, 8.5), 1, 1.3);
        p.setBrush(Qt::NoBrush);
        // The same 200 to 340 degree arc as the microphone, here a smile under the eyes.
        p.drawArc(QRectF(7.5, 8, 7, 6), 200 * 16, 140 * 16);
    });
    add(QStringLiteral("PRESETMSG"), kTool, [](QPainter &p, const QSize &s) {
        toolButton(p, s);
        p.setPen(QPen(QColor(0x90, 0x90, 0x60), 0.8));
        p.setBrush(QColor(0xff, 0xf6, 0xb0));
        p.drawRect(QRectF(4.5, 4.5, 10, 12));
        p.setPen(QPen(QColor(0x60, 0x60, 0x80), 0.8));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(6, 7.5 + i * 3), QPointF(12, 7.5 + i * 3));
        // A round-capped 2 px line crossing the note's corner, drawn after the note so it lies on
        // top.
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(17, 6), QPointF(12, 15));
    });
    add(QStringLiteral("VOICEDIS"), disabledButton(loudspeaker));
    add(QStringLiteral("HANDSON"), deviceButton(ButtonLook::Highlighted, skin, handDevice));
    add(QStringLiteral("SPEAKDIS"), disabledButton(microphone));
    // The only 32 x 32 picture and the only tool picture with no button background; the size
    // argument is not used.
    add(QStringLiteral("HAND"), QSize(32, 32), [](QPainter &p, const QSize &) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::white);
        QPainterPath path;
        path.addRoundedRect(QRectF(9, 1, 4, 14), 2, 2);
        path.addRoundedRect(QRectF(9, 10, 14, 12), 3, 3);
        path.addRoundedRect(QRectF(4, 12, 6, 4), 2, 2);
        // Simplifying merges the overlapping rounded rectangles into one outline, so the inner
        // edges are not stroked.
        p.drawPath(path.simplified());
    });
}

void SkinPictures::addLastPictures()
{
    add(QStringLiteral("SENDFILE"), kTool, [](QPainter &p, const QSize &s) {
        toolButton(p, s);
        p.setPen(QPen(QColor(0x60, 0x60, 0x60), 0.8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 3.5, 9, 12));
        // The green arrow's shaft starts over the page at x 10 and its two strokes meet at the
        // tip, x 17, y 14.
        p.setPen(QPen(QColor(0x30, 0xd0, 0x40), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(10, 14), QPointF(17, 14));
        p.drawLine(QPointF(14.5, 11.5), QPointF(17, 14));
        p.drawLine(QPointF(14.5, 16.5), QPointF(17, 14));
    });
    const QSize small(16, 16);
    // LOGO and NETOFF pass true to threePeople and NETON passes false.
    add(QStringLiteral("LOGO"), small,
        [](QPainter &p, const QSize &s) { threePeople(p, s, true); });
    add(QStringLiteral("NETON"), small,
        [](QPainter &p, const QSize &s) { threePeople(p, s, false); });
    add(QStringLiteral("NETOFF"), small,
        [](QPainter &p, const QSize &s) { threePeople(p, s, true); });
    add(QStringLiteral("HELP"), QSize(13, 16), [](QPainter &p, const QSize &s) {
        p.setPen(QPen(QColor(0xa0, 0x88, 0x20), 0.8));
        p.setBrush(QColor(0xff, 0xe8, 0x50));
        // The 0.5 inset and 1 px shorter sides keep the note's border inside the 13 x 16 picture.
        p.drawRect(QRectF(0.5, 0.5, s.width() - 1, s.height() - 1));
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(12);
        font.setBold(true);
        p.setFont(font);
        p.setPen(QColor(0x1e, 0x4f, 0xc0));
        p.drawText(QRectF(0, 0, s.width(), s.height()), Qt::AlignCenter, QStringLiteral("?"));
    });
}
