/*
 * Computes, in twips, the rectangle of every piece of the group window's frame and controls,
 * without touching any widget. The constructor records each piece's design rectangle as Left, Top,
 * Width and Height. Layout then moves and sizes them for the window's bounds, with
 * SkinFrameGeometry laying out the frame strips and the send area. The splitter methods clamp a
 * drag bar's position. The side splitter's drop moves pieces directly, while the horizontal one
 * stores its new distance in SplitTag and reruns Layout. SizeTag, RecordTag and Restore carry the
 * maximise and restore state through TitleDoubleClick, Layout and FinishTitleDoubleClick.
 */
#include "groupchat/GroupFrameLayout.h"

#include "platform/Twips.h"

#include <cmath>

namespace {

// The nearest whole number, a half going to the even neighbour.
int whole(double v)
{
    // Under the default rounding mode, 2.5 gives 2 and 3.5 gives 4.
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
    // Only the first point belongs to the number, so "1.2.3" reads as 1.2 and "12px" as 12.
    while (end < t.size() && (t[end].isDigit() || (!point && t[end] == QLatin1Char('.')))) {
        point = point || t[end] == QLatin1Char('.');
        ++end;
    }
    return t.left(end).toDouble();
}

// A control refuses a negative size and keeps the one it has.
using SkinFrameGeometry::SetSize;

} // namespace

GroupFrameLayout::GroupFrameLayout()
    : SkinFrameLayout(ControlCount)
{
    // Neighbouring strips meet exactly: imgTop2 starts at 1605, where imgTop1 ends, and imgTop3
    // starts at 1605 + 3450 = 5055.
    Design(imgTop1, 0, 0, 1605, 270);
    Design(imgTop2, 1605, 0, 3450, 270);
    Design(imgTop3, 5055, 0, 1605, 270);
    Design(lblTitle, 1125, 15, 45, 195);
    Design(imgLeft1, -15, 240, 210, 1050);
    Design(imgLeft2, -15, 1275, 210, 105);
    Design(imgLeft3, -15, 1380, 210, 4545);
    Design(imgRight1, 5880, 255, 735, 1050);
    Design(imgRight2, 5880, 1245, 735, 3510);
    Design(imgRight3, 5880, 4740, 735, 1050);
    Design(imgBottom1, 0, 5865, 1605, 1035);
    Design(imgBottom2, 1605, 5865, 3450, 1035);
    Design(imgBottom3, 5055, 5865, 1605, 1035);
    Design(imgBottom4, 0, 6900, 1605, 465);
    Design(imgBottom5, 1605, 6900, 3450, 465);
    Design(imgBottom6, 5040, 6900, 1605, 465);
    Design(imgClose, 6135, 315, 240, 240);
    Design(imgMinimize, 6135, 630, 240, 240);
    for (int i = 0; i < 4; ++i)
        Design(imgGroup0 + i, 6105, 1410 + 330 * i, 330, 315);
    Design(rtfMesreceive, 225, 330, 3615, 4920);
    Design(imgHSplit, 3900, 285, 60, 5235);
    Design(imgCtResize, 3885, 270, 90, 5100);
    Design(picHSplit, 3615, 270, 105, 5115);
    Design(tvwGroupUsers, 4110, 285, 1935, 5040);
    Design(imgmdResize, 15, 5910, 6645, 60);
    Design(picVSplit, 30, 5790, 6600, 90);
    Design(picChatbar, 195, 5385, 5880, 420);
    Design(imgback, 0, 15, 5865, 390);
    Design(ChkAllowEnter, 4605, 105, 195, 195);
    Design(lblAllowEnter, 4890, 105, 810, 195);
    Design(rtfmesSend, 135, 6060, 4950, 780);
    Design(cmdSend, 5280, 6060, 945, 810);
    Design(lblstatus, 255, 6840, 45, 195);
    Design(imgrtResize, 6540, 15, 90, 7050);
    Design(imgbtResize, 0, 7260, 6495, 90);
    Design(imgallResize, 6480, 7185, 195, 195);
}

