/*
 * Paints every picture the chat windows use with QPainter at run time instead of loading image
 * files. GetPicture maps a key such as "BOLD", "VOICEON" or "CLOSEOVER" to a painter. Tool keys go
 * through tool, which paints the rounded face and then the glyph 3 pixels inside it. Caption,
 * send, seal and menu pictures have painters of their own. FramePiece fills a frame piece with a
 * gradient chosen by the piece's name. Every painter draws through canvas, onto a transparent
 * pixmap with antialiasing on.
 */
#include "widgets/ChatPictures.h"
#include "widgets/SkinArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <functional>

namespace ChatPictures {

namespace {

// kInk is the usual glyph colour; kDisabledInk greys out the voice tools that cannot be used.
const QColor kInk(24, 52, 110);
const QColor kDisabledInk(150, 150, 150);

using Glyph = std::function<void(QPainter &, const QRectF &)>;

QPixmap canvas(const QSize &size, const std::function<void(QPainter &)> &paint)
{
    // expandedTo keeps each side at least 1, so QSize(0, 16) still gives a 1 x 16 pixmap to paint
    // on.
    QPixmap pixmap(size.expandedTo(QSize(1, 1)));
    // The transparent fill lets the background show at the rounded corners and round buttons.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p);
    return pixmap;
}

// A light rounded button face; "on" tools are drawn pressed in.
void face(QPainter &p, const QRectF &r, bool on)
{
    // The gradient runs from top to bottom; pressed tools use darker blues so they look pushed in.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, on ? QColor(170, 200, 240) : QColor(255, 255, 255));
    g.setColorAt(1, on ? QColor(120, 160, 220) : QColor(214, 226, 245));
    p.setPen(QPen(QColor(130, 160, 205), 1));
    p.setBrush(g);
    // The half-pixel inset keeps the 1-pixel outline inside the pixmap instead of clipped at its
    // edge.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
}

void letter(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &ink)
{
    p.setFont(font);
    p.setPen(ink);
    p.drawText(r, Qt::AlignCenter, text);
}

QFont toolFont(const QRectF &r)
{
    QFont f(QStringLiteral("Serif"));
    // The letter is 68% of the glyph's height, truncated: a 16-pixel tool has a 10-pixel glyph
    // area, so 6.8 gives a 6-pixel font.
    f.setPixelSize(int(r.height() * 0.68));
    return f;
}

QPixmap tool(const QSize &size, bool on, const Glyph &glyph)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF r(QPointF(0, 0), QSizeF(size));
        face(p, r, on);
        // The glyph gets a 3-pixel margin on every side: a 16 x 16 tool paints its glyph in 10 x
        // 10 at (3, 3).
        glyph(p, r.adjusted(3, 3, -3, -3));
    });
}

void microphone(QPainter &p, const QRectF &r, const QColor &ink)
{
    const double w = r.width() * 0.36;
    // The head is 36% of the width and 62% of the height. A corner radius of half its width rounds
    // both ends fully.
    const QRectF head(r.center().x() - w / 2, r.top(), w, r.height() * 0.62);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(head, w / 2, w / 2);
    p.setPen(QPen(ink, 1.4));
    p.setBrush(Qt::NoBrush);
    const QRectF cup(head.left() - 2.5, head.top() + head.height() * 0.35, head.width() + 5,
                     head.height() * 0.8);
    // QPainter angles are in sixteenths of a degree. Starting at 180 degrees and sweeping 180
    // draws the lower half of the cup, which is 2.5 pixels wider than the head on each side.
    p.drawArc(cup, 180 * 16, 180 * 16);
    p.drawLine(QPointF(r.center().x(), cup.bottom()), QPointF(r.center().x(), r.bottom()));
}

