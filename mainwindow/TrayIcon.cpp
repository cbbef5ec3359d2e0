#include "mainwindow/TrayIcon.h"

#include "platform/SessionBusAhead.h"
#include "widgets/SkinPictures.h"

#include <QGuiApplication>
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
    mShown = true;
    mTip = tipText;
    // On X11 the icon also comes up when a notification area starts after
    // this program; the offscreen platform never has one.
    if (mTray || mPending || QGuiApplication::platformName() == QLatin1String("offscreen"))
        return;
    // Made once the start has run to its end: asking the desktop how it takes
    // icons is a round trip on its session bus at least, and the main window
    // need not wait for it. The bus is joined meanwhile on a pool thread.
    mPending = true;
    SessionBusAhead::Connect();
    QTimer::singleShot(0, this, [this] {
        mPending = false;
        if (mShown && !mTray)
            createIcon();
    });
}

void TrayIcon::createIcon()
{
    mTray = new QSystemTrayIcon(mPictures.icon(PictureKey), this);
    mTray->setToolTip(mTip);
    // No menu of the icon's own: the right click asks for the main menu, which
    // is prepared afresh each time and refused while a dialog is modal.
    connect(mTray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::DoubleClick)
                    emit LButtonDblClick();
                else if (reason == QSystemTrayIcon::Context)
                    emit RButtonDown();
            });
    mTray->show();
}

void TrayIcon::DeleteIcon()
{
    mShown = false;
    delete mTray;
    mTray = nullptr;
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