GroupFrameLayout::Result GroupFrameLayout::Layout(const TwipBounds &window, int tpx, int tpy)
{
    const int W = window.W;
    const int H = window.H;
    // A window is sized in whole pixels, to the nearest: one at the pixel
    // nearest to the minimum is at the minimum.
    if (Twips::ToPixels(H) < Twips::ToPixels(MinHeight))
        return Result::RaiseHeight;
    // Height is checked first, so a window too small both ways gets RaiseHeight, and the rerun
    // then reports RaiseWidth.
    if (Twips::ToPixels(W) < Twips::ToPixels(MinWidth))
        return Result::RaiseWidth;
    namespace G = SkinFrameGeometry;
    // Writes through r change the stored rectangles that the window applies afterwards.
    TwipRect *r = mRects.data();

    // The right and bottom grips hug their edges and stop 200 short of the corner, where
    // imgallResize sits at the end of both.
    r[imgrtResize].L = W - r[imgrtResize].W;
    r[imgrtResize].T = 0;
    SetSize(r[imgrtResize].H, H - 200);
    r[imgbtResize].T = H - r[imgbtResize].H;
    SetSize(r[imgbtResize].W, W - 200);
    r[imgallResize].T = r[imgrtResize].H;
    r[imgallResize].L = r[imgbtResize].W;

    // This must run before the lines below, which read the Left of imgRight1 and imgRight3.
    G::LayAcross(frame(), W, tpx);

    // The tree keeps its width and follows the right strip.
    r[tvwGroupUsers].L = r[imgRight3].L - r[tvwGroupUsers].W + 150;
    r[imgHSplit].L = r[tvwGroupUsers].L - r[imgHSplit].W;
    r[imgCtResize].L = r[imgHSplit].L;
    for (int i = 0; i < 4; ++i)
        r[imgGroup0 + i].L = r[imgRight1].L + 230;
    const SendAreaRects area{r[picChatbar], r[imgback], r[rtfmesSend], r[cmdSend], r[lblstatus]};
    G::LaySendAreaAcross(area, W, r[imgLeft1].W, r[imgRight1].L);
    r[rtfMesreceive].L = r[imgLeft1].W;
    SetSize(r[rtfMesreceive].W, r[imgHSplit].L - r[rtfMesreceive].L);
    SetSize(r[lblstatus].W, W - r[imgRight1].W - 250);
    G::PlaceCheckAtRight(r[ChkAllowEnter], r[lblAllowEnter], r[imgback].W);
    r[imgClose].L = r[imgRight1].L + 230;
    r[imgMinimize].L = r[imgClose].L;
    // With W 6645 and the title 45 wide, Left is (6645 - 45) / 2 = 3300.
    r[lblTitle].L = (W - r[lblTitle].W) / 2;
    SetSize(r[imgmdResize].W, W);
    SetSize(r[picVSplit].W, r[imgmdResize].W);

    // The area below the split line keeps its height, unless that would put
    // the line above the bottom of the group icons: then it steps 100 down.
    if (SplitTag.isEmpty())
        SplitTag = QString::number(H - r[imgmdResize].T);
    const int t = whole(leadingNumber(SplitTag));
    r[imgmdResize].T = G::FollowSplit(
        r[imgmdResize].T, H, t, r[imgGroup3].T + r[imgGroup3].H > H - t, SplitTopLimit, SplitTag);
    // Vertical frame positions depend on the split top, so they are laid out only after it is
    // settled.
    G::LayDown(frame(), H, r[imgmdResize].T, 5 * tpy);
    // imgLeft2 keeps its height when imgLeft3 would not start below it.
    if (r[imgLeft3].T - r[imgLeft2].T > 0)
        r[imgLeft2].H = r[imgLeft3].T - r[imgLeft2].T;
    SetSize(r[imgRight2].H, r[imgRight3].T - r[imgRight2].T);
    G::LaySendAreaDown(area, H, r[imgBottom1].T, tpy);
    r[imgHSplit].T = r[imgTop1].H;
    r[imgCtResize].T = r[imgHSplit].T;
    SetSize(r[imgHSplit].H, r[picChatbar].T - r[imgHSplit].T);
    SetSize(r[imgCtResize].H, r[imgHSplit].H);
    r[rtfMesreceive].T = r[imgTop1].H + 20;
    SetSize(r[rtfMesreceive].H, r[picChatbar].T - r[rtfMesreceive].T);
    // The tree shares the receive box's top and height, so both end at the chat bar.
    r[tvwGroupUsers].T = r[rtfMesreceive].T;
    r[tvwGroupUsers].H = r[rtfMesreceive].H;
    r[picVSplit].T = r[imgmdResize].T;
    G::CentreCheck(r[ChkAllowEnter], r[lblAllowEnter], r[picChatbar].H);

    // Restore is updated only while RecordTag is "Normal". DropSplitter and TitleDoubleClick clear
    // it around runs whose bounds must not become the restore bounds.
    if (RecordTag == QLatin1String("Normal"))
        Restore = window;
    return Result::Laid;
}

