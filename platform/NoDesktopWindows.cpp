#include "platform/DesktopWindows.h"

#ifndef VELMORA_HAVE_XCB
// Built without the X protocol library: there are no windows to list.
std::unique_ptr<DesktopWindows> MakeDesktopWindows()
{
    return nullptr;
}
#endif
