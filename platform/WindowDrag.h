#pragma once

class QWidget;

// A press on a window's own title strip or on a window that moves by its
// client area. The desktop's move starts only once the pointer has gone the
// drag distance with the button held: started at the press, the window
// manager would take the pointer and the second click of a double-click would
// never reach the window.
namespace WindowDrag {

// Watches the pointer from this press on; a release or a double-click first
// ends the watch without a move.
void Arm(QWidget *window);

} // namespace WindowDrag
