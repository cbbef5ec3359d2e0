#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

// Tells whether the user has touched the keyboard or the mouse. Tests hand in
// a probe they drive themselves.
class InputActivityProbe
{
public:
    virtual ~InputActivityProbe() = default;
    // True when a key or a mouse button was pressed, or the mouse was moved,
    // since the previous call.
    virtual bool inputSinceLastCall() = 0;

    // How long before the previous inputSinceLastCall() the last input came,
    // where the desktop keeps that time. A probe that keeps it also sees input
    // that came long before it is asked, so the caller may ask seldom.
    virtual std::optional<qint64> quietMilliseconds() const { return std::nullopt; }

    // Where the desktop reports input without being asked: calls onInput once,
    // at the first input after this call (inside this call when the input
    // came just now), and answers true. Elsewhere answers
    // false, and the caller has to keep asking.
    virtual bool callOnNextInput(std::function<void()> onInput)
    {
        Q_UNUSED(onInput);
        return false;
    }
    // Forgets a pending callOnNextInput().
    virtual void cancelCallOnInput() {}
};

// The desktop's own idle time where it keeps one (the X11 screen-saver
// extension); elsewhere the cursor position and the presses that reach this
// program's windows.
std::unique_ptr<InputActivityProbe> makeDesktopInputProbe();