void speaker(QPainter &p, const QRectF &r, const QColor &ink, bool waves)
{
    QPainterPath body;
    const double cy = r.center().y();
    // The box takes the first quarter of the width and 36% of the height; the cone widens from it
    // to the full height at half the width.
    body.moveTo(r.left(), cy - r.height() * 0.18);
    body.lineTo(r.left() + r.width() * 0.25, cy - r.height() * 0.18);
    body.lineTo(r.left() + r.width() * 0.5, r.top());
    body.lineTo(r.left() + r.width() * 0.5, r.bottom());
    body.lineTo(r.left() + r.width() * 0.25, cy + r.height() * 0.18);
    body.lineTo(r.left(), cy + r.height() * 0.18);
    body.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPath(body);
    if (!waves)
        return;
    p.setPen(QPen(ink, 1.2));
    p.setBrush(Qt::NoBrush);
    for (int i = 1; i <= 2; ++i) {
        const double d = r.width() * 0.2 * i;
        // The waves are arcs with radii of 20% and 40% of the width, centred on the cone's tip and
        // spanning -50 to +50 degrees, so they open to the right.
        p.drawArc(QRectF(r.left() + r.width() * 0.5 - d, cy - d, 2 * d, 2 * d), -50 * 16, 100 * 16);
    }
}

void smiley(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(150, 110, 0), 1));
    p.setBrush(QColor(255, 214, 60));
    p.drawEllipse(r);
    p.setBrush(QColor(60, 40, 0));
    p.setPen(Qt::NoPen);
    const double e = r.width() * 0.12;
    // Each eye is 12% of the width wide and 1.4 times as tall.
    p.drawEllipse(QRectF(r.left() + r.width() * 0.3, r.top() + r.height() * 0.3, e, e * 1.4));
    p.drawEllipse(QRectF(r.left() + r.width() * 0.58, r.top() + r.height() * 0.3, e, e * 1.4));
    p.setPen(QPen(QColor(60, 40, 0), 1.2));
    p.setBrush(Qt::NoBrush);
    // A 140-degree arc starting at 200 degrees lies across the lower part of the face, making the
    // smile.
    p.drawArc(r.adjusted(r.width() * 0.25, r.height() * 0.2, -r.width() * 0.25, -r.height() * 0.2),
              200 * 16, 140 * 16);
}

void lines(QPainter &p, const QRectF &r, const QColor &ink)
{
    p.setPen(QPen(ink, 1.3));
    for (int i = 0; i < 3; ++i) {
        // There are three lines: at the top plus 2, in the middle and at the bottom minus 2 (for a
        // height of 10: 2, 5 and 8). The last line ends 5 pixels short.
        const double y = r.top() + 2 + i * (r.height() - 4) / 2;
        p.drawLine(QPointF(r.left() + 1, y), QPointF(r.right() - (i == 2 ? 5 : 1), y));
    }
}

void document(QPainter &p, const QRectF &r, const QColor &ink)
{
    QPainterPath page;
    // The page is inset 15% from each side, and its top right corner is cut off by a fold of 30%
    // of the width.
    const double fold = r.width() * 0.3;
    const QRectF pg = r.adjusted(r.width() * 0.15, 0, -r.width() * 0.15, 0);
    page.moveTo(pg.topLeft());
    page.lineTo(pg.right() - fold, pg.top());
    page.lineTo(pg.right(), pg.top() + fold);
    page.lineTo(pg.bottomRight());
    page.lineTo(pg.bottomLeft());
    page.closeSubpath();
    p.setPen(QPen(ink, 1));
    p.setBrush(Qt::white);
    p.drawPath(page);
    // The arrow that sends it away.
    p.setPen(QPen(QColor(0, 130, 60), 1.6));
    // The arrow runs from inside the page out to the glyph's right edge. Two 3-pixel strokes form
    // its head.
    const QPointF a(pg.left() + 2, pg.center().y() + 2);
    const QPointF b(r.right(), pg.center().y() + 2);
    p.drawLine(a, b);
    p.drawLine(b, b + QPointF(-3, -3));
    p.drawLine(b, b + QPointF(-3, 3));
}

void magnifier(QPainter &p, const QRectF &r)
{
    // The glass is 62% of the smaller side and sits at the top left. The handle runs from its
    // lower right toward the bottom right corner.
    const double d = qMin(r.width(), r.height()) * 0.62;
    const QRectF glass(r.left(), r.top(), d, d);
    p.setPen(QPen(QColor(90, 90, 100), 1.6));
    p.setBrush(QColor(200, 225, 250));
    p.drawEllipse(glass);
    p.setPen(QPen(QColor(120, 70, 20), 2.4, Qt::SolidLine, Qt::RoundCap));
    const QPointF from = glass.center() + QPointF(d * 0.36, d * 0.36);
    p.drawLine(from, r.bottomRight() - QPointF(1, 1));
}

