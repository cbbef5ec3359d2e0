#pragma once

#include <Qt>

class QPoint;
class QWidget;

// A press on a window's own title strip or on a window that moves by its
// client area. The window follows the pointer only once it has gone the drag
// distance with the button held, so a click or a double-click stays one, and
// then by exactly what the pointer moved since the press.
namespace WindowDrag {

// Watches the pointer from this press on (pressedAt: where the press was, on
// the screen); a release or a double-click first ends the watch without a move.
// A press on edges of the window resizes it by them instead, in the same way.
void Arm(QWidget *window, const QPoint &pressedAt, Qt::Edges edges = {});

} // namespace WindowDrag
