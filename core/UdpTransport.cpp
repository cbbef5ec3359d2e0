#include "core/UdpTransport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// Room for a burst of answers from a whole office arriving at once.
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
// Room for what a copy says at once: its QUT to every known user at exit.
constexpr int kSendBuffer = 1024 * 1024;
const char kFieldSeparator = char(0x81);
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
    if (setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &kSendBuffer, sizeof kSendBuffer) != 0)
        setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &kSendBuffer, sizeof kSendBuffer);
    const int on = 1;
    setsockopt(fd, IPPROTO_IP, IP_RECVERR, &on, sizeof on);
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);

    mFd = fd;
    mBroadcasts.open(address, port);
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
        // Only a counter at its ceiling refuses, and that one wakes the reader too.
    }
    if (mReader.joinable())
        mReader.join();
    ::close(mWake);
    ::close(mFd);
    mBroadcasts.close();
    mWake = -1;
    mFd = -1;
    mQueue.clear();
}

bool UdpTransport::send(const QByteArray &datagram, const QHostAddress &destination, quint16 port)
{
    if (mFd < 0 || destination.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    const sockaddr_in to = toSockaddr(destination, port);
    QDeadlineTimer deadline(mSendStuck ? 0 : kSendWaitMilliseconds);
    bool reportTaken = false;
    for (;;) {
        const ssize_t sent =
            sendto(mFd, datagram.constData(), size_t(datagram.size()), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr *>(&to), sizeof to);
        if (sent == datagram.size()) {
            mSendStuck = false;
            return true;
        }
        const int error = sent < 0 ? errno : EMSGSIZE;
        if (error == EINTR)
            continue;
        // An unreachable report still pending on the socket fails the next send
        // whatever its destination. The failed send has taken the report (the
        // reader passes on the queued details), so the second try goes out.
        if (!reportTaken &&
            (error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH)) {
            reportTaken = true;
            continue;
        }
        if (error != EAGAIN && error != EWOULDBLOCK && error != ENOBUFS)
            return false;
        const qint64 left = deadline.remainingTime();
        if (left <= 0) {
            ++mSendDropped;
            mSendStuck = true;
            return false;
        }
        // A full socket buffer says when it has room again; a full device
        // queue (ENOBUFS) does not, so that is tried again shortly.
        pollfd out{mFd, POLLOUT, 0};
        if (error == ENOBUFS)
            poll(nullptr, 0, int(std::min<qint64>(left, 2)));
        else
            poll(&out, 1, int(left));
    }
}

void UdpTransport::setQuickAnswer(const QByteArray &ownRecord, const QString &ownAddress)
{
    std::lock_guard lock(mShared);
    mOwnRecord = ownRecord;
    mOwnAddress = ownAddress.toLatin1();
}

void UdpTransport::setKnownSource(const QHostAddress &address, bool known)
{
    std::lock_guard lock(mShared);
    if (known)
        mKnown.insert(address.toIPv4Address());
    else
        mKnown.remove(address.toIPv4Address());
}

void UdpTransport::arrived(QByteArray datagram, const QHostAddress &from)
{
    mArrivals.fetch_add(1, std::memory_order_relaxed);
    // The command and the sender's address field, read from the bytes: both
    // are plain ASCII in every record.
    const QByteArrayView view(datagram);
    const qsizetype first = view.indexOf(kFieldSeparator);
    const qsizetype second = first < 0 ? -1 : view.indexOf(kFieldSeparator, first + 1);
    const qsizetype third = second < 0 ? -1 : view.indexOf(kFieldSeparator, second + 1);
    const QByteArrayView command = first == 3 ? view.first(3) : QByteArrayView();
    const bool logIn = command.compare("LGN", Qt::CaseInsensitive) == 0;
    const bool ping = command.compare("PNG", Qt::CaseInsensitive) == 0;
    bool answered = false;
    bool known = false;
    if ((logIn || ping) && third > 0) {
        const QByteArrayView address = view.sliced(second + 1, third - second - 1);
        const QByteArray sender = from.toString().toLatin1();
        QByteArray answer;
        {
            std::lock_guard lock(mShared);
            known = mKnown.contains(from.toIPv4Address());
            // A record answers only for its own address; our own broadcast is
            // not answered at all.
            if (!mOwnRecord.isEmpty() && address == sender && address != mOwnAddress)
                answer = QByteArray(logIn ? "USR" : "POG") + mOwnRecord;
        }
        if (!answer.isEmpty()) {
            const sockaddr_in to = toSockaddr(from, kPort);
            // The reader never waits: when the buffer is full the window's
            // thread answers, and it may wait.
            answered = sendto(mFd, answer.constData(), size_t(answer.size()), MSG_DONTWAIT,
                              reinterpret_cast<const sockaddr *>(&to), sizeof to) == answer.size();
        }
    }
    DatagramQueue::Item item{std::move(datagram), from, false, answered};
    enqueue(std::move(item), ping && known && !answered);
}

void UdpTransport::receive()
{
    std::vector<pollfd> fds{{mFd, POLLIN, 0}, {mWake, POLLIN, 0}};
    for (int fd : mBroadcasts.sockets())
        fds.push_back({fd, POLLIN, 0});
    QByteArray buffer(kMaxDatagram, Qt::Uninitialized);
    // Wakes for a datagram, an error report or the stop, and for nothing else:
    // a copy idle in the tray all day must not cost the machine a wake-up a
    // second.
    while (!mStopping) {
        if (poll(fds.data(), nfds_t(fds.size()), -1) < 0 && errno != EINTR)
            return;
        if (fds[0].revents & POLLERR)
            takeErrorQueue();
        readSocket(mFd, false, buffer);
        for (size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents)
                readSocket(fds[i].fd, true, buffer);
        }
    }
}

void UdpTransport::readSocket(int fd, bool broadcast, QByteArray &buffer)
{
    while (!mStopping) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t got = recvfrom(fd, buffer.data(), size_t(buffer.size()), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr *>(&from), &fromLength);
        if (got < 0) {
            const int error = errno;
            // EAGAIN: nothing more waiting; an error report shows up as an
            // error here and its details on the error queue.
            if (!broadcast &&
                (error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH))
                takeErrorQueue();
            if (error != EINTR)
                return;
            continue;
        }
        const QHostAddress sender(ntohl(from.sin_addr.s_addr));
        if (got > 0 && (!broadcast || mBroadcasts.fromOurNetwork(sender)))
            arrived(QByteArray(buffer.constData(), int(got)), sender);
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

void UdpTransport::enqueue(DatagramQueue::Item item, bool urgent)
{
    if (mQueue.push(std::move(item), urgent) == DatagramQueue::Pushed::QueuedAndIdle)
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
            emit datagramArrived(in->datagram, in->source, in->answered);
        // A handler may close the socket (the exit order), which empties the
        // queue, or end this transport altogether.
        if (!alive || mFd < 0)
            return;
    }
    // Time is up with datagrams left: let the rest of the event loop run first.
    postDrain();
}
