/*
 * Works out the main window's layout in twips from the window rectangle and the screen size.
 * compute fills one FrameLayout in stages: it clamps the position, sizes the twelve edge pieces
 * from their pixel design sizes, places everything across, places it down, and finally derives the
 * shared pane rectangle and the fly-over spots. The later stages read rectangles set by the
 * earlier ones, so their order matters. A window smaller than kMinHeight or kMinWidth returns
 * early with only position and resizeTo set.
 */
#include "mainwindow/FrameLayout.h"

namespace {

// Fixed offsets and sizes, already in twips. Unlike the edge pieces, they are not multiplied by px
// or pxV.
constexpr int kPaneLeft = 210;
constexpr int kTabStripHeight = 270;
constexpr QSize kRoundButton(240, 240);
constexpr QSize kWebLink(270, 270);
constexpr QSize kFlyOver(480, 810);
constexpr QSize kFlyHelp(300, 285);

} // namespace

QSize FrameLayout::topPiece(int i)
{
    // Index 1 is the 8-pixel middle piece that compute stretches. Every other index gets the
    // 107-pixel end size.
    return i == 1 ? QSize(8, 18) : QSize(107, 18);
}

QSize FrameLayout::leftPiece(int i)
{
    // Index 0 is the 70-pixel top, 1 the stretched middle, and any other index the 303-pixel
    // bottom.
    return QSize(14, i == 0 ? 70 : i == 1 ? 7 : 303);
}

QSize FrameLayout::rightPiece(int i)
{
    return QSize(49, i == 0 ? 70 : i == 1 ? 7 : 303);
}

QSize FrameLayout::bottomPiece(int i)
{
    return i == 1 ? QSize(8, 50) : QSize(107, 50);
}

