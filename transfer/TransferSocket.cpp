#include "transfer/TransferSocket.h"

#include <QTcpSocket>
#include <QTimer>

namespace TransferSocket {

namespace {

// A peer that stops reading cannot hold the socket open for long.
constexpr int kLingerMs = 30000;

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

} // namespace TransferSocket
