#pragma once

#include "core/MainWindowLink.h"
#include "settings/SettingsWindows.h"
#include "widgets/SkinPictures.h"

#include <QPointer>

#include <memory>

class AppContext;
class MainMenus;
class ShortcutKeys;
class TrayIcon;
class frmProperties;
class frmUsers;

// The main window subsystem as the core sees it: the user list window, the
// notification-area icon and the skin pictures.
class MainWindowSubsystem : public MainWindowLink
{
public:
    explicit MainWindowSubsystem(AppContext &ctx);
    ~MainWindowSubsystem() override;

    void ShowTrayIcon(const QString &tipText) override;
    void DeleteTrayIcon() override;
    void SetTrayBlink(bool on) override;
    void LoadUsersWindow() override;
    void ActivateUsersWindow() override;
    void UnloadUsersWindow() override;
    void SetUserNodeText(const QString &ip, const QString &text) override;
    void RebuildTree() override;
    void RemoveOfflineUserNode(const QString &key) override;
    void ShowProfileDialog(int mode) override;
    QList<TreeNode> UserTreeNodes() const override;
    void SetStatusLabel(const QString &text) override;
    void PopupNotesMenu(bool noteSelected) override;
    void PopupRemindersMenu(bool newOk, bool openOk, bool deleteOk, const QPoint &at) override;
    void LoadShortcuts() override;
    void RemoveShortcut(const QString &key) override;

    // The tray icon's two mouse commands: the double-click brings the item
    // transfer windows (in a column at the left edge) and the main window
    // forward; the right click pops up the main menu unless a dialog is modal.
    void mTray_LButtonDblClick();
    void mTray_RButtonDown();

    // The user properties dialog, for a user on line by his address or for an
    // offline user by his key.
    void ShowProperties(const QString &ip, const QString &offlineKey);
    frmProperties *propertiesWindow() const;
    ShortcutKeys &shortcutKeys() { return *mShortcutKeys; }

    frmUsers *usersWindow() const;
    const SkinPictures &skin() const { return mPictures; }
    TrayIcon &tray() { return *mTray; }
    // The preferences, custom status and profile windows the menus open.
    SettingsWindows &settingsWindows() { return mSettingsWindows; }
    // The main window's pop-up menus.
    MainMenus &menus() { return *mMenus; }

private:
    AppContext &mCtx;
    SkinPictures mPictures;
    std::unique_ptr<TrayIcon> mTray;
    QPointer<frmUsers> mUsers;
    SettingsWindows mSettingsWindows;
    std::unique_ptr<MainMenus> mMenus;
    std::unique_ptr<ShortcutKeys> mShortcutKeys;
    QPointer<frmProperties> mProperties;
};
