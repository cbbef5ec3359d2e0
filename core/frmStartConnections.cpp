#include "core/frmStart.h"

#include "core/AppContext.h"
#include "core/CoreLog.h"
#include "core/ReceiveWindow.h"
#include "core/RepeatedWarnings.h"
#include "core/WindowFactory.h"

#include <QTcpServer>
#include <QTcpSocket>

// Connections that peers make to this copy's TCP ports.

void frmStart::wnsFtp_ConnectionRequest()
{
    // Every item transfer gets a receive window of its own, which checks the
    // sender once he has told who he is.
    while (QTcpSocket *socket = mFtp->nextPendingConnection()) {
        bool v4 = false;
        const quint32 ip = socket->peerAddress().toIPv4Address(&v4);
        const QString peer = v4 ? QHostAddress(ip).toString() : socket->peerAddress().toString();
        const bool known = mCtx.Users.find(peer) != nullptr;
        const bool room = mReceiveSlots.hasRoom(peer, known) && mDispatcher.roomForPeerWindow();
        ReceiveWindow *window = room ? mCtx.windows().CreateReceiveWindow() : nullptr;
        if (!window) {
            mCtx.Warnings->warn(lcCore, "item transfer refused: no receive slot free",
                                QStringLiteral("from ") + peer);
            socket->abort();
            socket->deleteLater();
            continue;
        }
        mReceiveSlots.taken(window, peer, known);
        mDispatcher.peerWindowOpened(window->widget());
        window->acceptConnection(socket);
        socket->write("UDT");
    }
}

void frmStart::wnsVoice_ConnectionRequest()
{
    while (QTcpSocket *socket = mVoice->nextPendingConnection())
        mDispatcher.voice().AcceptVoiceConnection(socket);
}
