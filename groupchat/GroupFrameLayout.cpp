#include "groupchat/GroupFrameLayout.h"

#include <cmath>

namespace {

// The nearest whole number, a half going to the even neighbour.
int whole(double v)
{
    return int(std::nearbyint(v));
}

// The number a Tag text starts with; 0 when it starts with none.
double leadingNumber(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    bool point = false;
    while (end < t.size() && (t[end].isDigit() || (!point && t[end] == QLatin1Char('.')))) {
        point = point || t[end] == QLatin1Char('.');
        ++end;
    }
    return t.left(end).toDouble();
}

// A control refuses a negative size and keeps the one it has.
void setSize(int &field, int value)
{
    if (value >= 0)
        field = value;
}

} // namespace

GroupFrameLayout::GroupFrameLayout()
{
    auto set = [this](Control c, int l, int t, int w, int h) {
        mRects[c] = {l, t, w, h};
    };
    set(imgTop1, 0, 0, 1605, 270);
    set(imgTop2, 1605, 0, 3450, 270);
    set(imgTop3, 5055, 0, 1605, 270);
    set(lblTitle, 1125, 15, 45, 195);
    set(imgLeft1, -15, 240, 210, 1050);
    set(imgLeft2, -15, 1275, 210, 105);
    set(imgLeft3, -15, 1380, 210, 4545);
    set(imgRight1, 5880, 255, 735, 1050);
    set(imgRight2, 5880, 1245, 735, 3510);
    set(imgRight3, 5880, 4740, 735, 1050);
    set(imgBottom1, 0, 5865, 1605, 1035);
    set(imgBottom2, 1605, 5865, 3450, 1035);
    set(imgBottom3, 5055, 5865, 1605, 1035);
    set(imgBottom4, 0, 6900, 1605, 465);
    set(imgBottom5, 1605, 6900, 3450, 465);
    set(imgBottom6, 5040, 6900, 1605, 465);
    set(imgClose, 6135, 315, 240, 240);
    set(imgMinimize, 6135, 630, 240, 240);
    for (int i = 0; i < 4; ++i)
        set(Control(imgGroup0 + i), 6105, 1410 + 330 * i, 330, 315);
    set(rtfMesreceive, 225, 330, 3615, 4920);
    set(imgHSplit, 3900, 285, 60, 5235);
    set(imgCtResize, 3885, 270, 90, 5100);
    set(picHSplit, 3615, 270, 105, 5115);
    set(tvwGroupUsers, 4110, 285, 1935, 5040);
    set(imgmdResize, 15, 5910, 6645, 60);
    set(picVSplit, 30, 5790, 6600, 90);
    set(picChatbar, 195, 5385, 5880, 420);
    set(imgback, 0, 15, 5865, 390);
    set(ChkAllowEnter, 4605, 105, 195, 195);
    set(lblAllowEnter, 4890, 105, 810, 195);
    set(rtfmesSend, 135, 6060, 4950, 780);
    set(cmdSend, 5280, 6060, 945, 810);
    set(lblstatus, 255, 6840, 45, 195);
    set(imgrtResize, 6540, 15, 90, 7050);
    set(imgbtResize, 0, 7260, 6495, 90);
    set(imgallResize, 6480, 7185, 195, 195);
}

