/*
 * Computes the twip rectangles of a window's skinned frame, its typing band, its check boxes and
 * its split line from the window's size and a few fixed offsets. LayAcross and LaySendAreaAcross
 * write only Lefts and widths, and LayDown and LaySendAreaDown write only Tops and heights, so
 * each pair can run in either order. Each routine writes straight into rectangles the caller owns.
 * SetSize keeps a stretched size from going negative.
 */
#include "widgets/SkinFrameGeometry.h"

namespace SkinFrameGeometry {

void SetSize(int &field, int value)
{
    // A window smaller than its fixed pieces keeps the stretched size it last had.
    if (value >= 0)
        field = value;
}

void LayAcross(const SkinFrameRects &f, int W, int px)
{
    TwipRect *t = f.top;
    TwipRect *r = f.right;
    TwipRect *b = f.bottom;
    f.left[0].L = f.left[1].L = f.left[2].L = 0;
    t[0].L = 0;
    // With W = 6000, px = 15 and t[2].W = 300, the right corner starts at 5625; with t[0].W = 300
    // the middle piece spans 300 to 5625, 5325 wide.
    t[2].L = W - t[2].W - 5 * px;
    t[1].L = t[0].L + t[0].W;
    SetSize(t[1].W, t[2].L - t[1].L);
    r[0].L = W - r[0].W - 5 * px;
    r[1].L = r[2].L = r[0].L;
    b[0].L = 0;
    b[2].L = W - b[2].W - 5 * px;
    b[1].L = b[0].L + b[0].W;
    SetSize(b[1].W, b[2].L - b[1].L);
    SetSize(b[4].W, b[1].W);
    b[3].L = b[0].L;
    b[4].L = b[1].L;
    b[5].L = b[2].L;
}

void LayDown(const SkinFrameRects &f, int H, int splitTop, int stripGap)
{
    TwipRect *t = f.top;
    TwipRect *l = f.left;
    TwipRect *r = f.right;
    TwipRect *b = f.bottom;
    // With H = 6000, b[3].H = 200 and stripGap = 60, the strip starts at 5740; a split at 4000
    // gives the band 1740.
    b[3].T = H - b[3].H - stripGap;
    b[4].T = b[5].T = b[3].T;
    b[0].T = splitTop;
    if (b[3].T - b[0].T > 0)
        b[0].H = b[3].T - b[0].T;
    for (int i : {1, 2}) {
        b[i].T = b[0].T;
        b[i].H = b[0].H;
    }
    t[0].T = t[1].T = t[2].T = 0;
    // The side pieces start 20 twips up inside the top pieces, so the two overlap.
    l[0].T = t[0].H - 20;
    l[2].T = splitTop - l[2].H;
    l[1].T = l[0].T + l[0].H;
    r[0].T = t[0].H - 20;
    r[1].T = r[0].T + r[0].H;
    r[2].T = b[2].T - r[2].H;
}

void LaySendAreaAcross(const SendAreaRects &a, int W, int edgeW, int panelL)
{
    a.button.L = W - a.button.W - edgeW;
    a.send.L = edgeW;
    SetSize(a.send.W, a.button.L - a.send.L);
    a.status.L = a.send.L + 100;
    a.bar.L = a.send.L;
    SetSize(a.bar.W, panelL - a.status.L + 250);
    a.back.L = 0;
    SetSize(a.back.W, a.bar.W);
}

void LaySendAreaDown(const SendAreaRects &a, int H, int bandTop, int py)
{
    a.send.T = bandTop + 80;
    a.status.T = H - 400;
    // With bandTop = 4000, H = 6000 and py = 15, the box runs from 4080 and is 1490 high.
    const int e = a.status.T - a.send.T - 2 * py;
    if (e > 0)
        a.send.H = e;
    a.bar.T = bandTop - a.bar.H;
    a.back.T = 0;
    a.back.H = a.bar.H;
    a.button.T = a.send.T;
    a.button.H = a.send.H;
}

void PlaceCheckAtRight(TwipRect &box, TwipRect &caption, int right)
{
    box.L = right - (box.W + caption.W + 100);
    caption.L = box.L + box.W + 50;
    caption.T = box.T;
}

void CentreCheck(TwipRect &box, TwipRect &caption, int barH)
{
    // Integer halving: a 195-high box in a 300 bar sits at 52.
    box.T = (barH - box.H) / 2;
    caption.T = box.T;
}

int FollowSplit(int top, int H, int gap, bool tooHigh, int fallbackGap, QString &tag)
{
    if (tooHigh) {
        top += 100;
        tag = QString::number(H - top);
        return top;
    }
    if (gap > 0)
        return H - gap;
    return H - fallbackGap;
}

int Within(int at, int low, int high, int belowLow)
{
    if (at < low)
        return belowLow;
    if (at <= high)
        return at;
    return high;
}

int AtLoad(int stored, int low, int high)
{
    // A stored value equal to a limit also returns that limit.
    if (low >= stored)
        return low;
    if (high <= stored)
        return high;
    return stored;
}

void SetSplit(TwipRect &grip, TwipRect &bar, QString &tag, int H, int top)
{
    grip.T = top;
    bar.T = top;
    tag = QString::number(H - top);
}

} // namespace SkinFrameGeometry
