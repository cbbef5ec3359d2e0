#include "mainwindow/TrayIcon.h"

#include "mainwindow/SkinPictures.h"

#include <QMenu>
#include <QSystemTrayIcon>

TrayIcon::TrayIcon(const SkinPictures &pictures, QObject *parent)
    : QObject(parent)
    , mPictures(pictures)
{
    Available = [] {
        return QSystemTrayIcon::isSystemTrayAvailable();
    };
    tmrTray.setInterval(200);
    connect(&tmrTray, &QTimer::timeout, this, &TrayIcon::tmrTray_Timer);
}

TrayIcon::~TrayIcon()
{
    DeleteIcon();
}

void TrayIcon::ShowIcon(const QString &tipText)
{
    mShown = Available();
    if (mTray || !QSystemTrayIcon::isSystemTrayAvailable())
        return;
    mTray = new QSystemTrayIcon(mPictures.icon(PictureKey), this);
    mTray->setToolTip(tipText);
    // Until the menus come, the icon's menu offers the two things a user must
    // always be able to do from here.
    mMenu = new QMenu;
    QAction *open = mMenu->addAction(QStringLiteral("&Open"));
    mMenu->setDefaultAction(open);
    connect(open, &QAction::triggered, this, [this] {
        if (LButtonDblClick)
            LButtonDblClick();
    });
    connect(mMenu->addAction(QStringLiteral("&Exit")), &QAction::triggered, this, [this] {
        if (ExitCommand)
            ExitCommand();
    });
    mTray->setContextMenu(mMenu);
    connect(mTray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick && LButtonDblClick)
                    LButtonDblClick();
            });
    mTray->show();
}

void TrayIcon::DeleteIcon()
{
    mShown = false;
    delete mTray;
    mTray = nullptr;
    delete mMenu;
    mMenu = nullptr;
}

bool TrayIcon::isShown() const
{
    return mShown && Available();
}

void TrayIcon::SetBlink(bool on)
{
    if (on) {
        tmrTray.start();
        return;
    }
    tmrTray.stop();
    setPicture(QStringLiteral("NETOFF"));
    Tag = QStringLiteral("OFF");
}

void TrayIcon::tmrTray_Timer()
{
    if (Tag.compare(QLatin1String("ON"), Qt::CaseInsensitive) != 0) {
        setPicture(QStringLiteral("NETON"));
        Tag = QStringLiteral("ON");
    } else {
        setPicture(QStringLiteral("NETOFF"));
        Tag = QStringLiteral("OFF");
    }
}

void TrayIcon::setPicture(const QString &key)
{
    PictureKey = key;
    if (mTray)
        mTray->setIcon(mPictures.icon(key));
}
