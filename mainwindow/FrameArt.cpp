/*
 * Paints the main window's frame pictures at their design pixel sizes. Each public function takes
 * a size from FrameLayout, or a fixed one, and passes a drawing lambda to SkinArt's draw. The top
 * and left pieces share band's light-to-dark gradient. The right and bottom pieces run their
 * gradient the other way, and only their piece at index 2 carries extra art. The action icons come
 * from one routine, actionIcon: it draws them in grey on the right strip and in colour, scaled, as
 * the fly-over pictures, so both match by index.
 */
#include "mainwindow/FrameArt.h"

#include "mainwindow/FrameLayout.h"
#include "platform/DesignFont.h"
#include "platform/Twips.h"
#include "widgets/SkinArt.h"

#include <QLinearGradient>
#include <QPainter>

using namespace SkinArt;

namespace {

// The strip's part that the panes overlap, in pixels.
constexpr int kStripInset = 10;

// Fills r with a gradient across the band's thickness. A Horizontal band runs from its top edge to
// its bottom edge; a Vertical one runs from its left edge to its right. The colours go from
// frameLight through frameDark to a shade darker still.
void band(QPainter &p, const QRectF &r, Qt::Orientation orientation)
{
    QLinearGradient g(r.topLeft(), orientation == Qt::Horizontal ? r.bottomLeft() : r.topRight());
    g.setColorAt(0, frameLight());
    g.setColorAt(0.45, frameDark());
    g.setColorAt(1, frameDark().darker(130));
    p.fillRect(r, g);
}

// One action icon in a colour: grey on the strip, coloured when the pointer
// is on it.
void actionIcon(QPainter &p, int index, const QPointF &at, const QColor &grey)
{
    // Indices 0 to 3 follow the fly-over order. Any other index, including
    // FrameLayout::kFlyOverCount, draws the help sign.
    switch (index) {
    case 0: // chat
        person(p, QRectF(at, QSizeF(22, 22)), grey);
        break;
    case 1: // Outbox: a stack of pictures
        // Drawn back to front. i = 2 goes first at offset (9, 0) and is the lightest
        // (lighter(124)). i = 0 goes last at (3, 6), on top, in the unchanged colour
        // (lighter(100)).
        for (int i = 2; i >= 0; --i) {
            p.setPen(QPen(grey.darker(150), 1));
            p.setBrush(grey.lighter(100 + i * 12));
            p.drawRect(QRectF(at + QPointF(3 + i * 3, 6 - i * 3), QSizeF(18, 16)));
        }
        break;
    case 2: // group chat
        // The back person is smaller and a shade darker. The front one is shifted 9 pixels right
        // so that it overlaps it.
        person(p, QRectF(at + QPointF(0, 4), QSizeF(14, 18)), grey.darker(115));
        person(p, QRectF(at + QPointF(9, 2), QSizeF(14, 20)), grey);
        break;
    case 3: // settings: a tool box
        p.setPen(QPen(grey.darker(150), 1));
        p.setBrush(grey);
        p.drawRoundedRect(QRectF(at + QPointF(0, 6), QSizeF(19, 12)), 2, 2);
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at + QPointF(6, 2), QSizeF(7, 4)));
        break;
    default: { // help
        p.setPen(QPen(grey, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(at, QSizeF(16, 16)));
        // The question mark is centred in the same 16-pixel square as the circle around it.
        DesignFont::DrawText(p, QRectF(at, QSizeF(16, 16)), Qt::AlignCenter, QStringLiteral("?"),
                             12, true);
    }
    }
}

void greyIcon(QPainter &p, int index, const QPointF &at)
{
    // The one grey used for every icon on the strip. FlyOverPicture redraws each icon in its own
    // colour over this one.
    actionIcon(p, index, at, QColor(0x9c, 0xa6, 0xb8));
}

} // namespace

