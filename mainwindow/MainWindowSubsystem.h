#pragma once

#include "core/MainWindowLink.h"

#include <QPointer>

class AppContext;
class QSystemTrayIcon;
class QWidget;

// The main window subsystem as the core sees it: the user list window and the
// notification-area icon.
class MainWindowSubsystem : public MainWindowLink
{
public:
    explicit MainWindowSubsystem(AppContext &ctx);
    ~MainWindowSubsystem() override;

    void ShowTrayIcon(const QString &tipText) override;
    void DeleteTrayIcon() override;
    void LoadUsersWindow() override;
    void ActivateUsersWindow() override;
    void UnloadUsersWindow() override;

    QWidget *usersWindow() const { return mUsers; }

private:
    AppContext &mCtx;
    QPointer<QWidget> mUsers;
    QSystemTrayIcon *mTray = nullptr;
};
