#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/LanDispatcher.h"
#include "core/Presence.h"
#include "core/ReceiveSlots.h"

class AppContext;
class QTcpServer;
class UdpTransport;

// The hidden core form: runs the start-up order of the core and the exit order
// of the program, and owns the sockets.
class frmStart : public QObject
{
    Q_OBJECT
public:
    enum class LoadResult { Loaded, EndSilently, Interrupted };

    static constexpr quint16 kFtpPort = 7001;
    static constexpr quint16 kVoicePort = 7002;

    explicit frmStart(AppContext &ctx);
    ~frmStart() override;

    void Form_Initialize();
    LoadResult Form_Load();
    // The exit order; runs once, later calls do nothing.
    void Form_Unload();

    // The Refresh command of the user list: every peer counts as gone until he
    // answers the broadcast ping.
    void mnuRefresh_Click();

    QString GetCurrentUserName() const;

    // True while a window shows a common dialog: the tray menu waits meanwhile.
    bool mbolModalForm = false;
    void DeleteTempFile(const QString &pStrfilename);

    UdpTransport *wnsTransfer() const { return mTransfer; }
    QTcpServer *wnsFtp() const { return mFtp; }
    QTcpServer *wnsVoice() const { return mVoice; }
    Presence &presence() { return mPresence; }
    LanDispatcher &dispatcher() { return mDispatcher; }

signals:
    // A record arrived on the UDP socket, with the address it came from.
    void recordArrived(const QString &text, const QHostAddress &source);
    // The exit order has run: the program ends.
    void programEnded();

private:
    struct LoadError
    {
        QString description;
        bool addressInUse = false;
    };

    void CreateDataFolder();
    void bindSockets();
    void fillCurrentUser();
    void completeCurrentUser();
    void createMailItemFolder();
    void wnsTransfer_DataArrival(const QByteArray &datagram, const QHostAddress &source,
                                 bool answered);
    // Hands the socket's reader this copy's answer to log-ins and pings.
    void refreshQuickAnswer();
    void wnsTransfer_Unreachable(const QHostAddress &destination);
    void wnsFtp_ConnectionRequest();
    void wnsVoice_ConnectionRequest();
    void unloadAll(const QList<QPointer<QWidget>> &windows);

    AppContext &mCtx;
    UdpTransport *mTransfer;
    QTcpServer *mFtp;
    QTcpServer *mVoice;
    Presence mPresence;
    LanDispatcher mDispatcher;
    ReceiveSlots mReceiveSlots;
    bool mUnloaded = false;
};
