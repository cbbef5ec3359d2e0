#include "transfer/TransferSocket.h"

#include <QTcpSocket>
#include <QTimer>

#include <sys/socket.h>

namespace TransferSocket {

namespace {

// A peer that stops reading cannot hold the socket open for long.
constexpr int kLingerMs = 30000;
// Nor can one that keeps his end open after the transfer.
constexpr int kPeerCloseMs = 5000;

} // namespace

void CloseGracefully(QTcpSocket *socket, QObject &keeper)
{
    if (!socket)
        return;
    socket->disconnect();
    socket->setParent(&keeper);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    QTimer::singleShot(kLingerMs, socket, &QObject::deleteLater);
    socket->disconnectFromHost();
}

void CloseWhenPeerDoes(QTcpSocket *socket, QObject &keeper, bool halfClose,
                       std::function<void()> closed)
{
    if (!socket || socket->state() == QAbstractSocket::UnconnectedState) {
        CloseGracefully(socket, keeper);
        closed();
        return;
    }
    socket->disconnect();
    socket->setParent(&keeper);
    auto *bound = new QTimer(socket);
    auto finish = [socket, bound, &keeper, closed = std::move(closed)] {
        // CloseGracefully drops the socket's connections, and the bound stops: this runs once.
        bound->stop();
        bound->disconnect();
        CloseGracefully(socket, keeper);
        closed();
    };
    // What the peer still says is of no account now; reading it lets his close be seen.
    QObject::connect(socket, &QIODevice::readyRead, socket, [socket] { socket->readAll(); });
    QObject::connect(socket, &QAbstractSocket::disconnected, socket, finish);
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, finish);
    bound->setSingleShot(true);
    QObject::connect(bound, &QTimer::timeout, socket, finish);
    bound->start(kPeerCloseMs);
    if (!halfClose)
        return;
    auto shutWrite = [socket] {
        if (socket->bytesToWrite() == 0 && socket->socketDescriptor() >= 0)
            ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    };
    QObject::connect(socket, &QAbstractSocket::bytesWritten, socket, shutWrite);
    shutWrite();
}

} // namespace TransferSocket
