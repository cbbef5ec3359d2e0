#pragma once

class QObject;
class QTcpSocket;

// The end of a transfer connection that outlives its window.
namespace TransferSocket {

// Lets what is still queued on the socket go out, then closes it. The socket
// leaves its window (which is closing) for keeper and is deleted once it has
// closed, or with keeper; its signals no longer reach anyone.
void CloseGracefully(QTcpSocket *socket, QObject &keeper);

} // namespace TransferSocket
