/*
 * Computes where the chat window's frame and content rectangles stand, in twips. The constructor
 * records every control's starting rectangle. Layout checks the minimum size and then runs
 * horizontal and vertical. Each of these first lays the shared frame pieces through
 * SkinFrameGeometry, then places the chat controls relative to those pieces. The splitter's
 * distance from the bottom edge is kept as text in SplitterTag: PlaceSplitter sets it at load,
 * DropSplitter after a drag, and vertical reads it back on every run.
 */
#include "widgets/ChatFrameLayout.h"

#include "platform/Twips.h"

#include <algorithm>
#include <cmath>

namespace {

int whole(double v)
{
    // Rounds to the nearest whole number, with halves going away from zero, so 2.5 gives 3.
    return int(std::lround(v));
}

} // namespace

ChatFrameLayout::ChatFrameLayout()
    : SkinFrameLayout(ControlCount)
{
    // The starting rectangles of all the controls. Later runs change these rectangles in place
    // rather than rebuilding them, so any value a run does not set keeps what it had before.
    Design(imgTop1, 0, 0, 1605, 270);
    Design(imgTop2, 1605, 0, 3435, 270);
    Design(imgTop3, 5025, 0, 1605, 270);
    Design(imgLeft1, 0, 240, 210, 1050);
    Design(imgLeft2, 0, 1275, 210, 105);
    Design(imgLeft3, 0, 1365, 210, 4545);
    Design(imgRight1, 5910, 255, 735, 1050);
    Design(imgRight2, 5910, 1245, 735, 3465);
    Design(imgRight3, 5910, 4710, 735, 1050);
    Design(imgBottom1, -15, 5805, 1605, 1035);
    Design(imgBottom2, 1590, 5805, 3450, 1035);
    Design(imgBottom3, 5040, 5805, 1605, 1035);
    Design(imgBottom4, 0, 6840, 1605, 465);
    Design(imgBottom5, 1605, 6840, 3450, 465);
    Design(imgBottom6, 5040, 6840, 1605, 465);
    Design(rtfMesreceive, 240, 255, 5625, 5025);
    Design(pctChatbar, 210, 5400, 5865, 375);
    Design(imgback, 0, 15, 5865, 360);
    Design(imgmdResize, -30, 5790, 6645, 75);
    Design(picVSplit, 15, 5760, 6600, 90);
    Design(rtfmesSend, 150, 5850, 5460, 870);
    Design(cmdSend, 5655, 5850, 870, 900);
    Design(cmdSeal, 225, 375, 2925, 2190);
    Design(lblstatus, 165, 6795, 45, 195);
    Design(lblTitle, 2235, 0, 45, 195);
    Design(lblChatUser, 6225, 960, 135, 780);
    Design(imgClose, 6150, 345, 240, 240);
    Design(imgMinimize, 6150, 660, 240, 240);
    Design(ChkAllowEnter, 4305, 105, 195, 195);
    Design(chkSeal, 5115, 90, 195, 195);
    Design(lblAllowEnter, 4605, 90, 810, 195);
    Design(lblSeal, 5415, 75, 360, 195);
}

ChatFrameLayout::Result ChatFrameLayout::Layout(int W, int H, int px)
{
    // A window is sized in whole pixels, to the nearest: one at the pixel
    // nearest to the minimum is at the minimum.
    if (Twips::ToPixels(H) < Twips::ToPixels(MinHeight))
        return Result::RaiseHeight;
    if (Twips::ToPixels(W) < Twips::ToPixels(MinWidth))
        return Result::RaiseWidth;
    horizontal(W, px);
    vertical(H, px);
    return Result::Laid;
}

SendAreaRects ChatFrameLayout::sendArea()
{
    return {mRects[pctChatbar], mRects[imgback], mRects[rtfmesSend], mRects[cmdSend],
            mRects[lblstatus]};
}

