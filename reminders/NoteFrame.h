#pragma once

#include <QLine>
#include <QRect>
#include <QSize>

#include <optional>

// The note window's own frame, in twips: where every part goes for a window
// of W x H twips, px and py twips per pixel. Widths and heights that come out
// negative (a window smaller than its fixed parts) are for the caller to skip.
namespace NoteFrame {

// Fixed sizes of the frame's parts.
inline constexpr int kTitleHeight = 285;
inline constexpr int kStatusHeight = 270;
inline constexpr int kCloseBgWidth = 930;
inline constexpr int kTitleBoxHeight = 225;
inline constexpr int kRightGripWidth = 90;
inline constexpr int kBottomGripHeight = 90;
inline constexpr int kCornerGrip = 195;
inline constexpr int kGripGap = 200;
inline constexpr QSize kCloseImage{225, 210};
inline constexpr QSize kCheckBox{1560, 195};
inline constexpr QRect kIcon{45, 0, 240, 255};

// Sizes that follow the fonts: the "Title :" label, the "Close" label and
// the start-up check box, which is widened to its caption where that is longer.
struct TextSizes
{
    QSize lblTitle{465, 195};
    QSize lblClose{390, 195};
    QSize chkRmdLogin = kCheckBox;
};

struct Layout
{
    QRect imgrtResize, imgbtResize, imgallResize;
    QRect spOuter;
    QRect picTitle;
    QRect imgClose;   // in picTitle
    QRect lblCaption; // in picTitle
    QLine lnTitle;    // in picTitle
    QRect picStatus;
    QRect lblCloseBg;
    QRect lblClose;
    QLine lnStatus;
    QRect chkRmdLogin; // in picStatus
    QRect lblTitle;
    QRect txtTitle;
    QRect txtNote;
};

Layout Compute(int W, int H, int px, int py, const TextSizes &text = {});

enum class Grip { Right, Bottom, Corner };
// The smallest window a grip makes, and the step a drag must pass.
inline constexpr int kMinWidth = 3000;
inline constexpr int kMinHeight = 1500;
inline constexpr int kStep = 200;

// The new size for a pointer move over a grip (X, Y from the grip's corner at
// the press; start the size at the press; current the size now); none: the
// window keeps its size. Only the left button alone drags.
std::optional<QSize> Drag(Grip grip, QSize current, QSize start, int X, int Y, bool leftOnly);

} // namespace NoteFrame