FrameLayout FrameLayout::compute(const Input &in)
{
    FrameLayout l;
    const int px = in.px;
    const int W = in.window.width();
    const int H = in.window.height();
    // Scales a pixel size by px across and pxV down. For example, 107x18 at 15 twips per pixel
    // both ways gives 1605x270.
    auto twips = [&](QSize pixels) {
        return QSize(pixels.width() * px, pixels.height() * in.pxV);
    };

    // The window is only moved left or up, far enough that its right and bottom edges stay on the
    // screen. A window larger than the screen ends up at a negative coordinate.
    QPoint pos = in.window.topLeft();
    if (pos.x() + W > in.screen.width())
        pos.setX(in.screen.width() - W);
    if (pos.y() + H > in.screen.height())
        pos.setY(in.screen.height() - H);
    l.position = pos;

    // Height is checked first. A window too small both ways gets its height fixed on this pass and
    // its width on the next.
    if (H < kMinHeight) {
        l.resizeTo = QSize(W, kMinHeight);
        return l;
    }
    if (W < kMinWidth) {
        l.resizeTo = QSize(kMinWidth, H);
        return l;
    }

    for (int i = 0; i < 3; ++i) {
        l.imgTop[i].setSize(twips(topPiece(i)));
        l.imgLeft[i].setSize(twips(leftPiece(i)));
        l.imgRight[i].setSize(twips(rightPiece(i)));
        l.imgBottom[i].setSize(twips(bottomPiece(i)));
    }

    // Across.
    for (QRect &r : l.imgLeft)
        r.moveLeft(0);
    l.imgTop[0].moveLeft(0);
    // The right end ends 4 pixels short of the window's right edge.
    l.imgTop[2].moveLeft(W - l.imgTop[2].width() - 4 * px);
    // The middle piece fills the gap between the two ends. For example, with W = 9000 and px = 15,
    // the right end starts at 9000 - 1605 - 60 = 7335, so the middle starts at 1605 and is 5730
    // wide.
    l.imgTop[1].moveLeft(l.imgTop[0].left() + l.imgTop[0].width());
    l.imgTop[1].setWidth(l.imgTop[2].left() - l.imgTop[1].left());
    for (QRect &r : l.imgRight)
        r.moveLeft(W - l.imgRight[0].width() - 4 * px);
    l.imgClose = QRect(QPoint(l.imgRight[0].left() + 230, 0), kRoundButton);
    l.imgBottom[0].moveLeft(0);
    l.imgBottom[2].moveLeft(W - l.imgBottom[2].width() - 4 * px);
    l.imgBottom[1].moveLeft(l.imgBottom[0].left() + l.imgBottom[0].width());
    l.imgBottom[1].setWidth(l.imgBottom[2].left() - l.imgBottom[1].left());
    l.lblstatus = QRect(QPoint(200, 0), in.lblstatus);
    l.imgTitle = QRect(QPoint(l.imgLeft[0].width() + 20, 0), kRoundButton);
    // The width stays 0 for now; it is set once the pane width is known.
    l.txtstatus = QRect(l.imgLeft[0].width() + l.imgTitle.width() + 70, 0, 0, in.txtstatusHeight);
    // The separator spans two thirds of the window (9000 gives 6000), using integer division.
    l.imgSep = QRect(kPaneLeft, 0, W * 60 / 90, 4 * in.pxV);
    l.imgStatus = QRect(l.lblstatus.left() + l.lblstatus.width() + 30, 0, 15 * px, 13 * in.pxV);
    l.lblWebLink = QRect(QPoint(W - (kWebLink.width() + 130), 0), kWebLink);

    // Down.
    for (QRect &r : l.imgTop)
        r.moveTop(0);
    for (QRect &r : l.imgBottom)
        r.moveTop(H - l.imgBottom[0].height() - 6 * in.pxV);
    // The side strips start 20 twips above the bottom of the top border, so the two overlap.
    l.imgLeft[0].moveTop(l.imgTop[0].height() - 20);
    // The bottom side piece ends at H minus the bottom row's height. That is 6*pxV below the
    // bottom row's top, because the bottom row is lifted by that amount.
    l.imgLeft[2].moveTop(H - l.imgLeft[2].height() - l.imgBottom[0].height());
    l.imgLeft[1].moveTop(l.imgLeft[0].top() + l.imgLeft[0].height());
    // The middle side piece stretches to meet the bottom one.
    l.imgLeft[1].setHeight(l.imgLeft[2].top() - l.imgLeft[1].top());
    l.imgRight[0].moveTop(l.imgTop[0].height() - 20);
    // The right strip copies the left strip's tops, so the two sides stay level.
    l.imgRight[2].moveTop(l.imgLeft[2].top());
    l.imgRight[1].moveTop(l.imgLeft[1].top());
    l.imgRight[1].setHeight(l.imgRight[2].top() - l.imgRight[1].top());
    l.imgClose.moveTop(l.imgTop[0].height() + 100);
    l.imgTitle.moveTop(l.imgTop[0].height() + 100);
    // The status text's bottom lines up with the title picture's bottom.
    l.txtstatus.moveTop(l.imgTitle.top() + l.imgTitle.height() - l.txtstatus.height());
    l.lblstatus.moveTop(l.imgBottom[0].top() + 200);
    l.imgStatus.moveTop(l.lblstatus.top() + l.lblstatus.height() - l.imgStatus.height());
    l.imgSep.moveTop(l.imgTitle.top() + l.imgTitle.height() + 50);
    // The panes start 50 twips below the separator.
    const int paneTop = l.imgSep.top() + l.imgSep.height() + 50;
    l.lblWebLink.moveTop(l.imgBottom[2].top() + 130);

    // Tab strip and panes, which share one rectangle.
    const int paneWidth = W - (l.imgRight[2].width() + l.imgLeft[2].width()) + 6 * px;
    // The tab strip sits directly on top of the bottom row, and the panes end where it begins.
    l.picTabBg =
        QRect(kPaneLeft, l.imgBottom[2].top() - kTabStripHeight, paneWidth, kTabStripHeight);
    const int paneHeight =
        H - (paneTop + l.imgBottom[0].height() + l.picTabBg.height()) - 6 * in.pxV;
    l.tvwUsers = QRect(kPaneLeft, paneTop, paneWidth, paneHeight);
    // All three panes get the same rectangle.
    l.fraReminders = l.tvwUsers;
    l.fraNotes = l.tvwUsers;
    l.txtstatus.setWidth(l.tvwUsers.width() - 25 * px);

    // The action bar's hot spots, stacked without gaps, and the help spot.
    int top = l.imgRight[2].top() + 20;
    for (QRect &r : l.lblFlyOver) {
        r = QRect(QPoint(l.imgRight[0].left() + 150, top), kFlyOver);
        top += r.height();
    }
    // The help spot goes 100 twips below the last spot and 60 twips to the right of the spots'
    // left edge.
    l.lblFlyHelp = QRect(QPoint(l.lblFlyOver[0].left() + 60, top + 100), kFlyHelp);
    return l;
}
