#include "core/UdpTransport.h"

#include <QUdpSocket>
#include <QVariant>

#include <linux/errqueue.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// Room for a burst of answers from a whole office arriving at once.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
constexpr qint64 kMaxDatagram = 65536;

} // namespace

UdpTransport::UdpTransport(QObject *parent)
    : QObject(parent)
    , mSocket(new QUdpSocket(this))
{
    connect(mSocket, &QUdpSocket::readyRead, this, &UdpTransport::readPending);
    connect(mSocket, &QUdpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError) { drainErrorQueue(); });
}

UdpTransport::~UdpTransport() = default;

bool UdpTransport::bind(const QHostAddress &address, quint16 port)
{
    if (!mSocket->bind(address, port, QUdpSocket::DontShareAddress))
        return false;
    mSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption,
                             QVariant(kReceiveBuffer));
    const int on = 1;
    setsockopt(int(mSocket->socketDescriptor()), IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    setsockopt(int(mSocket->socketDescriptor()), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    return true;
}

void UdpTransport::close()
{
    mSocket->close();
}

bool UdpTransport::isBound() const
{
    return mSocket->state() == QAbstractSocket::BoundState;
}

QString UdpTransport::errorString() const
{
    return mSocket->errorString();
}

QHostAddress UdpTransport::localAddress() const
{
    return mSocket->localAddress();
}

bool UdpTransport::send(const QByteArray &datagram, const QHostAddress &destination, quint16 port)
{
    if (!isBound())
        return false;
    if (mSocket->writeDatagram(datagram, destination, port) == datagram.size())
        return true;
    // An unreachable report still pending on the socket fails the next send
    // whatever its destination; the failed send has taken the report, so once
    // the queue is read the datagram goes out.
    drainErrorQueue();
    return mSocket->writeDatagram(datagram, destination, port) == datagram.size();
}

void UdpTransport::readPending()
{
    // Read at least once even when nothing seems pending: a failing read is what
    // surfaces a queued error and keeps the notifications coming.
    do {
        const qint64 size = mSocket->pendingDatagramSize();
        QByteArray datagram(size > 0 ? qMin(size, kMaxDatagram) : 0, Qt::Uninitialized);
        QHostAddress source;
        quint16 sourcePort = 0;
        const qint64 got =
            mSocket->readDatagram(datagram.data(), datagram.size(), &source, &sourcePort);
        if (got < 0)
            break;
        datagram.truncate(got);
        if (!datagram.isEmpty())
            emit datagramArrived(datagram, source);
    } while (mSocket->hasPendingDatagrams());
}

void UdpTransport::drainErrorQueue()
{
    const int fd = int(mSocket->socketDescriptor());
    if (fd < 0)
        return;
    for (;;) {
        char data[64];
        char control[512];
        sockaddr_in destination{};
        iovec iov{data, sizeof data};
        msghdr msg{};
        msg.msg_name = &destination;
        msg.msg_namelen = sizeof destination;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        if (recvmsg(fd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return;
        bool unreachable = false;
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                continue;
            const auto *err = reinterpret_cast<const sock_extended_err *>(CMSG_DATA(c));
            unreachable = err->ee_errno == ECONNREFUSED || err->ee_errno == EHOSTUNREACH ||
                          err->ee_errno == ENETUNREACH;
        }
        if (unreachable && msg.msg_namelen >= sizeof destination)
            emit destinationUnreachable(QHostAddress(ntohl(destination.sin_addr.s_addr)));
    }
}
