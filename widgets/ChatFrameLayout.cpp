#include "widgets/ChatFrameLayout.h"

#include <cmath>

namespace {

int whole(double v)
{
    return int(std::lround(v));
}

} // namespace

ChatFrameLayout::ChatFrameLayout()
{
    auto set = [this](Control c, int l, int t, int w, int h) {
        mRects[c] = {l, t, w, h};
    };
    set(imgTop1, 0, 0, 1605, 270);
    set(imgTop2, 1605, 0, 3435, 270);
    set(imgTop3, 5025, 0, 1605, 270);
    set(imgLeft1, 0, 240, 210, 1050);
    set(imgLeft2, 0, 1275, 210, 105);
    set(imgLeft3, 0, 1365, 210, 4545);
    set(imgRight1, 5910, 255, 735, 1050);
    set(imgRight2, 5910, 1245, 735, 3465);
    set(imgRight3, 5910, 4710, 735, 1050);
    set(imgBottom1, -15, 5805, 1605, 1035);
    set(imgBottom2, 1590, 5805, 3450, 1035);
    set(imgBottom3, 5040, 5805, 1605, 1035);
    set(imgBottom4, 0, 6840, 1605, 465);
    set(imgBottom5, 1605, 6840, 3450, 465);
    set(imgBottom6, 5040, 6840, 1605, 465);
    set(rtfMesreceive, 240, 255, 5625, 5025);
    set(pctChatbar, 210, 5400, 5865, 375);
    set(imgback, 0, 15, 5865, 360);
    set(imgmdResize, -30, 5790, 6645, 75);
    set(picVSplit, 15, 5760, 6600, 90);
    set(rtfmesSend, 150, 5850, 5460, 870);
    set(cmdSend, 5655, 5850, 870, 900);
    set(cmdSeal, 225, 375, 2925, 2190);
    set(lblstatus, 165, 6795, 45, 195);
    set(lblTitle, 2235, 0, 45, 195);
    set(lblChatUser, 6225, 960, 135, 780);
    set(imgClose, 6150, 345, 240, 240);
    set(imgMinimize, 6150, 660, 240, 240);
    set(ChkAllowEnter, 4305, 105, 195, 195);
    set(chkSeal, 5115, 90, 195, 195);
    set(lblAllowEnter, 4605, 90, 810, 195);
    set(lblSeal, 5415, 75, 360, 195);
}

ChatFrameLayout::Result ChatFrameLayout::Layout(int W, int H, int px)
{
    if (H < MinHeight)
        return Result::RaiseHeight;
    if (W < MinWidth)
        return Result::RaiseWidth;
    horizontal(W, px);
    vertical(H, px);
    return Result::Laid;
}

void ChatFrameLayout::horizontal(int W, int px)
{
    TwipRect *r = mRects.data();
    r[imgmdResize].L = 0;
    r[imgmdResize].W = W;
    r[imgLeft1].L = r[imgLeft2].L = r[imgLeft3].L = 0;
    r[imgTop1].L = 0;
    r[imgTop3].L = W - r[imgTop3].W - 5 * px;
    r[imgTop2].L = r[imgTop1].L + r[imgTop1].W;
    r[imgTop2].W = r[imgTop3].L - r[imgTop2].L;
    r[imgRight1].L = W - r[imgRight1].W - 5 * px;
    r[imgRight2].L = r[imgRight3].L = r[imgRight1].L;
    r[imgBottom1].L = 0;
    r[imgBottom3].L = W - r[imgBottom3].W - 5 * px;
    r[imgBottom2].L = r[imgBottom1].L + r[imgBottom1].W;
    r[imgBottom2].W = r[imgBottom3].L - r[imgBottom2].L;
    r[imgBottom5].W = r[imgBottom2].W;
    r[imgBottom4].L = r[imgBottom1].L;
    r[imgBottom5].L = r[imgBottom2].L;
    r[imgBottom6].L = r[imgBottom3].L;
    r[cmdSend].L = W - r[cmdSend].W - r[imgLeft1].W;
    r[rtfmesSend].L = r[imgLeft1].W;
    r[rtfmesSend].W = r[cmdSend].L - r[imgLeft1].W;
    const int statusLeftBefore = r[lblstatus].L;
    r[lblstatus].L = r[rtfmesSend].L + 100;
    r[lblstatus].W = r[imgRight1].L - statusLeftBefore;
    r[pctChatbar].L = r[rtfmesSend].L;
    r[pctChatbar].W = r[imgRight1].L - r[lblstatus].L + 250;
    r[imgback].L = 0;
    r[imgback].W = r[pctChatbar].W;
    r[imgClose].L = r[imgMinimize].L = r[imgRight1].L + 250;
    r[lblChatUser].L = r[imgRight1].L + 300;
    r[rtfMesreceive].L = r[rtfmesSend].L;
    r[rtfMesreceive].W = W - r[imgRight1].W - r[rtfmesSend].L + 150 - 6 * px;
    r[chkSeal].L = r[imgback].W - (r[chkSeal].W + r[lblSeal].W + 100);
    r[lblSeal].L = r[chkSeal].L + r[chkSeal].W + 50;
    r[lblSeal].T = r[chkSeal].T;
    r[ChkAllowEnter].L = r[chkSeal].L - (22 * px + r[lblAllowEnter].W);
    r[lblAllowEnter].L = r[ChkAllowEnter].L + r[ChkAllowEnter].W + 50;
    r[lblAllowEnter].T = r[ChkAllowEnter].T;
    r[lblTitle].L = (W - r[lblTitle].W) / 2;
    r[cmdSeal].W = r[rtfMesreceive].W - 50;
    r[picVSplit].W = r[imgmdResize].W;
}

