#include "core/UdpTransportOutbound.h"

#include "core/CoreLog.h"

#include <QDeadlineTimer>
#include <QMetaObject>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace {

// Datagrams handed to the system with one call, at most.
constexpr size_t kBatch = 256;
// A full device queue says nothing when it has room again: tried again after
// a moment, a longer one each time it is still full, so that a machine whose
// network is overloaded is not loaded further by the tries.
constexpr int kDeviceRetryMilliseconds = 2;
constexpr int kDeviceRetryMostMilliseconds = 64;

bool unreachableReport(int error)
{
    return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH;
}

} // namespace

UdpOutbound::UdpOutbound(qsizetype bytes, QObject *parent)
    : QObject(parent)
    , mBytes(bytes)
{
    mRetry.setSingleShot(true);
    connect(&mRetry, &QTimer::timeout, this, &UdpOutbound::flush);
}

UdpOutbound::~UdpOutbound()
{
    attach(-1);
}

void UdpOutbound::attach(int fd)
{
    joinMany();
    if (!mKept.empty())
        qCWarning(lcCore, "UDP sends dropped: %zu datagrams the network did not take in time (%s)",
                  mKept.size(),
                  mRetry.isActive() ? "its device queue stayed full"
                                    : "the socket's buffer stayed full");
    mDropped += mKept.size();
    mKept.clear();
    mKeptBytes = 0;
    mRetry.stop();
    delete mWritable;
    mWritable = nullptr;
    mFd = fd;
    mInSpell = false;
    if (fd < 0)
        return;
    mWritable = new QSocketNotifier(qintptr(fd), QSocketNotifier::Write, this);
    mWritable->setEnabled(false);
    connect(mWritable, &QSocketNotifier::activated, this, &UdpOutbound::flush);
}

UdpOutbound::Result UdpOutbound::trySend(const QByteArray &datagram, const sockaddr_in &to)
{
    bool reportTaken = false;
    for (;;) {
        const ssize_t sent =
            sendto(mFd, datagram.constData(), size_t(datagram.size()), MSG_DONTWAIT,
                   reinterpret_cast<const sockaddr *>(&to), sizeof to);
        if (sent == datagram.size())
            return Result::Sent;
        const int error = sent < 0 ? errno : EMSGSIZE;
        if (error == EINTR)
            continue;
        // An unreachable report still pending on the socket fails the next
        // send whatever its destination. The failed send has taken the report
        // (the reader passes on the queued details), so the second try goes.
        if (!reportTaken && unreachableReport(error)) {
            reportTaken = true;
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK)
            return Result::Full;
        if (error == ENOBUFS)
            return Result::DeviceFull;
        return Result::Refused;
    }
}

void UdpOutbound::droppedOne(const char *why)
{
    ++mDropped;
    if (mInSpell)
        return;
    mInSpell = true;
    qCWarning(lcCore, "UDP sends dropped: %s", why);
    emit droppedSpell();
}

bool UdpOutbound::keep(const QByteArray &datagram, const sockaddr_in &to)
{
    const qsizetype cost = datagram.size() + kOverhead;
    if (mKeptBytes + cost > mBytes) {
        droppedOne("the network has taken nothing for a while and what waits for it is full");
        return false;
    }
    mKept.push_back({datagram, to});
    mKeptBytes += cost;
    return true;
}

void UdpOutbound::waitFor(Result result)
{
    if (result == Result::DeviceFull) {
        if (mWritable)
            mWritable->setEnabled(false);
        mRetry.start(mDeviceRetry);
        mDeviceRetry = std::min(2 * mDeviceRetry, kDeviceRetryMostMilliseconds);
    } else if (mWritable) {
        mWritable->setEnabled(true);
    }
}

bool UdpOutbound::send(const QByteArray &datagram, const sockaddr_in &to)
{
    if (mFd < 0)
        return false;
    // Behind what is kept or still going out, so that everything goes out in
    // the order said.
    if (!mKept.empty() || mMany.joinable())
        return keep(datagram, to);
    const Result result = trySend(datagram, to);
    if (result == Result::Sent)
        return true;
    if (result == Result::Refused) {
        droppedOne("the system refused a datagram");
        return false;
    }
    if (!keep(datagram, to))
        return false;
    waitFor(result);
    return true;
}

