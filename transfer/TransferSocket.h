#pragma once

#include <functional>

class QObject;
class QTcpSocket;

// The end of a transfer connection that outlives its window.
namespace TransferSocket {

// Lets what is still queued on the socket go out, then closes it. The socket
// leaves its window (which is closing) for keeper and is deleted once it has
// closed, or with keeper; its signals no longer reach anyone.
void CloseGracefully(QTcpSocket *socket, QObject &keeper);

// As CloseGracefully, but first waits (a while at most) for the peer to close
// his end, which he does once he has taken the transfer's last word; closed
// is called then, or at once when the socket is not connected. With
// halfClose the peer is told there is no more once what is queued has gone;
// without it, another holder of the connection still has something to say.
void CloseWhenPeerDoes(QTcpSocket *socket, QObject &keeper, bool halfClose,
                       std::function<void()> closed);

} // namespace TransferSocket