void ChatFrameLayout::vertical(int H, int px)
{
    TwipRect *r = mRects.data();
    // The splitter keeps its distance from the bottom edge while that leaves
    // room above it; otherwise it steps down on every shrinking resize.
    if (SplitterTag.isEmpty())
        SplitterTag = QString::number(H - r[imgmdResize].T);
    const int d = whole(SplitterTag.toDouble());
    if (H - d < SplitTopLimit) {
        r[imgmdResize].T += 100;
        SplitterTag = QString::number(H - r[imgmdResize].T);
    } else if (d > 0) {
        r[imgmdResize].T = H - d;
    } else {
        r[imgmdResize].T = H - SplitTopLimit;
    }
    r[imgBottom4].T = H - r[imgBottom4].H - 6 * px;
    r[imgBottom5].T = r[imgBottom6].T = r[imgBottom4].T;
    r[imgBottom1].T = r[imgmdResize].T;
    if (r[imgBottom4].T - r[imgBottom1].T > 0)
        r[imgBottom1].H = r[imgBottom4].T - r[imgBottom1].T;
    for (Control c : {imgBottom2, imgBottom3}) {
        r[c].T = r[imgBottom1].T;
        r[c].H = r[imgBottom1].H;
    }
    r[imgTop1].T = r[imgTop2].T = r[imgTop3].T = 0;
    r[imgLeft1].T = r[imgTop1].H - 20;
    r[imgLeft3].T = r[imgmdResize].T - r[imgLeft3].H;
    r[imgLeft2].T = r[imgLeft1].T + r[imgLeft1].H;
    if (r[imgLeft2].T + r[imgLeft2].H < r[imgLeft3].T)
        r[imgLeft2].H = r[imgLeft3].T - r[imgLeft2].T;
    r[imgRight1].T = r[imgTop1].H - 20;
    r[imgRight2].T = r[imgRight1].T + r[imgRight1].H;
    r[imgRight3].T = r[imgBottom3].T - r[imgRight3].H;
    if (r[imgRight3].T - r[imgRight2].T > 0)
        r[imgRight2].H = r[imgRight3].T - r[imgRight2].T;
    r[rtfmesSend].T = r[imgBottom1].T + 80;
    r[lblstatus].T = H - 400;
    const int e = r[lblstatus].T - r[rtfmesSend].T - 2 * px;
    if (e > 0)
        r[rtfmesSend].H = e;
    r[pctChatbar].T = r[imgBottom1].T - r[pctChatbar].H;
    r[imgback].T = 0;
    r[imgback].H = r[pctChatbar].H;
    r[rtfMesreceive].T = r[imgTop1].H;
    if (r[pctChatbar].T - r[rtfMesreceive].T - px > 0)
        r[rtfMesreceive].H = r[pctChatbar].T - r[rtfMesreceive].T - px;
    if (r[imgBottom1].T - r[lblChatUser].T > 0)
        r[lblChatUser].H = r[imgBottom1].T - r[lblChatUser].T;
    r[cmdSend].T = r[rtfmesSend].T;
    r[cmdSend].H = r[rtfmesSend].H;
    r[chkSeal].T = (r[pctChatbar].H - r[chkSeal].H) / 2;
    r[ChkAllowEnter].T = (r[pctChatbar].H - r[ChkAllowEnter].H) / 2;
    r[lblSeal].T = r[chkSeal].T;
    r[lblAllowEnter].T = r[ChkAllowEnter].T;
    r[cmdSeal].T = r[rtfMesreceive].T;
    if (r[rtfMesreceive].H - 50 > 0)
        r[cmdSeal].H = r[rtfMesreceive].H - 50;
}

void ChatFrameLayout::PlaceSplitter(int H, int hl, int screenTop)
{
    int top = hl;
    if (screenTop + SplitBottomLimit >= hl)
        top = screenTop + SplitBottomLimit;
    else if (H - SplitBottomLimit <= hl)
        top = H - SplitBottomLimit;
    mRects[imgmdResize].T = top;
    mRects[picVSplit].T = top;
    SplitterTag = QString::number(H - top);
}

int ChatFrameLayout::DragBarTop(int H, int mouseY) const
{
    const int t = mRects[imgmdResize].T + mouseY;
    if (t < SplitTopLimit)
        return SplitTopLimit;
    if (H - SplitBottomLimit >= t)
        return t;
    return H - SplitBottomLimit;
}

bool ChatFrameLayout::DropSplitter(int H, int barTop)
{
    if (barTop == H - whole(SplitterTag.toDouble()))
        return false;
    mRects[imgmdResize].T = barTop;
    mRects[picVSplit].T = barTop;
    SplitterTag = QString::number(H - barTop);
    return true;
}
