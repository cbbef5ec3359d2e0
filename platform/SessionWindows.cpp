#include "platform/SessionWindows.h"

namespace SessionWindows {

namespace {

// Panels, task bars and the desktop itself belong to the desktop: closing them
// would end nothing and leave the user without his desktop.
bool isProtectedType(const QString &type)
{
    return type == QLatin1String("DESKTOP") || type == QLatin1String("DOCK");
}

bool isToolType(const QString &type)
{
    static const char *const tools[] = {"UTILITY",       "TOOLBAR",    "MENU",
                                        "DROPDOWN_MENU", "POPUP_MENU", "TOOLTIP",
                                        "NOTIFICATION",  "COMBO",      "DND"};
    for (const char *tool : tools) {
        if (type == QLatin1String(tool))
            return true;
    }
    return false;
}

} // namespace

Role RoleOf(const TopWindow &w)
{
    // A window may list several types, the one it prefers first; a protected
    // type anywhere in the list keeps it out of every pass.
    for (const QString &type : w.types) {
        if (isProtectedType(type))
            return Role::Protected;
    }
    for (const QString &type : w.types) {
        if (isToolType(type))
            return Role::Tool;
        if (type == QLatin1String("DIALOG") || type == QLatin1String("SPLASH"))
            return Role::Popup;
        if (type == QLatin1String("NORMAL"))
            return w.transient ? Role::Popup : Role::Main;
    }
    // Without a known type a window that stands for another is a dialog.
    return w.transient ? Role::Popup : Role::Main;
}

bool IsClosableWindow(const TopWindow &w, Filter filter)
{
    if (!w.shown || w.own)
        return false;
    const Role role = RoleOf(w);
    switch (filter) {
    case Shown:
        return role != Role::Protected;
    case Main:
        return role == Role::Main;
    case Popup:
        return role == Role::Popup;
    }
    return false;
}

QList<TopWindow> Closable(const QList<TopWindow> &windows, Filter filter)
{
    QList<TopWindow> out;
    for (const TopWindow &w : windows) {
        if (IsClosableWindow(w, filter))
            out << w;
    }
    return out;
}

QList<qint64> ProcessesToEnd(const QList<TopWindow> &windows, qint64 ownPid, QList<qint64> &ended)
{
    QList<qint64> out;
    for (const TopWindow &w : windows) {
        // pid 1 and below are never a program of the session.
        if (!IsClosableWindow(w, Shown) || w.pid <= 1 || w.pid == ownPid || !w.sameUser ||
            ended.contains(w.pid))
            continue;
        ended << w.pid;
        out << w.pid;
    }
    return out;
}

QString Describe(const TopWindow &w)
{
    return QStringLiteral("0x%1 pid %2 %3 [%4%5] \"%6\"")
        .arg(w.id, 8, 16, QLatin1Char('0'))
        .arg(w.pid)
        .arg(w.windowClass.isEmpty() ? QStringLiteral("-") : w.windowClass,
             w.types.isEmpty() ? QStringLiteral("no type") : w.types.join(QLatin1Char(',')),
             w.transient ? QStringLiteral(", for another") : QString(), w.title);
}

} // namespace SessionWindows
