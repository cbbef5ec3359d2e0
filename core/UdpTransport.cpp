#include "core/UdpTransport.h"

#include "core/CoreLog.h"
#include "platform/HeapTuning.h"
#include "platform/ReaderPriority.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <deque>
#include <linux/errqueue.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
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
// The room for known users the reader keeps however many of them leave.
constexpr qsizetype kKnownRoomKept = 1024;

// A dotted IPv4 address, as inet_pton reads it.
bool dottedAddress(QStringView text, in_addr &address)
{
    char latin[INET_ADDRSTRLEN];
    if (text.size() >= qsizetype(sizeof latin))
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c > 0x7f)
            return false;
        latin[i] = char(c);
    }
    latin[text.size()] = 0;
    return inet_pton(AF_INET, latin, &address) == 1;
}

sockaddr_in toSockaddr(const QHostAddress &address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(address.toIPv4Address());
    return a;
}

} // namespace

struct UdpTransport::Reader
{
    Reader();
    mmsghdr messages[kBatch]{};
    iovec iov[2 * kBatch]{};
    sockaddr_in from[kBatch]{};
    // Where one read puts the datagrams, a slot each; what does not fit a
    // slot goes on in overflow, one slot's worth of room after another.
    std::unique_ptr<char[]> slotBytes;
    std::unique_ptr<char[]> overflow;
    // The answers of one batch, all of them this copy's own record.
    mmsghdr answers[kBatch]{};
    iovec answerIov[kBatch]{};
    sockaddr_in answerTo[kBatch]{};
    std::vector<size_t> asked;
    // The record the answers carry and the users known, as last taken from
    // the window's thread.
    QByteArray ownRecord;
    QByteArray ownAddress;
    QByteArray logInAnswer;
    QByteArray pingAnswer;
    QSet<quint32> known;
    std::vector<KnownChange> changes;
    // Batches read while the window's thread held the hand-over, in order.
    std::deque<DatagramQueue::Batch> waiting;
};

UdpTransport::Reader::Reader()
    : slotBytes(new char[size_t(kBatch) * kSlot])
    , overflow(new char[size_t(kBatch) * (kMaxDatagram - kSlot)])
{
    for (int i = 0; i < kBatch; ++i) {
        iov[2 * i] = {slotBytes.get() + size_t(i) * kSlot, size_t(kSlot)};
        iov[2 * i + 1] = {overflow.get() + size_t(i) * (kMaxDatagram - kSlot),
                          size_t(kMaxDatagram - kSlot)};
        messages[i].msg_hdr.msg_iov = &iov[2 * i];
        messages[i].msg_hdr.msg_iovlen = 2;
    }
}

UdpTransport::UdpTransport(QObject *parent, const Clock *clock)
    : QObject(parent)
    , mOwnClock(clock ? nullptr : std::make_unique<SystemClock>())
    , mClock(clock ? *clock : *mOwnClock)
    , mOutbound(kOutgoingBytes)
{
    connect(&mOutbound, &UdpOutbound::droppedSpell, this, &UdpTransport::sendsDropped);
}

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
    mOutbound.attach(fd);
    mBroadcasts.open(address, port);
    mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    mStopping = false;
    // Kept across binds: it holds what the window's thread told it (the
    // answer's record, the users known), which is not told again.
    if (!mReaderState)
        mReaderState = std::make_unique<Reader>();
    mReader = std::thread([this] { receive(); });
    // Named, so the system's tools (and the tests) tell it from the others.
    pthread_setname_np(mReader.native_handle(), "velmora-udp");
    return true;
}

void UdpTransport::stopReader()
{
    mStopping = true;
    const quint64 one = 1;
    if (::write(mWake, &one, sizeof one) < 0) {
        // Only a counter at its ceiling refuses, and that one wakes the reader too.
    }
    if (mReader.joinable())
        mReader.join();
}

void UdpTransport::giveBackMemory()
{
    mQueue.squeeze();
    if (mFd < 0)
        return;
    mGiveBack.store(true);
    const quint64 one = 1;
    if (::write(mWake, &one, sizeof one) < 0) {
        // Only a counter at its ceiling refuses, and that one wakes the reader too.
    }
}

void UdpTransport::takeWake(Reader &reader)
{
    quint64 count = 0;
    if (::read(mWake, &count, sizeof count) < 0) {
        // Nothing to take: another wake took it.
    }
    if (!mGiveBack.exchange(false))
        return;
    // What was changed before the request goes first: the known users who
    // left give back their room before the heap's top is looked at.
    takeShared(reader, true);
    HeapTuning::GiveBackThreadFreeMemory();
    mReaderGiveBacks.fetch_add(1, std::memory_order_release);
}