// A page of conversation, drawn as a note with lines.
void page(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(QColor(120, 120, 130), 1));
    p.setBrush(Qt::white);
    p.drawRect(r);
    lines(p, r.adjusted(r.width() * 0.15, r.height() * 0.15, -r.width() * 0.15, -r.height() * 0.3),
          kInk);
}

void clock(QPainter &p, const QRectF &r)
{
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(QColor(255, 248, 220));
    p.drawEllipse(r);
    p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap));
    // The hands are 32% of the height upward and 25% of the width to the right.
    p.drawLine(r.center(), r.center() - QPointF(0, r.height() * 0.32));
    p.drawLine(r.center(), r.center() + QPointF(r.width() * 0.25, 0));
}

void envelope(QPainter &p, const QRectF &r)
{
    // The envelope is inset by 20% at top and bottom. Lines from both top corners to the centre
    // draw the flap.
    const QRectF env = r.adjusted(0, r.height() * 0.2, 0, -r.height() * 0.2);
    p.setPen(QPen(QColor(120, 140, 180), 1.2));
    p.setBrush(QColor(250, 246, 232));
    p.drawRect(env);
    p.drawLine(env.topLeft(), env.center());
    p.drawLine(env.topRight(), env.center());
}

QPixmap history(const QSize &size)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF r(QPointF(0, 0), QSizeF(size));
        // The page takes the left 70% of the picture, and the clock overlaps its lower right.
        page(p, r.adjusted(1, 1, -r.width() * 0.3, -1));
        clock(p, QRectF(r.width() * 0.42, r.height() * 0.42, r.width() * 0.56, r.height() * 0.56));
    });
}

QPixmap clearHistory(const QSize &size)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF r(QPointF(0, 0), QSizeF(size));
        page(p, r.adjusted(1, 1, -r.width() * 0.25, -1));
        p.setPen(QPen(QColor(210, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
        // A red cross over the lower right quarter marks the history as cleared.
        const QRectF x(r.width() * 0.5, r.height() * 0.5, r.width() * 0.45, r.height() * 0.45);
        p.drawLine(x.topLeft(), x.bottomRight());
        p.drawLine(x.topRight(), x.bottomLeft());
    });
}

QPixmap offlineMessage(const QSize &size)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF r(QPointF(0, 0), QSizeF(size));
        envelope(p, r.adjusted(1, 1, -1, -1));
        // A small grey face: the sender was off line.
        const double d = r.width() * 0.4;
        p.setPen(QPen(QColor(110, 110, 110), 1));
        p.setBrush(QColor(190, 190, 190));
        p.drawEllipse(QRectF(r.right() - d - 1, r.bottom() - d - 1, d, d));
    });
}

QPixmap help(const QSize &size)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF r(QPointF(0, 0), QSizeF(size));
        p.setPen(QPen(QColor(160, 136, 32), 0.8));
        p.setBrush(QColor(255, 232, 80));
        p.drawRect(r.adjusted(0.5, 0.5, -0.5, -0.5));
        QFont f(QStringLiteral("Tahoma"));
        // The mark is 75% of the height, but never under 6 pixels: 16 gives 12, and 6 gives 6.
        f.setPixelSize(qMax(6, int(r.height() * 0.75)));
        f.setBold(true);
        letter(p, r, QStringLiteral("?"), f, QColor(30, 79, 192));
    });
}

QPixmap captionButton(const QSize &size, bool close, bool hover)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
        // The gradient's centre sits a fifth of the size up and left, with the full width as
        // radius, so the lighter colour reads as a highlight. Hover uses a brighter base colour.
        QRadialGradient g(r.center() - QPointF(r.width() / 5, r.height() / 5), r.width());
        const QColor base = close ? (hover ? QColor(235, 70, 60) : QColor(200, 60, 50))
                                  : (hover ? QColor(90, 150, 235) : QColor(60, 110, 200));
        g.setColorAt(0, base.lighter(150));
        g.setColorAt(1, base);
        p.setPen(QPen(base.darker(140), 1));
        p.setBrush(g);
        p.drawEllipse(r);
        p.setPen(QPen(Qt::white, 1.8, Qt::SolidLine, Qt::RoundCap));
        const QRectF in =
            r.adjusted(r.width() * 0.3, r.height() * 0.3, -r.width() * 0.3, -r.height() * 0.3);
        if (close) {
            p.drawLine(in.topLeft(), in.bottomRight());
            p.drawLine(in.topRight(), in.bottomLeft());
        } else {
            p.drawLine(QPointF(in.left(), in.center().y()), QPointF(in.right(), in.center().y()));
        }
    });
}

