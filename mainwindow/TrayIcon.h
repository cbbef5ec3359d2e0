#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QSystemTrayIcon;
class SkinPictures;

// The notification-area icon. It rests on "NETOFF" and, while item transfers
// are under way, blinks between "NETON" and "NETOFF" every 200 ms.
class TrayIcon : public QObject
{
    Q_OBJECT
public:
    explicit TrayIcon(const SkinPictures &pictures, QObject *parent = nullptr);
    ~TrayIcon() override;

    // Adds the icon when the desktop has a notification area, at the next
    // turn of the event loop.
    void ShowIcon(const QString &tipText);
    void DeleteIcon();
    // True while an icon stands in the notification area.
    bool isShown() const;

    void SetBlink(bool on);
    void tmrTray_Timer();
    bool isBlinking() const { return tmrTray.isActive(); }

    // The blink phase, "ON" or "OFF", and the picture shown.
    QString Tag = QStringLiteral("OFF");
    QString PictureKey = QStringLiteral("NETOFF");

    // Whether the desktop has a notification area. A field, not a signal:
    // the tests stand in for the desktop with an answer of their own.
    std::function<bool()> Available;

signals:
    // A left double-click on the icon, and a right click (the desktop's
    // request for the icon's menu).
    void LButtonDblClick();
    void RButtonDown();

private:
    void setPicture(const QString &key);
    void createIcon();

    const SkinPictures &mPictures;
    QTimer tmrTray;
    QSystemTrayIcon *mTray = nullptr;
    bool mShown = false;
    bool mPending = false;
    QString mTip;
};