void UdpTransport::close()
{
    if (mFd < 0)
        return;
    stopReader();
    mReaderState->waiting.clear();
    // What this copy said last (the exit's log-outs) goes before the socket.
    mOutbound.flushWithin(kCloseSendMilliseconds);
    mOutbound.attach(-1);
    ::close(mWake);
    ::close(mFd);
    mBroadcasts.close();
    mWake = -1;
    mFd = -1;
    mQueue.clear();
    mQueue.writeDueReports(true);
}

bool UdpTransport::send(const QByteArray &datagram, const QHostAddress &destination, quint16 port)
{
    if (mFd < 0 || destination.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    return mOutbound.send(datagram, toSockaddr(destination, port));
}

void UdpTransport::sendToEach(const QByteArray &datagram, const QStringList &destinations,
                              quint16 port)
{
    if (mFd < 0)
        return;
    std::vector<sockaddr_in> to;
    to.reserve(size_t(destinations.size()));
    for (const QString &destination : destinations) {
        // Read here: the exit tells every known user, and a parse through
        // QHostAddress costs more than the send.
        sockaddr_in one{};
        one.sin_family = AF_INET;
        one.sin_port = htons(port);
        if (dottedAddress(destination, one.sin_addr))
            to.push_back(one);
    }
    mOutbound.sendToEach(datagram, std::move(to));
}

quint64 UdpTransport::sendDropped() const
{
    return mOutbound.dropped();
}

qsizetype UdpTransport::sendsWaiting() const
{
    return mOutbound.waiting();
}

void UdpTransport::setQuickAnswer(const QByteArray &ownRecord, const QString &ownAddress)
{
    QByteArray address = ownAddress.toLatin1();
    QByteArray record = ownRecord;
    std::lock_guard lock(mShared);
    mOwnRecord.swap(record);
    mOwnAddress.swap(address);
    mSharedChanged.store(true, std::memory_order_release);
}

void UdpTransport::setKnownSource(const QHostAddress &address, bool known)
{
    std::lock_guard lock(mShared);
    mKnownChanges.push_back({address.toIPv4Address(), known});
    mSharedChanged.store(true, std::memory_order_release);
}

void UdpTransport::finish(int milliseconds)
{
    if (mFd < 0 || mFinishing)
        return;
    const QDeadlineTimer deadline(milliseconds);
    stopReader();
    // What arrived before the exit and still waits on the sockets, read
    // without waiting; a flood may keep them full, so for a part of the time
    // only.
    {
        Reader &reader = *mReaderState;
        takeShared(reader, true);
        const QDeadlineTimer reading(milliseconds / 4);
        takeErrorQueue();
        readSocket(mFd, false, reader, &reading);
        for (int fd : mBroadcasts.sockets())
            readSocket(fd, true, reader, &reading);
        handOver(reader, true);
    }
    mFinishing = true;
    const QPointer<UdpTransport> alive(this);
    while (!deadline.hasExpired()) {
        std::optional<DatagramQueue::Item> in = mQueue.take();
        if (!in)
            break;
        deliver(*in);
        if (!alive || mFd < 0)
            return;
    }
    mFinishing = false;
    if (const qsizetype left = mQueue.size(); left > 0)
        qCWarning(lcCore, "%lld datagrams not handled: the exit waits no longer than %d ms",
                  qlonglong(left), milliseconds);
    mQueue.clear();
}

void UdpTransport::stopReading()
{
    if (mFd >= 0)
        stopReader();
}

void UdpTransport::receive()
{
    ReaderPriority priority;
    std::vector<pollfd> fds{{mFd, POLLIN, 0}, {mWake, POLLIN, 0}};
    for (int fd : mBroadcasts.sockets())
        fds.push_back({fd, POLLIN, 0});
    Reader &reader = *mReaderState;
    // Since the reader last found the sockets empty and waited (a wait is the
    // socket's own quiet, so it is timed as it happens; the spell is measured
    // on the copy's clock).
    qint64 busySince = mClock.steadyMs();
    // Wakes for a datagram, an error report or the stop, and for nothing else:
    // a copy idle in the tray all day must not cost the machine a wake-up a
    // second.
    while (!mStopping) {
        // Never waits for the window's thread here: one that lost its core
        // while it held a lock would keep the reader from the sockets, whose
        // buffer a burst fills in a few milliseconds. What could not be
        // handed over or taken is tried again shortly.
        const bool handed = handOver(reader, false);
        const bool taken = takeShared(reader, false);
        // A burst gets the reader's raised priority; a flood that keeps it
        // busy past one leaves the core to the window's thread.
        if (mClock.steadyMs() - busySince < kBurstMilliseconds)
            priority.raise();
        else
            priority.restore();
        // ... or for a count of dropped datagrams whose line is due.
        const std::optional<qint64> report = mQueue.reportDueIn(false);
        int timeout = !report       ? kRetryMilliseconds
                      : *report < 0 ? -1
                                    : int(std::min<qint64>(*report + 1, 60 * 1000));
        if (!handed || !taken)
            timeout = timeout < 0 ? kRetryMilliseconds : std::min(timeout, kRetryMilliseconds);
        QElapsedTimer waited;
        waited.start();
        const int ready = poll(fds.data(), nfds_t(fds.size()), timeout);
        if (ready < 0 && errno != EINTR)
            return;
        if (waited.elapsed() >= kIdleMilliseconds)
            busySince = mClock.steadyMs();
        if (ready == 0 && report && *report >= 0)
            mQueue.writeDueReports(false, false);
        if (fds[1].revents & POLLIN)
            takeWake(reader);
        if (fds[0].revents & POLLERR)
            takeErrorQueue();
        readSocket(mFd, false, reader);
        for (size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents)
                readSocket(fds[i].fd, true, reader);
        }
    }
}

