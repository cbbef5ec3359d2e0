#pragma once

#include <QString>

// What the core asks of the main window subsystem: the visible user list, the
// notification-area icon and the chat shortcuts. Every operation does nothing
// here; the main window subsystem overrides what it serves.
class MainWindowLink
{
public:
    virtual ~MainWindowLink() = default;

    // The notification-area icon.
    virtual void ShowTrayIcon(const QString &tipText) { (void)tipText; }
    virtual void DeleteTrayIcon() {}
    // Blinks the tray icon while item transfers are under way; off shows "NETOFF".
    virtual void SetTrayBlink(bool on) { (void)on; }

    // The main window: loaded once by start-up (shown unless the command line
    // asks for the notification area only), brought forward when a second copy
    // starts, really unloaded by the exit order.
    virtual void LoadUsersWindow() {}
    virtual void ActivateUsersWindow() {}
    virtual void UnloadUsersWindow() {}

    virtual void LoadShortcuts() {}
    virtual void RemoveShortcut(const QString &key) { (void)key; }
};
