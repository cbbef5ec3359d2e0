#include "core/UdpTransport.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Room for a burst of answers from a whole office arriving at once.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
constexpr int kMaxDatagram = 65536;

sockaddr_in toSockaddr(const QHostAddress &address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address.toIPv4Address());
    return a;
}

} // namespace

UdpTransport::UdpTransport(QObject *parent)
    : QObject(parent)
{}

UdpTransport::~UdpTransport()
{
    close();
}

bool UdpTransport::bind(const QHostAddress &address, quint16 port)
{
    close();
    mAddressInUse = false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        mError = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    const sockaddr_in local = toSockaddr(address, port);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) != 0) {
        mAddressInUse = errno == EADDRINUSE;
        mError = mAddressInUse ? QStringLiteral("Address in use")
                               : QString::fromLocal8Bit(std::strerror(errno));
        ::close(fd);
        return false;
    }
    // The system's ceiling for the buffer is often below a burst of answers;
    // a privileged copy may go past it, any other gets as much as it allows.
    if (setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer) != 0)
        setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
    const int on = 1;
    setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);

    mFd = fd;
    mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    mStopping = false;
    mReader = std::thread([this] { receive(); });
    return true;
}

void UdpTransport::close()
{
    if (mFd < 0)
        return;
    mStopping = true;
    const quint64 one = 1;
    if (::write(mWake, &one, sizeof one) < 0) {
        // The reader also polls with a time-out, so it stops regardless.
    }
    if (mReader.joinable())
        mReader.join();
    ::close(mWake);
    ::close(mFd);
    mWake = -1;
    mFd = -1;
    mQueue.clear();
}

bool UdpTransport::send(const QByteArray &datagram, const QHostAddress &destination, quint16 port)
{
    if (mFd < 0 || destination.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const sockaddr_in to = toSockaddr(destination, port);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ssize_t sent =
            sendto(mFd, datagram.constData(), size_t(datagram.size()), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr *>(&to), sizeof to);
        if (sent == datagram.size())
            return true;
        // An unreachable report still pending on the socket fails the next send
        // whatever its destination. The failed send has taken the report (the
        // reader passes on the queued details), so the second try goes out.
        if (sent >= 0 || (errno != ECONNREFUSED && errno != EHOSTUNREACH && errno != ENETUNREACH))
            return false;
    }
    return false;
}

void UdpTransport::receive()
{
    pollfd fds[2] = {{mFd, POLLIN, 0}, {mWake, POLLIN, 0}};
    QByteArray buffer(kMaxDatagram, Qt::Uninitialized);
    while (!mStopping) {
        if (poll(fds, 2, 1000) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLERR)
            takeErrorQueue();
        while (!mStopping) {
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = recvfrom(mFd, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr *>(&from), &fromLength);
            if (got < 0) {
                // EAGAIN: nothing more waiting; an error report shows up as an
                // error here and its details on the error queue.
                if (errno == ECONNREFUSED || errno == EHOSTUNREACH || errno == ENETUNREACH)
                    takeErrorQueue();
                if (errno != EINTR)
                    break;
                continue;
            }
            if (got > 0)
                enqueue({QByteArray(buffer.constData(), int(got)),
                         QHostAddress(ntohl(from.sin_addr.s_addr)), false});
        }
    }
}

void UdpTransport::takeErrorQueue()
{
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
        if (recvmsg(mFd, &msg, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
            return;
        bool unreachable = false;
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR)
                continue;
            sock_extended_err err;
            std::memcpy(&err, CMSG_DATA(c), sizeof err);
            unreachable = err.ee_errno == ECONNREFUSED || err.ee_errno == EHOSTUNREACH ||
                          err.ee_errno == ENETUNREACH;
        }
        if (unreachable && msg.msg_namelen >= sizeof destination)
            enqueue({QByteArray(), QHostAddress(ntohl(destination.sin_addr.s_addr)), true});
    }
}

void UdpTransport::enqueue(DatagramQueue::Item item)
{
    if (mQueue.push(std::move(item)) == DatagramQueue::Pushed::QueuedAndIdle)
        postDrain();
}

void UdpTransport::postDrain()
{
    QMetaObject::invokeMethod(this, &UdpTransport::drain, Qt::QueuedConnection);
}

void UdpTransport::drain()
{
    QElapsedTimer slice;
    slice.start();
    const QPointer<UdpTransport> alive(this);
    while (slice.elapsed() < kSliceMilliseconds) {
        std::optional<DatagramQueue::Item> in = mQueue.take();
        if (!in)
            return; // idle: the reader posts the next hand-over
        if (in->unreachable)
            emit destinationUnreachable(in->source);
        else
            emit datagramArrived(in->datagram, in->source);
        // A handler may close the socket (the exit order), which empties the
        // queue, or end this transport altogether.
        if (!alive || mFd < 0)
            return;
    }
    // Time is up with datagrams left: let the rest of the event loop run first.
    postDrain();
}
