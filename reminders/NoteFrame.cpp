/*
 * Computes every part of the note window's frame in twips from the window size and the twips per
 * pixel. It also decides how a drag on a resize grip changes that size. Compute has no state: the
 * grips hug the right and bottom edges, the title band sits at the top, the status band at the
 * bottom, and the title box and note text fill the space between. Drag returns a new size only
 * when the pointer has moved more than kStep and the result respects the minimums.
 */
#include "reminders/NoteFrame.h"

#include <algorithm>
#include <cstdlib>

namespace NoteFrame {

Layout Compute(int W, int H, int px, int py, const TextSizes &text)
{
    constexpr int b = 1; // the outline's width in pixels
    constexpr int l = 1; // the status line's width in pixels
    Layout f;
    // Both edge grips stop kGripGap short, and the corner grip starts where they stop. For a 6000
    // x 4000 window: right (5910, 0, 90 x 3800), bottom (0, 3910, 5800 x 90), corner (5800, 3800).
    f.imgrtResize = QRect(W - kRightGripWidth, 0, kRightGripWidth, H - kGripGap);
    f.imgbtResize = QRect(0, H - kBottomGripHeight, W - kGripGap, kBottomGripHeight);
    f.imgallResize = QRect(f.imgbtResize.width(), f.imgrtResize.height(), kCornerGrip, kCornerGrip);

    f.spOuter = QRect(0, 0, W, H);
    f.picTitle = QRect(b * px, b * py, W - 2 * b * px, kTitleHeight);
    const int titleWidth = f.picTitle.width();
    // The close image is placed in picTitle's coordinates, 3 pixels in from the right. At W = 6000
    // and px = 15, titleWidth is 5970 and x = 5970 - 225 - 45 = 5700.
    f.imgClose = QRect(QPoint(titleWidth - kCloseImage.width() - 3 * px, 30), kCloseImage);
    f.lnTitle = QLine(0, 270, titleWidth, 270);
    // The caption runs from x 360 to one pixel short of the close image.
    f.lblCaption = QRect(360, 30, f.imgClose.left() - 360 - px, 210);

    // The status band ends 5 pixels above the bottom. At H = 4000 and py = 15, statusTop = 4000 -
    // 270 - 75 = 3655.
    const int statusTop = H - kStatusHeight - 5 * py;
    f.picStatus = QRect(f.picTitle.left(), statusTop, titleWidth - kCloseBgWidth, kStatusHeight);
    const int closeBgHeight = kStatusHeight + 5 * py;
    // The close background covers the status height plus those 5 pixels at the bottom-right. That
    // gives (5070, 3655, 930 x 345) for the window above.
    f.lblCloseBg = QRect(W - kCloseBgWidth, H - closeBgHeight, kCloseBgWidth, closeBgHeight);
    // Centred by halves; the doubled sums keep the arithmetic whole.
    f.lblClose = QRect((2 * f.lblCloseBg.left() + kCloseBgWidth - text.lblClose.width()) / 2,
                       (2 * f.lblCloseBg.top() + closeBgHeight - text.lblClose.height()) / 2,
                       text.lblClose.width(), text.lblClose.height());
    const int statusLineY = statusTop - l * py;
    f.lnStatus = QLine(0, statusLineY, f.picStatus.width() + kCloseBgWidth + 5 * px, statusLineY);
    // The position is relative to picStatus: y = 135 - 65 = 70. The box is as wide as the wider of
    // the fixed box and its caption.
    f.chkRmdLogin =
        QRect(QPoint(5 * px, kStatusHeight / 2 - kCheckBox.height() / 3),
              QSize(std::max(kCheckBox.width(), text.chkRmdLogin.width()), kCheckBox.height()));

    // The title box starts 7 pixels after the label. At px = py = 15 with the default label: left
    // = 15 + 465 + 105 = 585, top = 15 + 285 + 30 = 330, width = 5970 - 645 = 5325.
    const int titleLeft = f.picTitle.left() + text.lblTitle.width() + 7 * px;
    const int titleTop = f.picTitle.top() + kTitleHeight + 2 * py;
    f.txtTitle = QRect(titleLeft, titleTop, titleWidth - (titleLeft + 4 * px), kTitleBoxHeight);
    f.lblTitle = QRect(QPoint(f.picTitle.left() + 4 * px, titleTop + 2 * py), text.lblTitle);

    // The note text starts 7 pixels below the title box and ends a pixel above the status line.
    // For the example above: top 630, height 3655 - 630 - 15 = 3010.
    const int noteTop = f.picTitle.top() + kTitleHeight + kTitleBoxHeight + 7 * py;
    f.txtNote =
        QRect(f.picTitle.left() + 5 * px, noteTop, titleWidth - 10 * px, statusTop - noteTop - py);
    return f;
}

std::optional<QSize> Drag(Grip grip, QSize current, QSize start, int X, int Y, bool leftOnly)
{
    // Any other button state, or no left button, leaves the size alone.
    if (!leftOnly)
        return std::nullopt;
    const int width = start.width() + X;
    const int height = start.height() + Y;
    // The step is measured from the current size, not the size at the press. With start and
    // current both 4000, X = 150 gives 4150, a change of 150, so nothing happens; X = 250 gives
    // 4250, which is accepted.
    const bool widthMoved = std::abs(current.width() - width) > kStep;
    const bool heightMoved = std::abs(current.height() - height) > kStep;
    switch (grip) {
    case Grip::Right:
        // The right grip checks only the width minimum, and the bottom grip only the height
        // minimum.
        if (!widthMoved || width < kMinWidth)
            return std::nullopt;
        return QSize(width, current.height());
    case Grip::Bottom:
        if (height < kMinHeight || !heightMoved)
            return std::nullopt;
        return QSize(current.width(), height);
    case Grip::Corner:
        // The corner needs both sizes at their minimums or above, but only one of them has to pass
        // the step.
        if (height < kMinHeight || width < kMinWidth || (!widthMoved && !heightMoved))
            return std::nullopt;
        return QSize(width, height);
    }
    // This is reached only for a Grip value outside the three cases.
    return std::nullopt;
}

} // namespace NoteFrame