GroupFrameLayout::Result GroupFrameLayout::Layout(const TwipBounds &window, int tpx, int tpy)
{
    const int W = window.W;
    const int H = window.H;
    if (H < MinHeight)
        return Result::RaiseHeight;
    if (W < MinWidth)
        return Result::RaiseWidth;
    TwipRect *r = mRects.data();

    r[imgrtResize].L = W - r[imgrtResize].W;
    r[imgrtResize].T = 0;
    setSize(r[imgrtResize].H, H - 200);
    r[imgbtResize].T = H - r[imgbtResize].H;
    setSize(r[imgbtResize].W, W - 200);
    r[imgallResize].T = r[imgrtResize].H;
    r[imgallResize].L = r[imgbtResize].W;

    r[imgLeft1].L = r[imgLeft2].L = r[imgLeft3].L = 0;
    r[imgTop1].L = 0;
    r[imgTop3].L = W - r[imgTop3].W - 5 * tpx;
    r[imgTop2].L = r[imgTop1].L + r[imgTop1].W;
    setSize(r[imgTop2].W, r[imgTop3].L - r[imgTop2].L);
    r[imgRight1].L = W - r[imgRight1].W - 5 * tpx;
    r[imgRight2].L = r[imgRight3].L = r[imgRight1].L;
    r[imgBottom1].L = 0;
    r[imgBottom3].L = W - r[imgBottom3].W - 5 * tpx;
    r[imgBottom2].L = r[imgBottom1].L + r[imgBottom1].W;
    setSize(r[imgBottom2].W, r[imgBottom3].L - r[imgBottom2].L);
    setSize(r[imgBottom5].W, r[imgBottom2].W);
    r[imgBottom6].L = r[imgBottom3].L;

    // The tree keeps its width and follows the right strip.
    r[tvwGroupUsers].L = r[imgRight3].L - r[tvwGroupUsers].W + 150;
    r[imgHSplit].L = r[tvwGroupUsers].L - r[imgHSplit].W;
    r[imgCtResize].L = r[imgHSplit].L;
    for (int i = 0; i < 4; ++i)
        r[imgGroup0 + i].L = r[imgRight1].L + 230;
    r[cmdSend].L = W - r[cmdSend].W - r[imgLeft1].W;
    r[rtfmesSend].L = r[imgLeft1].W;
    r[rtfMesreceive].L = r[imgLeft1].W;
    setSize(r[rtfmesSend].W, r[cmdSend].L - r[rtfmesSend].L);
    setSize(r[rtfMesreceive].W, r[imgHSplit].L - r[rtfMesreceive].L);
    r[lblstatus].L = r[rtfmesSend].L + 100;
    setSize(r[lblstatus].W, W - r[imgRight1].W - 250);
    r[picChatbar].L = r[rtfmesSend].L;
    setSize(r[picChatbar].W, r[imgRight1].L - r[lblstatus].L + 250);
    r[imgback].L = 0;
    setSize(r[imgback].W, r[picChatbar].W);
    r[ChkAllowEnter].L = r[imgback].W - (r[ChkAllowEnter].W + r[lblAllowEnter].W + 100);
    r[lblAllowEnter].L = r[ChkAllowEnter].L + r[ChkAllowEnter].W + 50;
    r[lblAllowEnter].T = r[ChkAllowEnter].T;
    r[imgClose].L = r[imgRight1].L + 230;
    r[imgMinimize].L = r[imgClose].L;
    r[lblTitle].L = (W - r[lblTitle].W) / 2;
    setSize(r[imgmdResize].W, W);
    setSize(r[picVSplit].W, r[imgmdResize].W);

    // The area below the split line keeps its height, unless that would put
    // the line above the bottom of the group icons: then it steps 100 down.
    if (SplitTag.isEmpty())
        SplitTag = QString::number(H - r[imgmdResize].T);
    const int t = whole(leadingNumber(SplitTag));
    if (r[imgGroup3].T + r[imgGroup3].H > H - t) {
        r[imgmdResize].T += 100;
        SplitTag = QString::number(H - r[imgmdResize].T);
    } else if (t > 0) {
        r[imgmdResize].T = H - t;
    } else {
        r[imgmdResize].T = H - SplitTopLimit;
    }

    r[imgBottom4].T = H - r[imgBottom4].H - 5 * tpy;
    r[imgBottom5].T = r[imgBottom6].T = r[imgBottom4].T;
    r[imgBottom1].T = r[imgmdResize].T;
    const int d = r[imgBottom4].T - r[imgBottom1].T;
    if (d > 0)
        r[imgBottom1].H = d;
    for (Control c : {imgBottom2, imgBottom3}) {
        r[c].H = r[imgBottom1].H;
        r[c].T = r[imgBottom1].T;
    }
    r[imgTop1].T = r[imgTop2].T = r[imgTop3].T = 0;
    r[imgLeft1].T = r[imgTop1].H - 20;
    r[imgLeft3].T = r[imgmdResize].T - r[imgLeft3].H;
    r[imgLeft2].T = r[imgLeft1].T + r[imgLeft1].H;
    if (r[imgLeft3].T - r[imgLeft2].T > 0)
        r[imgLeft2].H = r[imgLeft3].T - r[imgLeft2].T;
    r[imgRight1].T = r[imgTop1].H - 20;
    r[imgRight2].T = r[imgRight1].T + r[imgRight1].H;
    r[imgRight3].T = r[imgBottom3].T - r[imgRight3].H;
    setSize(r[imgRight2].H, r[imgRight3].T - r[imgRight2].T);
    r[rtfmesSend].T = r[imgBottom1].T + 80;
    r[lblstatus].T = H - 400;
    const int e = r[lblstatus].T - r[rtfmesSend].T - 2 * tpy;
    if (e > 0)
        r[rtfmesSend].H = e;
    r[picChatbar].T = r[imgBottom1].T - r[picChatbar].H;
    r[imgHSplit].T = r[imgTop1].H;
    r[imgCtResize].T = r[imgHSplit].T;
    setSize(r[imgHSplit].H, r[picChatbar].T - r[imgHSplit].T);
    setSize(r[imgCtResize].H, r[imgHSplit].H);
    r[imgback].T = 0;
    r[imgback].H = r[picChatbar].H;
    r[rtfMesreceive].T = r[imgTop1].H + 20;
    setSize(r[rtfMesreceive].H, r[picChatbar].T - r[rtfMesreceive].T);
    r[tvwGroupUsers].T = r[rtfMesreceive].T;
    r[tvwGroupUsers].H = r[rtfMesreceive].H;
    r[cmdSend].T = r[rtfmesSend].T;
    r[cmdSend].H = r[rtfmesSend].H;
    r[picVSplit].T = r[imgmdResize].T;
    r[ChkAllowEnter].T = (r[picChatbar].H - r[ChkAllowEnter].H) / 2;
    r[lblAllowEnter].T = r[ChkAllowEnter].T;

    if (RecordTag == QLatin1String("Normal"))
        Restore = window;
    return Result::Laid;
}

