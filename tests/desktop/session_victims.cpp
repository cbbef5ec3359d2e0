// Other programs' windows for the session's end to meet: a main window, a
// dialog standing for it, a dock window and a window that will not close.
// Prints "ready" once all four are shown, and a line for each close request.
// With "--no-pid": only a window that will not close and, as many older
// programs, names no process (no _NET_WM_PID).
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void say(const char *line)
{
    std::printf("%s\n", line);
    std::fflush(stdout);
}

class Victim : public QWidget
{
public:
    Victim(const char *name, bool refuses)
        : mName(name)
        , mRefuses(refuses)
    {
        setWindowTitle(QStringLiteral("Victim %1").arg(QLatin1String(name)));
        resize(200, 120);
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        std::printf("%s %s\n", mRefuses ? "refused" : "closed", mName);
        std::fflush(stdout);
        if (mRefuses)
            event->ignore();
        else
            QWidget::closeEvent(event);
    }

private:
    const char *mName;
    bool mRefuses;
};

xcb_connection_t *connection()
{
    auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t intern(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, false, strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}

// Marks the window as a dock (a panel), as a desktop's panel would be.
void markDock(QWidget &w)
{
    xcb_connection_t *c = connection();
    if (!c)
        return;
    const xcb_atom_t type = intern(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t dock = intern(c, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xcb_window_t(w.winId()), type, XCB_ATOM_ATOM, 32,
                        1, &dock);
    xcb_flush(c);
}

// Takes the process number off the window; true once it is gone for sure.
bool dropPid(QWidget &w)
{
    xcb_connection_t *c = connection();
    if (!c)
        return false;
    const xcb_atom_t pid = intern(c, "_NET_WM_PID");
    xcb_delete_property(c, xcb_window_t(w.winId()), pid);
    xcb_get_property_reply_t *r = xcb_get_property_reply(
        c, xcb_get_property(c, false, xcb_window_t(w.winId()), pid, XCB_ATOM_ANY, 0, 1), nullptr);
    const bool gone = r && r->type == XCB_ATOM_NONE;
    free(r);
    return gone;
}

int withoutPid()
{
    Victim silent("without pid", true);
    silent.move(0, 450);
    silent.show();
    QTimer::singleShot(0, &silent, [&silent] {
        if (dropPid(silent))
            say("ready");
    });
    return QApplication::exec();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    if (argc > 1 && std::strcmp(argv[1], "--no-pid") == 0)
        return withoutPid();
    Victim main("main", false);
    Victim refuser("refuser", true);
    Victim dock("dock", false);
    QDialog dialog(&main);
    dialog.setWindowTitle(QStringLiteral("Victim dialog"));
    QObject::connect(&dialog, &QDialog::finished, [] { say("closed dialog"); });
    dock.winId();
    // Qt writes the window's type itself whenever it sets the window's flags;
    // the type it adds first is the one in this property (its dock value).
    dock.windowHandle()->setProperty("_q_xcb_wm_window_type", 0x4);
    markDock(dock);
    main.show();
    refuser.move(250, 0);
    refuser.show();
    dock.move(0, 300);
    dock.show();
    dialog.show();
    // Once the shows have been handled, the dock is marked for good.
    QTimer::singleShot(0, &dock, [&dock] {
        markDock(dock);
        say("ready");
    });
    return QApplication::exec();
}
