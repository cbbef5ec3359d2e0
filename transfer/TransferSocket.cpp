#include "transfer/TransferSocket.h"

#include <QTcpSocket>
#include <QTimer>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace TransferSocket {

namespace {

// A peer that stops reading cannot hold the socket open for long.
constexpr int kLingerMs = 30000;
// Nor can one that keeps his end open after the transfer.
constexpr int kPeerCloseMs = 5000;
// How often a closing end asks the system whether the peer has acknowledged
// everything. There is no event for it; on a network that answers in a
// millisecond or two, the first few looks find it.
constexpr int kTakenPollMs = 5;

// One closing end: calls taken once, when the peer's system has acknowledged
// all that was sent (with halfClose), when he closes, or at the bound.
class ClosingEnd : public QObject
{
public:
    ClosingEnd(QTcpSocket *socket, QObject &keeper, bool halfClose, std::function<void()> taken)
        : QObject(socket)
        , mSocket(socket)
        , mKeeper(keeper)
        , mTaken(std::move(taken))
    {
        // What the peer still says is of no account now; reading it lets his close be seen.
        connect(socket, &QIODevice::readyRead, this, [socket] { socket->readAll(); });
        connect(socket, &QAbstractSocket::disconnected, this, &ClosingEnd::finish);
        connect(socket, &QAbstractSocket::errorOccurred, this, &ClosingEnd::finish);
        mBound.setSingleShot(true);
        connect(&mBound, &QTimer::timeout, this, &ClosingEnd::finish);
        mBound.start(kPeerCloseMs);
        if (!halfClose)
            return;
        connect(socket, &QAbstractSocket::bytesWritten, this, &ClosingEnd::shutWrite);
        mPoll.setInterval(kTakenPollMs);
        connect(&mPoll, &QTimer::timeout, this, &ClosingEnd::lookForTaken);
        mPoll.start();
        shutWrite();
        lookForTaken();
    }

private:
    void shutWrite()
    {
        if (mSocket->bytesToWrite() == 0 && mSocket->socketDescriptor() >= 0)
            ::shutdown(int(mSocket->socketDescriptor()), SHUT_WR);
    }

    void lookForTaken()
    {
        if (Unacknowledged(*mSocket) != 0)
            return;
        mPoll.stop();
        giveOn();
    }

    void giveOn()
    {
        if (mTaken)
            std::exchange(mTaken, nullptr)();
    }

    void finish()
    {
        mBound.stop();
        mPoll.stop();
        // CloseGracefully drops the socket's connections, and deletes this
        // once the socket goes: this runs once.
        CloseGracefully(mSocket, mKeeper);
        giveOn();
    }

    QTcpSocket *mSocket;
    QObject &mKeeper;
    std::function<void()> mTaken;
    QTimer mBound;
    QTimer mPoll;
};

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
                       std::function<void()> taken)
{
    if (!socket || socket->state() == QAbstractSocket::UnconnectedState) {
        CloseGracefully(socket, keeper);
        taken();
        return;
    }
    socket->disconnect();
    socket->setParent(&keeper);
    new ClosingEnd(socket, keeper, halfClose, std::move(taken));
}

qint64 Unacknowledged(const QTcpSocket &socket)
{
    const qintptr fd = socket.socketDescriptor();
    int queued = 0;
    // For TCP the system counts what was written and not yet acknowledged,
    // the end of the stream included.
    if (fd < 0 || ::ioctl(int(fd), SIOCOUTQ, &queued) != 0)
        return -1;
    return socket.bytesToWrite() + queued;
}

} // namespace TransferSocket
