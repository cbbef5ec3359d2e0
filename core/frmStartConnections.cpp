#include "core/frmStart.h"

#include "core/AppContext.h"
#include "core/ReceiveWindow.h"
#include "core/WindowFactory.h"

#include <QTcpServer>
#include <QTcpSocket>

// Connections that peers make to this copy's TCP ports.

namespace {

// Receive windows open at once; a peer that opens connections in a loop
// meets this bound long before the desktop fills with offers.
constexpr int kMaxReceiveWindows = 32;

// Every receive window is a pending pop-up window from its creation to its end.
int openReceiveWindows(AppContext &ctx)
{
    int n = 0;
    for (const QPointer<QWidget> &w : ctx.PopWindows.values())
        n += dynamic_cast<ReceiveWindow *>(w.data()) ? 1 : 0;
    return n;
}

} // namespace

void frmStart::wnsFtp_ConnectionRequest()
{
    // Every item transfer gets a receive window of its own, which checks the
    // sender once he has told who he is.
    while (QTcpSocket *socket = mFtp->nextPendingConnection()) {
        const bool room =
            openReceiveWindows(mCtx) < kMaxReceiveWindows && mDispatcher.roomForPeerWindow();
        ReceiveWindow *window = room ? mCtx.windows().CreateReceiveWindow() : nullptr;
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