void UdpTransport::readSocket(int fd, bool broadcast, Reader &reader, const QDeadlineTimer *until)
{
    while (until ? !until->hasExpired() : !mStopping) {
        for (int i = 0; i < kBatch; ++i) {
            msghdr &h = reader.messages[i].msg_hdr;
            h.msg_name = &reader.from[i];
            h.msg_namelen = sizeof reader.from[i];
            h.msg_control = nullptr;
            h.msg_controllen = 0;
            h.msg_flags = 0;
        }
        const int got = recvmmsg(fd, reader.messages, kBatch, MSG_DONTWAIT, nullptr);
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
        arrived(reader, got, broadcast);
        if (got < kBatch)
            return;
    }
}

void UdpTransport::arrived(Reader &reader, int count, bool broadcast)
{
    // Each datagram gets a buffer of its own, of its own size: the queue
    // keeps each sender's apart and hands them over in turns, so one read's
    // datagrams leave it at different times.
    DatagramQueue::Batch batch;
    batch.entries.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const qsizetype size = qsizetype(reader.messages[i].msg_len);
        const quint32 sender = ntohl(reader.from[i].sin_addr.s_addr);
        if (size == 0 || (broadcast && !mBroadcasts.fromOurNetwork(QHostAddress(sender))))
            continue;
        QByteArray datagram(size, Qt::Uninitialized);
        const qsizetype inSlot = std::min(size, kSlot);
        std::memcpy(datagram.data(), reader.iov[2 * i].iov_base, size_t(inSlot));
        if (size > kSlot)
            std::memcpy(datagram.data() + kSlot, reader.iov[2 * i + 1].iov_base,
                        size_t(size - kSlot));
        batch.entries.push_back({std::move(datagram), sender, false, false, false});
    }
    mArrivals.fetch_add(batch.entries.size(), std::memory_order_relaxed);
    answerQuickly(batch, reader);
    if (batch.entries.empty())
        return;
    reader.waiting.push_back(std::move(batch));
    handOver(reader, false);
}