void ChatFrameLayout::horizontal(int W, int px)
{
    namespace G = SkinFrameGeometry;
    TwipRect *r = mRects.data();
    // The resize handle always spans the full width, and picVSplit copies that width at the end of
    // the run.
    r[imgmdResize].L = 0;
    r[imgmdResize].W = W;
    G::LayAcross(frame(), W, px);
    // The status line's width counts from where it stood before this run.
    const int statusLeftBefore = r[lblstatus].L;
    G::LaySendAreaAcross(sendArea(), W, r[imgLeft1].W, r[imgRight1].L);
    r[lblstatus].W = r[imgRight1].L - statusLeftBefore;
    // Both caption buttons share one left edge, 250 twips inside the right frame piece; the user
    // caption starts 300 twips inside it.
    r[imgClose].L = r[imgMinimize].L = r[imgRight1].L + 250;
    r[lblChatUser].L = r[imgRight1].L + 300;
    r[rtfMesreceive].L = r[rtfmesSend].L;
    // For example, W 6645, a right piece 735 wide, the send box at 150 and px 15 give 6645 - 735 -
    // 150 + 150 - 90 = 5820.
    r[rtfMesreceive].W = W - r[imgRight1].W - r[rtfmesSend].L + 150 - 6 * px;
    r[lblSeal].W = SealCaption;
    r[lblAllowEnter].W = AllowEnterCaption;
    G::PlaceCheckAtRight(r[chkSeal], r[lblSeal], r[imgback].W);
    // The Allow Enter check stands left of the Seal check, by 22 pixels plus its caption's width.
    r[ChkAllowEnter].L = r[chkSeal].L - (22 * px + r[lblAllowEnter].W);
    // "Allow Enter" never covers the voice tools: its caption gives way.
    const int shortBy = ToolsRight + 2 * px - r[ChkAllowEnter].L;
    if (shortBy > 0) {
        r[ChkAllowEnter].L += shortBy;
        r[lblAllowEnter].W = std::max(0, r[lblAllowEnter].W - shortBy);
    }
    // The caption starts 50 twips past the check's right edge, on the same top.
    r[lblAllowEnter].L = r[ChkAllowEnter].L + r[ChkAllowEnter].W + 50;
    r[lblAllowEnter].T = r[ChkAllowEnter].T;
    // The title is centred on the window's width.
    r[lblTitle].L = (W - r[lblTitle].W) / 2;
    r[cmdSeal].W = r[rtfMesreceive].W - 50;
    r[picVSplit].W = r[imgmdResize].W;
}

void ChatFrameLayout::vertical(int H, int px)
{
    namespace G = SkinFrameGeometry;
    TwipRect *r = mRects.data();
    // The splitter keeps its distance from the bottom edge while that leaves
    // room above it; otherwise it steps down on every shrinking resize.
    if (SplitterTag.isEmpty())
        SplitterTag = QString::number(H - r[imgmdResize].T);
    const int d = whole(SplitterTag.toDouble());
    r[imgmdResize].T =
        G::FollowSplit(r[imgmdResize].T, H, d, H - d < SplitTopLimit, SplitTopLimit, SplitterTag);
    G::LayDown(frame(), H, r[imgmdResize].T, 6 * px);
    // The middle left piece only ever grows here.
    if (r[imgLeft2].T + r[imgLeft2].H < r[imgLeft3].T)
        r[imgLeft2].H = r[imgLeft3].T - r[imgLeft2].T;
    // The right middle piece fills the space down to the bottom right piece. If there is no space,
    // it keeps its old height.
    if (r[imgRight3].T - r[imgRight2].T > 0)
        r[imgRight2].H = r[imgRight3].T - r[imgRight2].T;
    G::LaySendAreaDown(sendArea(), H, r[imgBottom1].T, px);
    r[rtfMesreceive].T = r[imgTop1].H;
    // The receive box ends one pixel above the chat bar. The guard leaves its old height when
    // there is no room.
    if (r[pctChatbar].T - r[rtfMesreceive].T - px > 0)
        r[rtfMesreceive].H = r[pctChatbar].T - r[rtfMesreceive].T - px;
    if (r[imgBottom1].T - r[lblChatUser].T > 0)
        r[lblChatUser].H = r[imgBottom1].T - r[lblChatUser].T;
    G::CentreCheck(r[chkSeal], r[lblSeal], r[pctChatbar].H);
    G::CentreCheck(r[ChkAllowEnter], r[lblAllowEnter], r[pctChatbar].H);
    r[cmdSeal].T = r[rtfMesreceive].T;
    // The seal panel lines up with the receive box's top and is 50 twips shorter, while that
    // leaves it a positive height.
    if (r[rtfMesreceive].H - 50 > 0)
        r[cmdSeal].H = r[rtfMesreceive].H - 50;
}

void ChatFrameLayout::PlaceSplitter(int H, int hl, int screenTop)
{
    // AtLoad gets the saved hl together with screenTop plus SplitBottomLimit and H minus
    // SplitBottomLimit. Its answer becomes the bar's top.
    const int top =
        SkinFrameGeometry::AtLoad(hl, screenTop + SplitBottomLimit, H - SplitBottomLimit);
    SkinFrameGeometry::SetSplit(mRects[imgmdResize], mRects[picVSplit], SplitterTag, H, top);
}

int ChatFrameLayout::DragBarTop(int H, int mouseY) const
{
    // mouseY is taken from the handle's top, so adding that top makes it a window position. Within
    // gets 2500 and H - 1500 as its bounds; for H 6000, a handle at 4000 and a mouse at -2000 give
    // 2000, which lies below that range.
    return SkinFrameGeometry::Within(mRects[imgmdResize].T + mouseY, SplitTopLimit,
                                     H - SplitBottomLimit, SplitTopLimit);
}

bool ChatFrameLayout::DropSplitter(int H, int barTop)
{
    // A bar dropped where the splitter already stands changes nothing. For example, with H 7000
    // and tag "1500", a bar top of 5500 returns false, so no layout follows.
    if (barTop == H - whole(SplitterTag.toDouble()))
        return false;
    SkinFrameGeometry::SetSplit(mRects[imgmdResize], mRects[picVSplit], SplitterTag, H, barTop);
    return true;
}
