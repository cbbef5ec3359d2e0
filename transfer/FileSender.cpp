#include "transfer/FileSender.h"

#include "transfer/TransferProtocol.h"

#include <QMetaObject>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace P = ItemTransferProtocol;

namespace {

// Most one call hands to the system; the socket takes what it has room for.
constexpr qint64 kMostPerCall = 16 * 1024 * 1024;
// What a copy by hand reads at once, where the system cannot send a file.
constexpr qint64 kCopyBuffer = 256 * 1024;
// A receiver that stops reading cannot keep a cancelled sender for longer.
constexpr auto kCancelBound = std::chrono::seconds(30);

bool connectionFailed(int error)
{
    return error == EPIPE || error == ECONNRESET || error == ENOTCONN || error == ETIMEDOUT ||
           error == ECONNABORTED || error == EHOSTUNREACH || error == ENETUNREACH || error == EBADF;
}

// The end of the block that offset is in, or offset itself at the end of one.
// Where the item then still expects no more than a code's length, the receiver
// would take the letters of a cancel for its last bytes: the item runs to its
// end instead.
qint64 blockEnd(qint64 offset, qint64 size)
{
    const qint64 end = (offset + P::kBlockSize - 1) / P::kBlockSize * P::kBlockSize;
    return size - end <= P::kCodeLength ? size : end;
}

} // namespace

FileSender::FileSender(int socket, int file, qint64 size, QObject *parent)
    : QObject(parent)
    , mSize(size)
{
    mSocket = fcntl(socket, F_DUPFD_CLOEXEC, 0);
    mFile = fcntl(file, F_DUPFD_CLOEXEC, 0);
    mWake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

FileSender::~FileSender()
{
    stop();
    if (mThread.joinable())
        mThread.join();
    for (int fd : {mSocket, mFile, mWake}) {
        if (fd >= 0)
            ::close(fd);
    }
}

void FileSender::stop()
{
    mAbort = true;
    wake();
}

void FileSender::wake()
{
    const quint64 one = 1;
    if (mWake >= 0 && ::write(mWake, &one, sizeof one) < 0) {
        // Only a counter at its ceiling refuses, and that one wakes the thread too.
    }
}

bool FileSender::start()
{
    if (mSocket < 0 || mFile < 0 || mWake < 0 || mThread.joinable())
        return false;
    mThread = std::thread([this] { run(); });
    return true;
}

bool FileSender::cancel()
{
    mCancelDeadline = std::chrono::steady_clock::now() + kCancelBound;
    State running = State::Running;
    if (!mState.compare_exchange_strong(running, State::CancelAsked))
        return false;
    wake();
    return true;
}

void FileSender::run()
{
    // A receiver gone away must fail the write, not end the program.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    const Outcome outcome = sendItem();
    // The connection closes here once the caller has let go of it too.
    ::close(std::exchange(mSocket, -1));
    QMetaObject::invokeMethod(
        this,
        [this, outcome] {
            mThread.join();
            emit ended(outcome);
        },
        Qt::QueuedConnection);
}

bool FileSender::cancelAsked() const
{
    return mState.load() == State::CancelAsked;
}

FileSender::Outcome FileSender::sendItem()
{
    qint64 offset = 0;
    qint64 target = mSize;
    bool cancelling = false;
    bool byHand = false;
    std::unique_ptr<char[]> buffer;
    while (offset < target || (!cancelling && cancelAsked())) {
        if (mAbort)
            return Outcome::Broken;
        if (!cancelling && cancelAsked()) {
            cancelling = true;
            target = blockEnd(offset, mSize);
            continue;
        }
        const qint64 most = std::min(target - offset, byHand ? kCopyBuffer : kMostPerCall);
        ssize_t moved = 0;
        if (!byHand) {
            off_t at = off_t(offset);
            moved = ::sendfile(mSocket, mFile, &at, size_t(most));
        } else {
            if (!buffer)
                buffer.reset(new char[kCopyBuffer]);
            moved = ::pread(mFile, buffer.get(), size_t(most), off_t(offset));
            if (moved > 0 && !writeAll(buffer.get(), moved))
                return Outcome::Broken;
        }
        if (moved > 0) {
            offset += moved;
            mSent.store(offset, std::memory_order_relaxed);
            // A short send means the socket is full: asking again at once
            // would only be refused, a call more for every wait.
            if (!byHand && moved < most && offset < target && !waitForRoom())
                return Outcome::Broken;
            continue;
        }
        const int error = moved == 0 ? 0 : errno;
        if (error == EINTR)
            continue;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            if (!waitForRoom())
                return Outcome::Broken;
            continue;
        }
        if (!byHand && (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP)) {
            // A file the system cannot send: read and write it here.
            byHand = true;
            continue;
        }
        if (connectionFailed(error))
            return Outcome::Broken;
        // Ended early or failed to read: the file is not what was announced.
        return finishUnread(offset) ? Outcome::Unreadable : Outcome::Broken;
    }
    if (!cancelling) {
        State running = State::Running;
        if (mState.compare_exchange_strong(running, State::Done))
            return Outcome::Sent;
        // The cancel came as the last bytes went: it goes behind them.
    }
    return writeAll(P::kBreak.constData(), P::kCodeLength) ? Outcome::Cancelled : Outcome::Broken;
}

bool FileSender::finishUnread(qint64 offset)
{
    const qint64 end = blockEnd(offset, mSize);
    if (end >= mSize) {
        // No block ends before the item does: a cancel would be taken for its
        // last bytes. The connection is reset instead, which the receiver
        // cannot take for a whole file.
        const linger reset{1, 0};
        setsockopt(mSocket, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        return true;
    }
    // The rest of the block, which the receiver drops with the item, and the cancel.
    const QByteArray fill(end - offset, '\0');
    return writeAll(fill.constData(), fill.size()) &&
           writeAll(P::kBreak.constData(), P::kCodeLength);
}

bool FileSender::writeAll(const char *bytes, qint64 size)
{
    while (size > 0) {
        if (mAbort)
            return false;
        const ssize_t put = ::send(mSocket, bytes, size_t(size), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (put > 0) {
            bytes += put;
            size -= put;
            continue;
        }
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!waitForRoom())
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool FileSender::waitForRoom()
{
    int timeout = -1;
    if (cancelAsked()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            mCancelDeadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        timeout = int(left.count());
    }
    pollfd fds[2] = {{mSocket, POLLOUT, 0}, {mWake, POLLIN, 0}};
    if (::poll(fds, 2, timeout) == 0)
        return false;
    if (fds[1].revents & POLLIN) {
        quint64 count = 0;
        if (::read(mWake, &count, sizeof count) < 0) {
            // Another wake-up took it first.
        }
    }
    return !mAbort;
}