void UdpTransport::answerQuickly(DatagramQueue::Batch &batch, Reader &reader)
{
    // The command and the sender's address field, read from the bytes where
    // they lie: both are plain ASCII in every record.
    int answers = 0;
    std::vector<size_t> &asked = reader.asked;
    asked.clear();
    // A change the window's thread is making this moment is taken with the
    // next batch.
    takeShared(reader, false);
    for (size_t e = 0; e < batch.entries.size(); ++e) {
        DatagramQueue::Batch::Entry &entry = batch.entries[e];
        entry.known = reader.known.contains(entry.source);
        const QByteArrayView view(entry.datagram);
        const qsizetype first = view.indexOf(kFieldSeparator);
        if (first != 3)
            continue;
        const QByteArrayView command = view.first(3);
        const bool logIn = command.compare("LGN", Qt::CaseInsensitive) == 0;
        const bool ping = command.compare("PNG", Qt::CaseInsensitive) == 0;
        if (!logIn && !ping)
            continue;
        const qsizetype second = view.indexOf(kFieldSeparator, first + 1);
        const qsizetype third = second < 0 ? -1 : view.indexOf(kFieldSeparator, second + 1);
        if (third < 0)
            continue;
        const QByteArrayView address = view.sliced(second + 1, third - second - 1);
        char dotted[INET_ADDRSTRLEN];
        const in_addr from{htonl(entry.source)};
        inet_ntop(AF_INET, &from, dotted, sizeof dotted);
        // A record answers only for its own address; our own broadcast is
        // not answered at all.
        if (reader.ownRecord.isEmpty() || address != QByteArrayView(dotted) ||
            address == QByteArrayView(reader.ownAddress))
            continue;
        const QByteArray &answer = logIn ? reader.logInAnswer : reader.pingAnswer;
        sockaddr_in &to = reader.answerTo[answers];
        to = sockaddr_in{};
        to.sin_family = AF_INET;
        to.sin_port = htons(kPort);
        to.sin_addr.s_addr = htonl(entry.source);
        reader.answerIov[answers] = {const_cast<char *>(answer.constData()), size_t(answer.size())};
        msghdr &h = reader.answers[answers].msg_hdr;
        h = msghdr{};
        h.msg_name = &reader.answerTo[answers];
        h.msg_namelen = sizeof reader.answerTo[answers];
        h.msg_iov = &reader.answerIov[answers];
        h.msg_iovlen = 1;
        asked.push_back(e);
        ++answers;
    }
    // The reader never waits: what the buffer has no room for, the window's
    // thread answers, and it keeps what it cannot send yet.
    int sent = 0;
    while (sent < answers) {
        const int n = sendmmsg(mFd, reader.answers + sent, unsigned(answers - sent), MSG_DONTWAIT);
        if (n <= 0)
            break;
        sent += n;
    }
    for (int a = 0; a < sent; ++a)
        batch.entries[asked[size_t(a)]].answered = true;
}

bool UdpTransport::takeShared(Reader &reader, bool wait)
{
    if (!mSharedChanged.load(std::memory_order_acquire))
        return true;
    std::unique_lock lock(mShared, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return false;
    mSharedChanged.store(false, std::memory_order_relaxed);
    reader.changes.swap(mKnownChanges);
    const bool recordChanged = reader.ownRecord != mOwnRecord || reader.ownAddress != mOwnAddress;
    if (recordChanged) {
        reader.ownRecord = mOwnRecord;
        reader.ownAddress = mOwnAddress;
    }
    lock.unlock();
    if (recordChanged) {
        reader.logInAnswer = "USR" + reader.ownRecord;
        reader.pingAnswer = "POG" + reader.ownRecord;
    }
    for (const KnownChange &change : reader.changes) {
        if (change.known)
            reader.known.insert(change.address);
        else
            reader.known.remove(change.address);
    }
    reader.changes.clear();
    // The set a crowd grew shrinks as the crowd leaves, a step at a time:
    // its room is free again by the time the heap is trimmed, and what is
    // left of it does not lie scattered over the pages the crowd took.
    if (reader.known.capacity() > kKnownRoomKept &&
        reader.known.size() < reader.known.capacity() / 8)
        reader.known.squeeze();
    return true;
}

bool UdpTransport::handOver(Reader &reader, bool wait)
{
    // In order: nothing read later goes ahead of what still waits. Past a
    // bound the reader waits for the lock rather than holding more.
    wait = wait || reader.waiting.size() >= kWaitingBatches;
    while (!reader.waiting.empty()) {
        const std::optional<DatagramQueue::Pushed> pushed =
            mQueue.tryPush(reader.waiting.front(), wait);
        if (!pushed)
            return false;
        reader.waiting.pop_front();
        if (*pushed == DatagramQueue::Pushed::QueuedAndIdle)
            postDrain();
    }
    return true;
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

void UdpTransport::deliver(const DatagramQueue::Item &in)
{
    if (in.unreachable)
        emit destinationUnreachable(in.source);
    else
        emit datagramArrived(in.datagram, in.source, in.answered);
}

void UdpTransport::drain()
{
    QElapsedTimer slice;
    slice.start();
    const QPointer<UdpTransport> alive(this);
    if (const QList<QHostAddress> lost = mQueue.takeLostKnown(); !lost.isEmpty()) {
        emit knownDatagramsLost(lost);
        if (!alive || mFd < 0 || mFinishing)
            return;
    }
    while (slice.elapsed() < kSliceMilliseconds) {
        std::optional<DatagramQueue::Item> in = mQueue.take();
        if (!in)
            return; // idle: the reader posts the next hand-over
        deliver(*in);
        // A handler may close the socket (the exit order), which empties the
        // queue, or end this transport altogether.
        if (!alive || mFd < 0 || mFinishing)
            return;
    }
    // Time is up with datagrams left: let the rest of the event loop run first.
    postDrain();
}
