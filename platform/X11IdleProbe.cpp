#include "platform/InputActivityProbe.h"

#include <QAbstractNativeEventFilter>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QObject>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <X11/extensions/sync.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace {

// The server's clock and ours may differ by a few milliseconds.
constexpr qint64 kClockSlackMs = 20;

// The server's idle counter, where the synchronisation extension offers it.
struct IdleCounter
{
    XSyncCounter counter = None;
    int eventBase = 0;
};

IdleCounter findIdleCounter(Display *display)
{
    IdleCounter found;
    int errorBase = 0;
    int major = 0;
    int minor = 0;
    if (!XSyncQueryExtension(display, &found.eventBase, &errorBase) ||
        !XSyncInitialize(display, &major, &minor))
        return found;
    int count = 0;
    XSyncSystemCounter *counters = XSyncListSystemCounters(display, &count);
    for (int i = 0; counters && i < count; ++i) {
        if (std::strcmp(counters[i].name, "IDLETIME") == 0)
            found.counter = counters[i].counter;
    }
    if (counters)
        XSyncFreeSystemCounterList(counters);
    return found;
}

// The X server counts the time since the last input of any kind on any
// window; input happened when that time is shorter than the time since the
// previous look. Each look is a round trip to the server, so the first input
// after a quiet spell is reported by an alarm on the server's idle counter
// instead: the server sends one event when the counter falls, and nothing
// while the user stays away.
class X11IdleProbe : public InputActivityProbe, public QAbstractNativeEventFilter
{
public:
    explicit X11IdleProbe(Display *display)
        : mDisplay(display)
        , mInfo(XScreenSaverAllocInfo())
        , mIdle(findIdleCounter(display))
    {
        mSinceLastCall.start();
        if (mIdle.counter != None)
            QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11IdleProbe() override
    {
        cancelCallOnInput();
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
        XFree(mInfo);
    }

    bool inputSinceLastCall() override
    {
        const qint64 elapsed = mSinceLastCall.restart();
        const std::optional<qint64> idle = serverIdle();
        mQuiet = idle;
        return idle && *idle < elapsed;
    }

    std::optional<qint64> quietMilliseconds() const override { return mQuiet; }

    bool callOnNextInput(std::function<void()> onInput) override
    {
        cancelCallOnInput();
        if (mIdle.counter == None)
            return false;
        // What the counter has reached by now, had nobody touched anything
        // since the last look.
        const qint64 expected = mQuiet.value_or(0) + mSinceLastCall.elapsed();
        // The alarm goes off when the counter falls below the test value from
        // at or above it: a value it has reached, small enough that any input
        // after a pause of a second sets it off.
        const qint64 testValue = std::clamp<qint64>(expected - kClockSlackMs, 1, 1000);
        XSyncAlarmAttributes attributes{};
        attributes.trigger.counter = mIdle.counter;
        attributes.trigger.value_type = XSyncAbsolute;
        XSyncIntToValue(&attributes.trigger.wait_value, int(testValue));
        attributes.trigger.test_type = XSyncNegativeTransition;
        XSyncIntToValue(&attributes.delta, 0);
        attributes.events = True;
        mAlarm = XSyncCreateAlarm(mDisplay,
                                  XSyncCACounter | XSyncCAValueType | XSyncCAValue |
                                      XSyncCATestType | XSyncCADelta | XSyncCAEvents,
                                  &attributes);
        if (mAlarm == None)
            return false;
        mOnInput = std::move(onInput);
        // Input between the last look and the alarm's start does not set the
        // alarm off; one more look catches it.
        const std::optional<qint64> idle = serverIdle();
        if (!idle || *idle < expected - kClockSlackMs)
            fire();
        return true;
    }

    void cancelCallOnInput() override
    {
        mOnInput = nullptr;
        if (mAlarm == None)
            return;
        XSyncDestroyAlarm(mDisplay, mAlarm);
        XFlush(mDisplay);
        mAlarm = None;
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (mAlarm == None || eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const uint8_t *>(message);
        if ((event[0] & 0x7f) != mIdle.eventBase + XSyncAlarmNotify)
            return false;
        // An alarm notice: the alarm's id follows the kind and the sequence.
        uint32_t alarm = 0;
        std::memcpy(&alarm, event + 4, sizeof alarm);
        if (alarm != mAlarm)
            return false;
        fire();
        return true;
    }

private:
    std::optional<qint64> serverIdle()
    {
        if (!mInfo || !XScreenSaverQueryInfo(mDisplay, DefaultRootWindow(mDisplay), mInfo))
            return std::nullopt;
        return qint64(mInfo->idle);
    }

    void fire()
    {
        std::function<void()> onInput = std::move(mOnInput);
        cancelCallOnInput();
        if (onInput)
            onInput();
    }

    Display *mDisplay;
    XScreenSaverInfo *mInfo;
    IdleCounter mIdle;
    QElapsedTimer mSinceLastCall;
    std::optional<qint64> mQuiet;
    XSyncAlarm mAlarm = None;
    std::function<void()> mOnInput;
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
