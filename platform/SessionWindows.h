#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <QtGlobal>

// One top-level window of the desktop, as the passes that end the session see
// it. Filled by the desktop's window lister; everything here decides without
// a display.
struct TopWindow
{
    quint32 id = 0;
    QString title;
    QString windowClass;
    // _NET_WM_WINDOW_TYPE without its prefix ("NORMAL", "DIALOG", "DOCK", ...),
    // in the window's order of preference.
    QStringList types;
    bool transient = false; // WM_TRANSIENT_FOR names another window
    bool shown = true;      // on screen or minimised, not withdrawn
    // The process that shows it, as the X server knows it (X-Resource) or
    // else as the window names it (_NET_WM_PID); 0 when unknown or when the
    // window comes from another machine.
    qint64 pid = 0;
    bool sameUser = false; // that process runs as this user
    bool own = false;      // a window of this program
};

namespace SessionWindows {

// Which windows a pass takes: every shown one, the main windows, or the
// pop-ups (dialogs and windows that stand for another window).
enum Filter { Shown = 1, Main = 2, Popup = 3 };

// What the window is taken for: desktop and dock windows are never touched,
// tool windows (menus, palettes, tips) take no close request.
enum class Role { Protected, Tool, Popup, Main };
Role RoleOf(const TopWindow &w);

bool IsClosableWindow(const TopWindow &w, Filter filter);
QList<TopWindow> Closable(const QList<TopWindow> &windows, Filter filter);

// The processes pass 5 ends: one per process that still shows a closable
// window, of this user only, never this program and never one in ended.
// Each returned process is added to ended.
QList<qint64> ProcessesToEnd(const QList<TopWindow> &windows, qint64 ownPid, QList<qint64> &ended);

// One line for the dry run and the log: id, process, class and title.
QString Describe(const TopWindow &w);

} // namespace SessionWindows
