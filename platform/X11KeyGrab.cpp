#include "platform/GlobalKeyGrab.h"
#include "platform/X11Display.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QHash>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {

// Lock and Num Lock change the modifier state, so each key is taken with
// every combination of the two.
constexpr uint16_t kCtrlShift = XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_SHIFT;
constexpr uint16_t kIgnored[] = {0, XCB_MOD_MASK_LOCK, XCB_MOD_MASK_2,
                                 XCB_MOD_MASK_LOCK | XCB_MOD_MASK_2};

// Passive grabs on the root window: the server reports the taken keys to the
// root window whichever window has the focus, and Qt hands those reports to
// the native event filter before it looks at them.
class X11KeyGrab : public GlobalKeyGrab, public QAbstractNativeEventFilter
{
public:
    X11KeyGrab(xcb_connection_t *connection, xcb_window_t root)
        : mConnection(connection)
        , mRoot(root)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    ~X11KeyGrab() override
    {
        ungrabAll();
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    void setLetters(const QStringList &letters) override
    {
        ungrabAll();
        const QHash<uint32_t, xcb_keycode_t> codes = letterKeycodes();
        for (const QString &letter : letters) {
            if (letter.size() != 1 || letter.at(0) < QLatin1Char('A') ||
                letter.at(0) > QLatin1Char('Z'))
                continue;
            const xcb_keycode_t code = codes.value(letter.at(0).toLower().unicode());
            if (code != 0 && grab(code))
                mGrabbed.insert(code, letter);
        }
        xcb_flush(mConnection);
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
            return false;
        const auto *key = reinterpret_cast<const xcb_key_press_event_t *>(event);
        if (key->event != mRoot || (key->state & kCtrlShift) != kCtrlShift)
            return false;
        const QString letter = mGrabbed.value(key->detail);
        if (letter.isEmpty())
            return false;
        emit letterPressed(letter);
        return true;
    }

private:
    // True when the key is taken with every lock combination; another program
    // holding it makes the server refuse, and the key is then given back.
    bool grab(xcb_keycode_t code)
    {
        bool all = true;
        for (uint16_t extra : kIgnored) {
            const xcb_void_cookie_t cookie =
                xcb_grab_key_checked(mConnection, 0, mRoot, kCtrlShift | extra, code,
                                     XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            if (xcb_generic_error_t *error = xcb_request_check(mConnection, cookie)) {
                std::free(error);
                all = false;
            }
        }
        if (!all)
            ungrab(code);
        return all;
    }

    void ungrab(xcb_keycode_t code)
    {
        for (uint16_t extra : kIgnored)
            xcb_ungrab_key(mConnection, code, mRoot, kCtrlShift | extra);
    }

    void ungrabAll()
    {
        for (auto it = mGrabbed.cbegin(); it != mGrabbed.cend(); ++it)
            ungrab(it.key());
        mGrabbed.clear();
        xcb_flush(mConnection);
    }

    // The first key code whose plain symbol is each small letter.
    QHash<uint32_t, xcb_keycode_t> letterKeycodes() const
    {
        QHash<uint32_t, xcb_keycode_t> codes;
        const xcb_setup_t *setup = xcb_get_setup(mConnection);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t *reply = xcb_get_keyboard_mapping_reply(
            mConnection, xcb_get_keyboard_mapping(mConnection, first, count), nullptr);
        if (!reply)
            return codes;
        const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(reply);
        const int perCode = reply->keysyms_per_keycode;
        for (int i = 0; perCode > 0 && i < count; ++i) {
            const xcb_keysym_t sym = syms[i * perCode];
            if (sym >= 'a' && sym <= 'z' && !codes.contains(sym))
                codes.insert(sym, xcb_keycode_t(first + i));
        }
        std::free(reply);
        return codes;
    }

    xcb_connection_t *mConnection;
    xcb_window_t mRoot;
    QHash<xcb_keycode_t, QString> mGrabbed;
};

} // namespace

std::unique_ptr<GlobalKeyGrab> makeX11KeyGrab()
{
    const std::optional<X11Display> display = QtX11Display();
    if (!display)
        return nullptr;
    return std::make_unique<X11KeyGrab>(display->connection, display->root);
}
