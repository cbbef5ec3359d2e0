#include "platform/GlobalKeyGrab.h"

#include <QGuiApplication>

#ifdef VELMORA_HAVE_XCB
// In a file of its own: the X headers want no Qt beside them.
std::unique_ptr<GlobalKeyGrab> makeX11KeyGrab();
#endif

std::unique_ptr<GlobalKeyGrab> makeGlobalKeyGrab()
{
#ifdef VELMORA_HAVE_XCB
    // Only a real X11 display has a grab; the offscreen and Wayland platforms do not.
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return makeX11KeyGrab();
#endif
    return nullptr;
}
