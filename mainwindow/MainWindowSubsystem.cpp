#include "mainwindow/MainWindowSubsystem.h"

#include "core/AppContext.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QVBoxLayout>
#include <QWidget>

namespace {

bool startsHidden(const QString &commandLine)
{
    return commandLine == QLatin1String("/m") || commandLine == QLatin1String("/outlook");
}

QIcon trayPicture()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor(0x2e, 0x7d, 0x32));
    return QIcon(pixmap);
}

} // namespace

MainWindowSubsystem::MainWindowSubsystem(AppContext &ctx)
    : mCtx(ctx)
{}

MainWindowSubsystem::~MainWindowSubsystem()
{
    delete mTray;
    delete mUsers;
}

void MainWindowSubsystem::ShowTrayIcon(const QString &tipText)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!mTray)
        mTray = new QSystemTrayIcon(trayPicture());
    mTray->setToolTip(tipText);
    mTray->show();
}

void MainWindowSubsystem::DeleteTrayIcon()
{
    delete mTray;
    mTray = nullptr;
}

void MainWindowSubsystem::LoadUsersWindow()
{
    if (mUsers)
        return;
    mUsers = new QWidget;
    mUsers->setWindowTitle(QStringLiteral("Users List - Velmora"));
    auto *layout = new QVBoxLayout(mUsers);
    auto *label = new QLabel(mCtx.CurrentUser ? mCtx.CurrentUser->DisplayTitle : QString());
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    mUsers->resize(240, 480);
    if (!startsHidden(mCtx.commandLine))
        mUsers->show();
    mCtx.settings().SaveSetting(QStringLiteral("Previous"), QStringLiteral("Previous"),
                                QString::number(mUsers->winId()));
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
    delete mUsers;
}
