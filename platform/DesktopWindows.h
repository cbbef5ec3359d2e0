#pragma once

#include "platform/SessionWindows.h"

#include <memory>

// The top-level windows of the desktop this program runs on, and the one way
// to ask a window to close. Only X11 desktops have one here.
class DesktopWindows
{
public:
    virtual ~DesktopWindows() = default;
    // Every window the window manager lists, in its order.
    virtual QList<TopWindow> TopWindows() = 0;
    // Asks the window to close as its own close button would; how it was asked
    // ("WM_DELETE_WINDOW" or "_NET_CLOSE_WINDOW"), "" when it could not be.
    virtual QString RequestClose(const TopWindow &w) = 0;
};

// The lister of the display the program's windows are on; null where the
// program does not run on X11.
std::unique_ptr<DesktopWindows> MakeDesktopWindows();