UdpOutbound::ManySent UdpOutbound::sendMany(int fd, const QByteArray &datagram,
                                            const std::vector<sockaddr_in> &to)
{
    ManySent result;
    std::vector<mmsghdr> messages(std::min(kBatch, to.size()));
    iovec iov{const_cast<char *>(datagram.constData()), size_t(datagram.size())};
    size_t retried = size_t(-1);
    while (result.next < to.size()) {
        const size_t count = std::min(kBatch, to.size() - result.next);
        for (size_t i = 0; i < count; ++i) {
            msghdr &h = messages[i].msg_hdr;
            h = msghdr{};
            h.msg_name = const_cast<sockaddr_in *>(&to[result.next + i]);
            h.msg_namelen = sizeof(sockaddr_in);
            h.msg_iov = &iov;
            h.msg_iovlen = 1;
        }
        const int sent = sendmmsg(fd, messages.data(), unsigned(count), MSG_DONTWAIT);
        if (sent > 0) {
            result.next += size_t(sent);
            continue;
        }
        const int error = errno;
        if (error == EINTR || (unreachableReport(error) && retried != result.next)) {
            retried = result.next;
            continue;
        }
        if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS) {
            result.stopped = error == ENOBUFS ? Result::DeviceFull : Result::Full;
            return result;
        }
        ++result.refused;
        ++result.next;
    }
    return result;
}

void UdpOutbound::sendToEach(const QByteArray &datagram, std::vector<sockaddr_in> to)
{
    if (mFd < 0)
        return;
    if (!mKept.empty() || mMany.joinable()) {
        for (const sockaddr_in &one : to)
            keep(datagram, one);
        return;
    }
    if (to.size() > kBatch) {
        // The window's thread goes on with its exit meanwhile; the kernel's
        // part of each send is the larger one.
        mManyDatagram = datagram;
        mManyTo = std::move(to);
        mMany = std::thread([this, fd = mFd] {
            mManySent = sendMany(fd, mManyDatagram, mManyTo);
            QMetaObject::invokeMethod(this, &UdpOutbound::joinMany, Qt::QueuedConnection);
        });
        return;
    }
    const ManySent sent = sendMany(mFd, datagram, to);
    for (quint64 i = 0; i < sent.refused; ++i)
        droppedOne("the system refused a datagram");
    if (sent.next == to.size())
        return;
    waitFor(sent.stopped);
    for (size_t next = sent.next; next < to.size(); ++next)
        keep(datagram, to[next]);
}

void UdpOutbound::joinMany()
{
    if (!mMany.joinable())
        return;
    mMany.join();
    for (quint64 i = 0; i < mManySent.refused; ++i)
        droppedOne("the system refused a datagram");
    // What the thread could not send goes ahead of what was kept meanwhile.
    std::deque<Kept> later;
    later.swap(mKept);
    mKeptBytes = 0;
    for (size_t next = mManySent.next; next < mManyTo.size(); ++next)
        keep(mManyDatagram, mManyTo[next]);
    for (Kept &kept : later)
        keep(kept.datagram, kept.to);
    mManyTo = {};
    mManyDatagram = {};
    mManySent = {};
    flush();
}

qsizetype UdpOutbound::waiting() const
{
    // The thread's own count is its own until it ends: all of its datagrams
    // are on their way until then.
    return qsizetype(mKept.size()) + (mMany.joinable() ? qsizetype(mManyTo.size()) : 0);
}

void UdpOutbound::flush()
{
    // After what the thread of sends to many still has (joinMany() goes on).
    if (mMany.joinable())
        return;
    while (!mKept.empty()) {
        const Kept &first = mKept.front();
        const Result result = trySend(first.datagram, first.to);
        if (result == Result::Full || result == Result::DeviceFull) {
            waitFor(result);
            return;
        }
        if (result == Result::Refused)
            droppedOne("the system refused a datagram");
        mDeviceRetry = kDeviceRetryMilliseconds;
        mKeptBytes -= first.datagram.size() + kOverhead;
        mKept.pop_front();
    }
    if (mWritable)
        mWritable->setEnabled(false);
    mRetry.stop();
    // Everything went: the next drop is a new spell.
    mInSpell = false;
    mKept.shrink_to_fit();
}

bool UdpOutbound::flushWithin(int milliseconds)
{
    const QDeadlineTimer deadline(milliseconds);
    joinMany();
    while (!mKept.empty() && mFd >= 0) {
        flush();
        if (mKept.empty())
            break;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        pollfd out{mFd, POLLOUT, 0};
        if (mRetry.isActive())
            poll(nullptr, 0, int(std::min<qint64>(left, mRetry.remainingTime())));
        else
            poll(&out, 1, int(left));
    }
    return mKept.empty();
}
