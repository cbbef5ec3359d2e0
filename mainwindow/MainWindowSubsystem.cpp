/*
 * Implements the core's view of the main window. It owns the skin pictures, the tray icon, the
 * settings windows, the pop-up menus and the hot keys, and it creates the user list window only
 * when asked. The constructor routes the tray's two mouse signals and the menus' properties
 * request back into this object. Until LoadUsersWindow has run, the tree, node and status calls
 * check the guarded window pointer and do nothing. The notes and reminders pop-ups only set which
 * items are enabled and show menus that MainMenus built.
 */
#include "mainwindow/MainWindowSubsystem.h"

#include "core/AppContext.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/ShortcutKeys.h"
#include "mainwindow/TrayIcon.h"
#include "mainwindow/UserTree.h"
#include "mainwindow/frmProperties.h"
#include "mainwindow/frmUsers.h"
#include "mainwindow/tvwUsers.h"
#include "platform/DesignFont.h"

#include <QCursor>
#include <QMenu>
#include <QTreeWidgetItemIterator>

// Member order matters here: mTray is built from mPictures and mMenus from mSettingsWindows, so
// the header declares each of those before the member that takes it.
MainWindowSubsystem::MainWindowSubsystem(AppContext &ctx)
    : mCtx(ctx)
    , mTray(std::make_unique<TrayIcon>(mPictures))
    , mSettingsWindows(ctx)
    , mMenus(std::make_unique<MainMenus>(ctx, mSettingsWindows))
    , mShortcutKeys(std::make_unique<ShortcutKeys>(ctx))
{
    // The help picture is handed over as a lambda rather than as a picture, so it is read from
    // mPictures whenever the settings windows call it.
    mSettingsWindows.SetHelpPicture(
        [this] { return mPictures.GetPicture(QStringLiteral("HELP")); });
    // The tray is the context object, so these connections end when the tray is destroyed.
    QObject::connect(mTray.get(), &TrayIcon::LButtonDblClick, mTray.get(),
                     [this] { mTray_LButtonDblClick(); });
    QObject::connect(mTray.get(), &TrayIcon::RButtonDown, mTray.get(),
                     [this] { mTray_RButtonDown(); });
    QObject::connect(
        mMenus.get(), &MainMenus::ShowProperties, mMenus.get(),
        [this](const QString &ip, const QString &offlineKey) { ShowProperties(ip, offlineKey); });
}

// The guarded pointers are null for windows already gone, and deleting null does nothing.
MainWindowSubsystem::~MainWindowSubsystem()
{
    delete mProperties.data();
    delete mUsers.data();
}

frmUsers *MainWindowSubsystem::usersWindow() const
{
    return mUsers;
}

void MainWindowSubsystem::ShowTrayIcon(const QString &tipText)
{
    mTray->ShowIcon(tipText);
}

void MainWindowSubsystem::DeleteTrayIcon()
{
    mTray->DeleteIcon();
}

void MainWindowSubsystem::SetTrayBlink(bool on)
{
    mTray->SetBlink(on);
}

void MainWindowSubsystem::LoadUsersWindow()
{
    // A second call keeps the existing window.
    if (mUsers)
        return;
    // The design font is loaded here, after the copy has announced itself:
    // the fonts are the dearest part of a start, and nothing before the main
    // window lays out text.
    DesignFont::Install();
    mUsers = new frmUsers(mCtx, mPictures);
    // Wired before Form_Load runs, so the load finds its menus and the tray check in place.
    mUsers->Menus = mMenus.get();
    mMenus->setUsersWindow(mUsers);
    // Read at each call, this is true only while the icon is meant to show and the desktop has a
    // notification area.
    mUsers->TrayReachable = [this] {
        return mTray->isShown();
    };
    mSettingsWindows.ConnectPresetSettings();
    mUsers->Form_Load();
}

void MainWindowSubsystem::ActivateUsersWindow()
{
    if (!mUsers)
        return;
    mUsers->showNormal();
    mUsers->raise();
    mUsers->activateWindow();
}

void MainWindowSubsystem::UnloadUsersWindow()
{
    if (!mUsers)
        return;
    // The tag is set before Form_Unload so that the unload sees it.
    mUsers->Tag = QStringLiteral("C");
    mUsers->Form_Unload();
    // Deleting through the QPointer nulls mUsers, so a later LoadUsersWindow builds a fresh
    // window.
    delete mUsers.data();
}

void MainWindowSubsystem::SetUserNodeText(const QString &ip, const QString &text)
{
    if (mUsers)
        mUsers->Tree().SetUserNodeText(ip, text);
}

QList<MainWindowLink::TreeNode> MainWindowSubsystem::UserTreeNodes() const
{
    QList<TreeNode> nodes;
    if (!mUsers)
        return nodes;
    // Walks depth-first, parents before children; top-level nodes get an empty parent key.
    for (QTreeWidgetItemIterator it(&mUsers->TreeControl()); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        const QTreeWidgetItem *parent = item->parent();
        nodes.append({UserTree::Tag(item), UserTree::Key(item), item->text(0),
                      parent ? UserTree::Key(parent) : QString()});
    }
    return nodes;
}

void MainWindowSubsystem::RebuildTree()
{
    if (mUsers)
        mUsers->RefreshTree();
}

void MainWindowSubsystem::RemoveOfflineUserNode(const QString &key)
{
    if (mUsers)
        mUsers->Tree().RemoveOfflineUserNode(key);
}

void MainWindowSubsystem::SetStatusLabel(const QString &text)
{
    if (mUsers)
        mUsers->SetStatusLabel(text);
}

void MainWindowSubsystem::ShowProfileDialog(int mode)
{
    mSettingsWindows.ShowProfileDialog(mode);
}

void MainWindowSubsystem::PopupNotesMenu(bool noteSelected)
{
    // Sending, opening and deleting need a note; a new one never does.
    for (QAction *item : {mMenus->mnuSendNotes, mMenus->mnuOpenNote, mMenus->mnuDeleteNote})
        item->setEnabled(noteSelected);
    // Pops up at the mouse pointer, whereas the reminders menu takes its point from the caller.
    mMenus->mnuNotes->popup(QCursor::pos());
}

void MainWindowSubsystem::PopupRemindersMenu(bool newOk, bool openOk, bool deleteOk,
                                             const QPoint &at)
{
    mMenus->mnuNewReminder->setEnabled(newOk);
    mMenus->mnuOpenReminder->setEnabled(openOk);
    mMenus->mnuDeleteReminder->setEnabled(deleteOk);
    mMenus->mnuReminders->popup(at);
}
