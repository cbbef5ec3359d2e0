#include "transfer/SocketToFile.h"

#include "platform/FileDescriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// What the pipe holds at once: as much as one read of the socket takes.
constexpr int kPipeSize = 1024 * 1024;
// What the copy through memory takes at once.
constexpr qint64 kCopyPiece = 64 * 1024;

// The system has no splice for this socket or file.
bool refusal(int error)
{
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP;
}

} // namespace

SocketToFile::~SocketToFile()
{
    close();
}

void SocketToFile::close()
{
    for (int &end : mPipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

bool SocketToFile::openPipe()
{
    if (mPipe[0] >= 0)
        return true;
    // Neither end ever waits: the pipe is read only for what was put in.
    if (::pipe2(mPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        mPipe[0] = mPipe[1] = -1;
        return false;
    }
    // A smaller pipe where the system allows no larger one.
    ::fcntl(mPipe[1], F_SETPIPE_SZ, kPipeSize);
    mCapacity = ::fcntl(mPipe[1], F_GETPIPE_SZ);
    if (mCapacity <= 0) {
        close();
        return false;
    }
    return true;
}

bool SocketToFile::readPipe(char *into, qint64 bytes)
{
    while (bytes > 0) {
        const ssize_t n = ::read(mPipe[0], into, size_t(bytes));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        bytes -= n;
    }
    return true;
}

bool SocketToFile::copyThroughMemory(int file, qint64 bytes)
{
    QByteArray piece(std::min(bytes, kCopyPiece), Qt::Uninitialized);
    while (bytes > 0) {
        const qint64 n = std::min<qint64>(bytes, piece.size());
        if (!readPipe(piece.data(), n) ||
            !FileDescriptor::WriteAll(file, QByteArrayView(piece).first(n)))
            return false;
        bytes -= n;
    }
    return true;
}

SocketToFile::Moved SocketToFile::move(int socket, int file, QByteArrayView head, qint64 most,
                                       qsizetype keep)
{
    Moved moved;
    if (mRefused || !openPipe()) {
        mRefused = true;
        moved.status = Status::Refused;
        return moved;
    }
    ssize_t taken = 0;
    if (most > 0) {
        do {
            taken = ::splice(socket, nullptr, mPipe[1], nullptr, size_t(std::min(most, mCapacity)),
                             SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        } while (taken < 0 && errno == EINTR);
    }
    if (taken < 0 && refusal(errno)) {
        mRefused = true;
        moved.status = Status::Refused;
        return moved;
    }
    // Nothing there yet; an end or an error is left for the socket's owner to see.
    moved.taken = std::max<ssize_t>(taken, 0);

    const qint64 read = head.size() + moved.taken;
    const qint64 toFile = read - std::min<qint64>(keep, read);
    const qint64 fromHead = std::min<qint64>(head.size(), toFile);
    qint64 fromPipe = toFile - fromHead;
    bool written = FileDescriptor::WriteAll(file, head.first(fromHead));
    while (written && fromPipe > 0) {
        const ssize_t n =
            ::splice(mPipe[0], nullptr, file, nullptr, size_t(fromPipe), SPLICE_F_MOVE);
        if (n > 0) {
            fromPipe -= n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && refusal(errno)) {
            // From here on the caller reads; what is in the pipe still goes.
            mRefused = true;
            written = copyThroughMemory(file, fromPipe);
            fromPipe = 0;
        } else {
            written = false;
        }
    }
    const qint64 inPipe = moved.taken - (toFile - fromHead);
    moved.tail = head.sliced(fromHead).toByteArray();
    moved.tail.resize(moved.tail.size() + inPipe);
    if (!written || !readPipe(moved.tail.data() + moved.tail.size() - inPipe, inPipe)) {
        // The pipe may still hold bytes of this read: it is not used again.
        close();
        moved.status = Status::WriteFailed;
    } else if (mRefused) {
        close();
    }
    return moved;
}
