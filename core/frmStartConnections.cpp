#include "core/frmStart.h"

#include "core/AppContext.h"
#include "core/ReceiveWindow.h"
#include "core/WindowFactory.h"

#include <QTcpServer>
#include <QTcpSocket>

// Connections that peers make to this copy's TCP ports.

void frmStart::wnsFtp_ConnectionRequest()
{
    // Every item transfer gets a receive window of its own, which checks the
    // sender once he has told who he is.
    while (QTcpSocket *socket = mFtp->nextPendingConnection()) {
        ReceiveWindow *window =
            mDispatcher.roomForPeerWindow() ? mCtx.windows().CreateReceiveWindow() : nullptr;
        if (!window) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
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