void GroupFrameLayout::PlaceSplitter(int H, int hl)
{
    const int top = SkinFrameGeometry::AtLoad(hl, SendAreaLimit, H - SendAreaLimit);
    SkinFrameGeometry::SetSplit(mRects[imgmdResize], mRects[picVSplit], SplitTag, H, top);
}

int GroupFrameLayout::SideBarLeft(int W, int x) const
{
    // A pointer past either limit is held by Within. The header says one past the left limit puts
    // the bar at SideStop: 3885 + (-3000) = 885, below 1000, gives 550.
    return SkinFrameGeometry::Within(mRects[imgCtResize].L + x, SideLimit, W - SideLimit, SideStop);
}

void GroupFrameLayout::DropSideSplitter(int barLeft, int tpx)
{
    TwipRect *r = mRects.data();
    r[imgHSplit].L = barLeft;
    SetSize(r[rtfMesreceive].W, r[imgHSplit].L - r[rtfMesreceive].L);
    // The tree starts one pixel right of the bar and reaches ten pixels past imgRight3's Left.
    // With barLeft 3000, a bar 60 wide and tpx 15, it starts at 3075 and is 5880 - 3075 + 150 =
    // 2955 wide.
    r[tvwGroupUsers].L = r[imgHSplit].L + r[imgHSplit].W + tpx;
    SetSize(r[tvwGroupUsers].W, r[imgRight3].L - r[tvwGroupUsers].L + 10 * tpx);
    r[imgCtResize].L = r[imgHSplit].L;
}

int GroupFrameLayout::SplitBarTop(int H, int y) const
{
    return SkinFrameGeometry::Within(mRects[imgmdResize].T + y, SplitTopLimit, H - SendAreaLimit,
                                     SplitTopLimit);
}

bool GroupFrameLayout::DropSplitter(const TwipBounds &window, int barTop, int tpx, int tpy)
{
    // A release where the line already stands changes nothing: H 7380 with SplitTag "1470" and
    // barTop 5910 returns false.
    if (window.H - leadingNumber(SplitTag) == barTop)
        return false;
    mRects[imgmdResize].T = barTop;
    SplitTag = QString::number(window.H - barTop);
    // Clearing RecordTag keeps this run from overwriting Restore; it is set back once the run
    // ends.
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
        // RecordTag stays clear so that the caller's layout run for the maximised bounds keeps the
        // bounds just saved.
        RecordTag.clear();
        // With SW 28800, SH 21600 and 15 twips a pixel, the target is Left 960, Top 982, Width
        // 28800 - 1920 = 26880 and Height 21600 - 2880 = 18720.
        target = {whole(SW / 30.0), whole(SH / 22.0), whole(SW - SW / double(tpx)),
                  whole(SH - 2 * (SH / double(tpy)))};
        return true;
    }
    if (SizeTag == QLatin1String("Maximized")) {
        // The run for the restored bounds records them again as Restore.
        RecordTag = QStringLiteral("Normal");
        target = Restore;
        return true;
    }
    return false;
}

void GroupFrameLayout::FinishTitleDoubleClick()
{
    // This runs after the caller's layout for the new bounds, so that run still saw the old
    // SizeTag.
    if (SizeTag == QLatin1String("Normal")) {
        SizeTag = QStringLiteral("Maximized");
        RecordTag = QStringLiteral("Normal");
    } else if (SizeTag == QLatin1String("Maximized")) {
        SizeTag = QStringLiteral("Normal");
    }
}