void GroupFrameLayout::PlaceSplitter(int H, int hl)
{
    int top = hl;
    if (SendAreaLimit >= hl)
        top = SendAreaLimit;
    else if (H - SendAreaLimit <= hl)
        top = H - SendAreaLimit;
    mRects[imgmdResize].T = top;
    mRects[picVSplit].T = top;
    SplitTag = QString::number(H - top);
}

int GroupFrameLayout::SideBarLeft(int W, int x) const
{
    const int at = mRects[imgCtResize].L + x;
    if (at < SideLimit)
        return SideStop;
    if (at <= W - SideLimit)
        return at;
    return W - SideLimit;
}

void GroupFrameLayout::DropSideSplitter(int barLeft, int tpx)
{
    TwipRect *r = mRects.data();
    r[imgHSplit].L = barLeft;
    setSize(r[rtfMesreceive].W, r[imgHSplit].L - r[rtfMesreceive].L);
    r[tvwGroupUsers].L = r[imgHSplit].L + r[imgHSplit].W + tpx;
    setSize(r[tvwGroupUsers].W, r[imgRight3].L - r[tvwGroupUsers].L + 10 * tpx);
    r[imgCtResize].L = r[imgHSplit].L;
}

int GroupFrameLayout::SplitBarTop(int H, int y) const
{
    const int at = mRects[imgmdResize].T + y;
    if (at < SplitTopLimit)
        return SplitTopLimit;
    if (at <= H - SendAreaLimit)
        return at;
    return H - SendAreaLimit;
}

bool GroupFrameLayout::DropSplitter(const TwipBounds &window, int barTop, int tpx, int tpy)
{
    if (window.H - leadingNumber(SplitTag) == barTop)
        return false;
    mRects[imgmdResize].T = barTop;
    SplitTag = QString::number(window.H - barTop);
    RecordTag.clear();
    Layout(window, tpx, tpy);
    RecordTag = QStringLiteral("Normal");
    return true;
}

bool GroupFrameLayout::TitleDoubleClick(const TwipBounds &current, int SW, int SH, int tpx, int tpy,
                                        TwipBounds &target)
{
    if (SizeTag == QLatin1String("Normal")) {
        Restore = current;
        RecordTag.clear();
        target = {whole(SW / 30.0), whole(SH / 22.0), whole(SW - SW / double(tpx)),
                  whole(SH - 2 * (SH / double(tpy)))};
        return true;
    }
    if (SizeTag == QLatin1String("Maximized")) {
        RecordTag = QStringLiteral("Normal");
        target = Restore;
        return true;
    }
    return false;
}

void GroupFrameLayout::FinishTitleDoubleClick()
{
    if (SizeTag == QLatin1String("Normal")) {
        SizeTag = QStringLiteral("Maximized");
        RecordTag = QStringLiteral("Normal");
    } else if (SizeTag == QLatin1String("Maximized")) {
        SizeTag = QStringLiteral("Normal");
    }
}
