#include "platform/InputActivityProbe.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// The X server counts the time since the last input of any kind on any
// window; input happened when that time is shorter than the time since the
// previous look.
class X11IdleProbe : public InputActivityProbe
{
public:
    explicit X11IdleProbe(Display *display)
        : mDisplay(display)
        , mInfo(XScreenSaverAllocInfo())
    {
        mSinceLastCall.start();
    }
    ~X11IdleProbe() override { XFree(mInfo); }

    bool inputSinceLastCall() override
    {
        const qint64 elapsed = mSinceLastCall.restart();
        if (!mInfo || !XScreenSaverQueryInfo(mDisplay, DefaultRootWindow(mDisplay), mInfo))
            return false;
        return qint64(mInfo->idle) < elapsed;
    }

private:
    Display *mDisplay;
    XScreenSaverInfo *mInfo;
    QElapsedTimer mSinceLastCall;
};

Display *x11Display()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return nullptr;
    auto *x11 = app->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return nullptr;
    Display *display = x11->display();
    int eventBase = 0;
    int errorBase = 0;
    if (!display || !XScreenSaverQueryExtension(display, &eventBase, &errorBase))
        return nullptr;
    return display;
}
} // namespace

std::unique_ptr<InputActivityProbe> makeX11IdleProbe()
{
    if (Display *display = x11Display())
        return std::make_unique<X11IdleProbe>(display);
    return nullptr;
}