QPixmap sendButton(const QSize &size)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(2, 2, -2, -2);
        // A paper plane.
        QPainterPath plane;
        // The outline runs from the left middle to the upper right, back to a point at 60% near
        // the bottom, then into a notch at 45% just below the middle.
        plane.moveTo(r.left(), r.center().y());
        plane.lineTo(r.right(), r.top() + r.height() * 0.2);
        plane.lineTo(r.left() + r.width() * 0.6, r.bottom() - r.height() * 0.2);
        plane.lineTo(r.left() + r.width() * 0.45, r.center().y() + 2);
        plane.closeSubpath();
        p.setPen(QPen(QColor(30, 80, 160), 1.2));
        p.setBrush(QColor(90, 150, 230));
        p.drawPath(plane);
    });
}

QPixmap seal(const QSize &size)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF all(QPointF(0, 0), QSizeF(size));
        p.fillRect(all, QColor(236, 242, 252));
        // The envelope is 60% of the width or 90% of the height, whichever is smaller, and two
        // thirds as tall as it is wide. A red circle 22% of its width is drawn at its centre.
        const double w = qMin(all.width() * 0.6, all.height() * 0.9);
        const QRectF env(all.center().x() - w / 2, all.center().y() - w * 0.33, w, w * 0.66);
        p.setPen(QPen(QColor(120, 140, 180), 2));
        p.setBrush(QColor(250, 246, 232));
        p.drawRect(env);
        p.drawLine(env.topLeft(), env.center());
        p.drawLine(env.topRight(), env.center());
        const double s = w * 0.22;
        p.setPen(QPen(QColor(130, 20, 20), 1.5));
        p.setBrush(QColor(190, 30, 30));
        p.drawEllipse(QRectF(env.center().x() - s / 2, env.center().y() - s / 2, s, s));
    });
}

} // namespace