namespace FrameArt {

QPixmap TopPiece(int i)
{
    // Index 0 is the left end of the top border and the only piece with the title text. Index 1 is
    // the middle that gets stretched, and 2 is the right end.
    return draw(FrameLayout::topPiece(i), [i](QPainter &p, const QSize &s) {
        band(p, QRectF(0, 0, s.width(), s.height()), Qt::Horizontal);
        if (i != 0)
            return;
        p.setPen(Qt::white);
        // The text starts 8 pixels in and is centred down the piece's height.
        DesignFont::DrawText(p, QRectF(8, 0, s.width() - 8, s.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Velmora"), 11, true);
    });
}

QPixmap LeftPiece(int i)
{
    return draw(FrameLayout::leftPiece(i), [](QPainter &p, const QSize &s) {
        band(p, QRectF(0, 0, s.width(), s.height()), Qt::Vertical);
        p.setPen(frameDark().darker(160));
        // The x of width - 0.5 puts the 1-pixel pen on exactly the last pixel column instead of
        // splitting it over two.
        p.drawLine(QPointF(s.width() - 0.5, 0), QPointF(s.width() - 0.5, s.height()));
    });
}

QPixmap RightPiece(int i)
{
    return draw(FrameLayout::rightPiece(i), [i](QPainter &p, const QSize &s) {
        // The first kStripInset pixels are left as draw hands them over, because the panes overlap
        // that part.
        const QRectF panel(kStripInset, 0, s.width() - kStripInset, s.height());
        QLinearGradient g(panel.topLeft(), panel.topRight());
        g.setColorAt(0, frameDark().darker(130));
        g.setColorAt(0.6, frameDark());
        g.setColorAt(1, frameLight());
        p.fillRect(panel, g);
        // Only the bottom piece (index 2, 303 pixels high) holds the action icons.
        if (i != 2)
            return;
        // Each icon sits where its coloured fly-over picture is shown.
        const qreal hotSpotTop = 20.0 / Twips::kPerPixel;
        const qreal hotSpotHeight = 810.0 / Twips::kPerPixel;
        // Each icon sits 15 pixels into its spot and 4 pixels right of the inset.
        for (int icon = 0; icon < FrameLayout::kFlyOverCount; ++icon)
            greyIcon(p, icon, QPointF(kStripInset + 4, hotSpotTop + icon * hotSpotHeight + 15));
        // The help icon goes past the four stacked spots, near the help spot, which FrameLayout
        // puts 100 twips below the last one.
        greyIcon(p, FrameLayout::kFlyOverCount,
                 QPointF(kStripInset + 5, hotSpotTop + 4 * hotSpotHeight + 7));
    });
}

QPixmap BottomPiece(int i)
{
    // The gradient runs from dark at the top to light at the bottom, the reverse of band.
    return draw(FrameLayout::bottomPiece(i), [i](QPainter &p, const QSize &s) {
        QLinearGradient g(0, 0, 0, s.height());
        g.setColorAt(0, frameDark().darker(130));
        g.setColorAt(0.5, frameDark());
        g.setColorAt(1, frameLight());
        p.fillRect(QRectF(0, 0, s.width(), s.height()), g);
        if (i != 2)
            return;
        // The product's sign, under the web-link spot (the piece's right edge
        // lies 4 pixels in from the window's).
        p.translate(s.width() - (270 + 130 - 60) / double(Twips::kPerPixel),
                    130 / double(Twips::kPerPixel));
        threePeople(p, QSize(18, 18), true);
    });
}

QPixmap Separator()
{
    // Only rows 1 and 2 of the 4 are filled. The colour fades from frameDark to fully transparent
    // at the right.
    return draw(QSize(180, 4), [](QPainter &p, const QSize &s) {
        QLinearGradient g(0, 0, s.width(), 0);
        g.setColorAt(0, frameDark());
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(QRectF(0, 1, s.width(), 2), g);
    });
}

QPixmap StatusTriangle()
{
    return draw(QSize(15, 13),
                [](QPainter &p, const QSize &s) { triangle(p, s, QColor(Qt::white), true); });
}

QSize FlyOverSize(int index)
{
    // Side lengths in pixels for each fly-over index. The icons are designed on a 24-pixel square,
    // and FlyOverPicture scales them to these sizes.
    constexpr int kSides[FrameLayout::kFlyOverCount] = {24, 32, 24, 20};
    // An index out of range gives a default-constructed QSize.
    if (index < 0 || index >= FrameLayout::kFlyOverCount)
        return {};
    return QSize(kSides[index], kSides[index]);
}

QPixmap FlyOverPicture(int index)
{
    const QColor colours[FrameLayout::kFlyOverCount] = {
        QColor(0x2f, 0x8f, 0x3a), QColor(0xd8, 0x8a, 0x1c), QColor(0x25, 0x6f, 0xd1),
        QColor(0xb0, 0x3a, 0x2e)};
    const int side = FlyOverSize(index).width();
    if (side == 0)
        return {};
    return draw(QSize(side, side), [index, side, &colours](QPainter &p, const QSize &) {
        // For example, the Outbox picture (side 32) is scaled by 32 / 24 ≈ 1.33, and settings
        // (side 20) by about 0.83. The icon then starts one design unit in from the corner.
        const qreal scale = side / 24.0;
        p.scale(scale, scale);
        actionIcon(p, index, QPointF(1, 1), colours[index]);
    });
}

} // namespace FrameArt
