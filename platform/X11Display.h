#pragma once

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <optional>

// The X11 display this program's own windows are on: the connection Qt keeps
// and the root window of its first screen. Nothing where Qt is not on X11.
struct X11Display
{
    xcb_connection_t *connection;
    xcb_window_t root;
};

inline std::optional<X11Display> QtX11Display()
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    auto *x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return std::nullopt;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen)
        return std::nullopt;
    return X11Display{connection, screen->root};
}
