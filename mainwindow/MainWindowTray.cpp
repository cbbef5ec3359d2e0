// The notification-area icon's commands, the chat hot keys and the user
// properties dialog of the main window subsystem.
#include "mainwindow/MainWindowSubsystem.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/WindowRegistry.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/ShortcutKeys.h"
#include "mainwindow/frmProperties.h"
#include "mainwindow/frmUsers.h"
#include "platform/Twips.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>

void MainWindowSubsystem::mTray_LButtonDblClick()
{
    // Stacks every live transfer window 200 twips from the left edge, each just below the one
    // before. The heights are summed in twips, so windows 1500 and 1200 twips tall land at tops 0
    // and 1500. Null entries are skipped and take no room.
    constexpr int kLeftTwips = 200;
    int top = 0;
    for (const QPointer<QWidget> &window : mCtx.PopWindows.values()) {
        if (!window)
            continue;
        window->show();
        window->move(Twips::ToPixels(QPoint(kLeftTwips, top)));
        top += Twips::FromPixels(window->frameGeometry().height());
    }
    if (!mUsers)
        return;
    // A minimized window is restored first, because show alone would not bring it back.
    if (mUsers->isMinimized())
        mUsers->showNormal();
    mUsers->show();
    ModCommon::SetWindowZOrder(mUsers);
    mUsers->activateWindow();
}

void MainWindowSubsystem::mTray_RButtonDown()
{
    // A modal dialog is waiting for its answer; the menu's commands must wait too.
    if (QApplication::activeModalWidget())
        return;
    // Prepared afresh each time, because item visibility stays as the last pop-up left it.
    mMenus->PrepareTrayMenu()->popup(QCursor::pos());
}

void MainWindowSubsystem::LoadShortcuts()
{
    mShortcutKeys->LoadShortcuts();
}

void MainWindowSubsystem::RemoveShortcut(const QString &key)
{
    mShortcutKeys->RemoveShortcut(key);
}

void MainWindowSubsystem::ShowProperties(const QString &ip, const QString &offlineKey)
{
    // Created once and reused; later calls only re-initialise it for the new user.
    if (!mProperties)
        mProperties =
            new frmProperties(mCtx, *mShortcutKeys, mPictures.GetPicture(QStringLiteral("MALE")));
    mProperties->InitSettings(ip, offlineKey);
    mProperties->show();
    mProperties->raise();
    mProperties->activateWindow();
}

frmProperties *MainWindowSubsystem::propertiesWindow() const
{
    return mProperties;
}