QPixmap GetPicture(const QString &key, const QSize &size)
{
    const QColor ink = kInk;
    auto bold = [&](bool b, bool i, bool u) {
        return [=](QPainter &p, const QRectF &r) {
            QFont f = toolFont(r);
            f.setBold(b);
            f.setItalic(i);
            f.setUnderline(u);
            letter(p, r,
                   b   ? QStringLiteral("B")
                   : i ? QStringLiteral("I")
                       : QStringLiteral("U"),
                   f, ink);
        };
    };
    if (key == QLatin1String("BOLD"))
        return tool(size, false, bold(true, false, false));
    if (key == QLatin1String("ITALIC"))
        return tool(size, false, bold(false, true, false));
    if (key == QLatin1String("UNDERLINE"))
        return tool(size, false, bold(false, false, true));
    if (key == QLatin1String("COLOR"))
        return tool(size, false, [](QPainter &p, const QRectF &r) {
            const QColor c[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
            // Colour i goes in column i % 2 and row i / 2: red and green on top, blue and yellow
            // below.
            for (int i = 0; i < 4; ++i)
                p.fillRect(QRectF(r.left() + (i % 2) * r.width() / 2,
                                  r.top() + (i / 2) * r.height() / 2, r.width() / 2,
                                  r.height() / 2),
                           c[i]);
        });
    if (key == QLatin1String("EMOTION"))
        return tool(size, false, [](QPainter &p, const QRectF &r) { smiley(p, r); });
    if (key == QLatin1String("PRESETMSG"))
        return tool(size, false, [&](QPainter &p, const QRectF &r) { lines(p, r, ink); });
    if (key == QLatin1String("FONT"))
        return tool(size, false, [&](QPainter &p, const QRectF &r) {
            QFont f = toolFont(r);
            f.setBold(true);
            letter(p, r, QStringLiteral("A"), f, QColor(180, 40, 40));
        });
    // Voice chat is the loudspeaker, Speak the microphone, HandsFree the open hand.
    if (key == QLatin1String("VOICEON") || key == QLatin1String("VOICEOFF") ||
        key == QLatin1String("VOICEDIS")) {
        // VOICEON draws a pressed face; VOICEDIS draws grey ink with no sound waves; VOICEOFF
        // draws a plain face with red ink.
        const bool on = key == QLatin1String("VOICEON");
        const bool dis = key == QLatin1String("VOICEDIS");
        return tool(size, on, [=](QPainter &p, const QRectF &r) {
            speaker(p, r, dis ? kDisabledInk : QColor(210, 40, 40), !dis);
        });
    }
    if (key == QLatin1String("HANDSON") || key == QLatin1String("HANDSOFF")) {
        const bool on = key == QLatin1String("HANDSON");
        return tool(size, on, [=](QPainter &p, const QRectF &r) {
            // Both hands keys draw the same glyph; only the pressed face differs.
            SkinArt::openHand(p, r, QColor(246, 207, 160), ink);
        });
    }
    if (key == QLatin1String("SPEAKON") || key == QLatin1String("SPEAKOFF") ||
        key == QLatin1String("SPEAKDIS")) {
        const bool on = key == QLatin1String("SPEAKON");
        const bool dis = key == QLatin1String("SPEAKDIS");
        return tool(size, on, [=](QPainter &p, const QRectF &r) {
            microphone(p, r, dis ? kDisabledInk : ink);
        });
    }
    if (key == QLatin1String("SENDFILE"))
        return tool(size, false, [&](QPainter &p, const QRectF &r) { document(p, r, ink); });
    // The OVER keys give the hover colours of the same button.
    if (key == QLatin1String("CLOSE") || key == QLatin1String("CLOSEOVER"))
        return captionButton(size, true, key == QLatin1String("CLOSEOVER"));
    if (key == QLatin1String("MIN") || key == QLatin1String("MINOVER"))
        return captionButton(size, false, key == QLatin1String("MINOVER"));
    if (key == QLatin1String("SENDBUTTON"))
        return sendButton(size);
    if (key == QLatin1String("SEAL"))
        return seal(size);
    if (key == QLatin1String("HISTORY"))
        return history(size);
    if (key == QLatin1String("FIND"))
        return canvas(size, [&](QPainter &p) {
            magnifier(p, QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1));
        });
    if (key == QLatin1String("CLEARHISTORY"))
        return clearHistory(size);
    if (key == QLatin1String("OFFLINEMSG"))
        return offlineMessage(size);
    if (key == QLatin1String("HELP"))
        return help(size);
    // An unknown key gives a null pixmap.
    return {};
}

QPixmap FramePiece(const QString &piece, const QSize &size)
{
    return canvas(size, [&](QPainter &p) {
        const QRectF r(QPointF(0, 0), QSizeF(size));
        // Only SIDE pieces shade from left to right; every other piece shades from top to bottom.
        const bool vertical = piece == QLatin1String("SIDE");
        QLinearGradient g(r.topLeft(), vertical ? r.topRight() : r.bottomLeft());
        if (piece == QLatin1String("TOP") || piece == QLatin1String("TOPCORNER")) {
            g.setColorAt(0, QColor(92, 140, 214));
            g.setColorAt(1, QColor(52, 96, 176));
        } else if (piece == QLatin1String("SIDE")) {
            g.setColorAt(0, QColor(70, 118, 196));
            g.setColorAt(1, QColor(120, 164, 226));
        } else if (piece == QLatin1String("STRIP")) {
            g.setColorAt(0, QColor(120, 164, 226));
            g.setColorAt(1, QColor(62, 108, 188));
        } else if (piece == QLatin1String("TOOLBAR")) {
            g.setColorAt(0, QColor(255, 255, 255));
            g.setColorAt(1, QColor(226, 234, 248));
        } else {
            // Any other name, an empty one included, gets a pale blue fill.
            g.setColorAt(0, QColor(206, 222, 246));
            g.setColorAt(1, QColor(170, 198, 238));
        }
        p.fillRect(r, g);
    });
}

} // namespace ChatPictures
