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
// his end, which he does once he has taken the transfer's last word. With
// halfClose the peer is told there is no more once what is queued has gone,
// and taken is called as soon as his system has acknowledged every byte sent,
// whether he then closes or keeps his end open; without it, another holder of
// the connection still has something to say, and taken waits for the peer's
// close. taken is called once: at the latest when the socket closes or the
// wait runs out, at once when the socket is not connected.
void CloseWhenPeerDoes(QTcpSocket *socket, QObject &keeper, bool halfClose,
                       std::function<void()> taken);

// Bytes written to the socket that the peer's system has not acknowledged
// yet, those still queued in the socket object included; -1 when the system
// cannot say.
qint64 Unacknowledged(const QTcpSocket &socket);

} // namespace TransferSocket
