#pragma once

#include <QMargins>
#include <QPoint>
#include <QRect>

class QWidget;

// A window's place as a person sees it: by its frame, the title bar the
// window manager draws included. Qt's move() places the frame's corner, while
// setGeometry() places the client area, whose frame would then reach above
// the screen at the top left. Saved places are frame corners with client
// sizes, so that they come back where they were left.
namespace FramePlace {

// The frame's margins around the client area: the window's own once the
// window manager has framed it, else those of another framed window of the
// program, else none (no window manager, or offscreen).
QMargins Margins(const QWidget &window);

// The corner nearest to corner at which the whole frame lies on the screen's
// free area; where the frame is larger than that, its top left stays on it,
// so the title bar can always be reached.
QPoint OnScreen(const QWidget &window, QPoint corner);

// Moves the frame's corner to OnScreen(corner).
void Move(QWidget &window, QPoint corner);

// Gives the window place.size() as its client size, then Move(place.topLeft()).
void Apply(QWidget &window, const QRect &place);

} // namespace FramePlace
