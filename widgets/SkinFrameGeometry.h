#pragma once

#include "widgets/TwipRect.h"

#include <QString>

// The fifteen pieces of a skinned frame inside a window's layout: each pointer
// names the first of a run of rectangles, three top, three left, three right
// and six bottom ones (the band from the split line down, then the strip).
struct SkinFrameRects
{
    TwipRect *top = nullptr;
    TwipRect *left = nullptr;
    TwipRect *right = nullptr;
    TwipRect *bottom = nullptr;
};

// The tool bar above the typing box and the controls beside that box.
struct SendAreaRects
{
    TwipRect &bar;
    TwipRect &back;
    TwipRect &send;
    TwipRect &button;
    TwipRect &status;
};

// The rules the conversation windows drawing their own frame share. Every
// rule takes the numbers in which the windows differ; a size that would come
// out negative keeps the one it has.
namespace SkinFrameGeometry {

// Sets field to value unless value is negative.
void SetSize(int &field, int value);

// The pieces' Lefts and the stretched widths for a window W twips wide; the
// right-hand pieces stand 5 px in from the edge.
void LayAcross(const SkinFrameRects &f, int W, int px);

// The pieces' Tops and the stretched band heights for a window H twips high
// whose split line stands at splitTop; the bottom strip ends stripGap above
// the edge. The middle left and right pieces keep their heights: the windows
// stretch them by rules of their own.
void LayDown(const SkinFrameRects &f, int H, int splitTop, int stripGap);

// The typing box, its button, the status line and the tool bar across a
// window W wide, between the left edge (edgeW wide) and the right panel's
// left (panelL). The status line's width is the caller's.
void LaySendAreaAcross(const SendAreaRects &a, int W, int edgeW, int panelL);

// The same down a window H high, for a band from bandTop down.
void LaySendAreaDown(const SendAreaRects &a, int H, int bandTop, int py);

// A check box with its caption right of it, ending 100 twips left of right.
void PlaceCheckAtRight(TwipRect &box, TwipRect &caption, int right);

// A check box and its caption centred in a bar barH high.
void CentreCheck(TwipRect &box, TwipRect &caption, int barH);

// The split line's Top after a resize to H. It keeps its distance from the
// bottom (gap) unless it would then stand too high: it then steps 100 down
// and tag takes the new distance. With no distance it stands fallbackGap up.
int FollowSplit(int top, int H, int gap, bool tooHigh, int fallbackGap, QString &tag);

// A stored or dragged position kept between low and high; one below low
// goes to belowLow.
int Within(int at, int low, int high, int belowLow);

// The split line's position at load: the stored one, unless it is at or
// beyond a limit, then the limit.
int AtLoad(int stored, int low, int high);

// Moves the split line's grip and drag bar to top; tag takes the distance
// from the bottom of a window H high.
void SetSplit(TwipRect &grip, TwipRect &bar, QString &tag, int H, int top);

} // namespace SkinFrameGeometry
