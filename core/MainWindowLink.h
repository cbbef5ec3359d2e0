#pragma once

#include <QList>
#include <QPixmap>
#include <QPoint>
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

    // The tree entry of an on-line user: a missing entry, or one without text, stays as it is.
    virtual void SetUserNodeText(const QString &ip, const QString &text)
    {
        (void)ip;
        (void)text;
    }
    // The status line: the local user's status text, with its picture beside it.
    virtual void SetStatusLabel(const QString &text) { (void)text; }
    // The profile dialog, shown without waiting (mode 2: the display name is taken).
    virtual void ShowProfileDialog(int mode) { (void)mode; }

    // Rebuilds the user tree (and the invitation menus) from the users and filters.
    virtual void RebuildTree() {}

    // Drops the node of a user taken off the offline-user list from the
    // "[Offline users]" group, the group too when he was its last one.
    virtual void RemoveOfflineUserNode(const QString &key) { (void)key; }

    // The user tree's nodes in the order of its node collection, each with its
    // Tag ("G", "U", "OF", "O"), key, text and its parent's key ("" at the top).
    struct TreeNode
    {
        QString tag;
        QString key;
        QString text;
        QString parentKey;
    };
    virtual QList<TreeNode> UserTreeNodes() const { return {}; }
    // Pops the notes menu up at the pointer; Open and Delete are enabled only
    // while a note is selected.
    virtual void PopupNotesMenu(bool noteSelected) { (void)noteSelected; }
    // Pops the reminders menu up at a point of the screen with New, Open and
    // Delete enabled as given; Refresh stays enabled.
    virtual void PopupRemindersMenu(bool newOk, bool openOk, bool deleteOk, const QPoint &at)
    {
        (void)newOk;
        (void)openOk;
        (void)deleteOk;
        (void)at;
    }

    // A named picture of the skin ("HELP", ...); empty while there is no main window.
    virtual QPixmap GetPicture(const QString &key) const
    {
        (void)key;
        return {};
    }

    virtual void LoadShortcuts() {}
    virtual void RemoveShortcut(const QString &key) { (void)key; }
};
