#pragma once

#include <memory>

// Tells whether the user has touched the keyboard or the mouse. Tests hand in
// a probe they drive themselves.
class InputActivityProbe
{
public:
    virtual ~InputActivityProbe() = default;
    // True when a key or a mouse button was pressed, or the mouse was moved,
    // since the previous call.
    virtual bool inputSinceLastCall() = 0;
};

// The desktop's own idle time where it keeps one (the X11 screen-saver
// extension); elsewhere the cursor position and the presses that reach this
// program's windows.
std::unique_ptr<InputActivityProbe> makeDesktopInputProbe();
