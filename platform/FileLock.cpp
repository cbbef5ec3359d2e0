#include "platform/FileLock.h"

#include "platform/LinkTarget.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Errors of a file system that has no locks to give.
bool noLocksHere(int error)
{
    return error == ENOLCK || error == EOPNOTSUPP || error == ENOSYS || error == EINVAL ||
           error == EBADF;
}

void pause(std::chrono::milliseconds ms)
{
    const timespec t{time_t(ms.count() / 1000), long(ms.count() % 1000) * 1000000L};
    ::nanosleep(&t, nullptr);
}

} // namespace

FileLock::FileLock(QString path, Links links, Missing missing)
    : mPath(std::move(path))
    , mLinks(links)
    , mMissingFile(missing)
{}

FileLock::~FileLock()
{
    unlock();
}

void FileLock::unlock()
{
    // Closing the file gives the lock back.
    if (mFd >= 0)
        ::close(mFd);
    mFd = -1;
}

bool FileLock::fail(const QString &what, int error)
{
    unlock();
    mError = QStringLiteral("%1 %2: %3")
                 .arg(what, QDir::toNativeSeparators(mPath),
                      QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

bool FileLock::open()
{
    const QByteArray name = QFile::encodeName(mPath);
    const int noLink = mLinks == Links::Refuse ? O_NOFOLLOW : 0;
    const int create = mMissingFile == Missing::Create ? O_CREAT : 0;
    // What the program keeps for itself is for the user's eyes alone.
    const mode_t mode = noLink ? 0600 : 0666;
    mFd = ::open(name.constData(), O_RDWR | create | noLink | O_CLOEXEC, mode);
    if (mFd < 0 && errno == ELOOP && noLink && create) {
        // A link under a name of our own was not made by us: the file takes
        // its place, and whatever it led to stays as it was.
        if (::unlink(name.constData()) == 0)
            mFd = ::open(name.constData(), O_RDWR | create | noLink | O_CLOEXEC, mode);
    }
    if (mFd < 0 && (errno == ENOENT || errno == ELOOP) && !create) {
        mMissing = true;
        return false;
    }
    mWritable = mFd >= 0;
    if (mFd < 0 && (errno == EACCES || errno == EROFS)) {
        // A file we may not change can still be read, and locked while read.
        const int refused = errno;
        mFd = ::open(name.constData(), O_RDONLY | noLink | O_CLOEXEC);
        if (mFd < 0)
            errno = refused;
    }
    return mFd >= 0;
}

// The name may have gone to a new file while we waited: the one who held the
// lock renamed his new file over ours. Opening the name again asks the file
// server afresh, where a plain stat could answer from its cache.
bool FileLock::stillNamed() const
{
    const int noLink = mLinks == Links::Refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(QFile::encodeName(mPath).constData(), O_RDONLY | noLink | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat named
    {
    };
    struct stat ours
    {
    };
    const bool same = ::fstat(fd, &named) == 0 && ::fstat(mFd, &ours) == 0 &&
                      named.st_dev == ours.st_dev && named.st_ino == ours.st_ino;
    ::close(fd);
    return same;
}

bool FileLock::lock(std::chrono::milliseconds wait)
{
    unlock();
    mError.clear();
    mBusy = false;
    mMissing = false;
    if (mLinks == Links::Follow) {
        QString refused;
        const std::optional<QString> target = LinkTarget::Follow(mPath, &refused);
        if (!target) {
            mError = refused;
            return false;
        }
        mPath = *target;
    }
    const QDeadlineTimer deadline(wait);
    std::chrono::milliseconds nap{2};
    while (true) {
        if (mFd < 0 && !open()) {
            if (mMissing) {
                mError = QStringLiteral("%1 does not exist").arg(QDir::toNativeSeparators(mPath));
                return false;
            }
            return fail(QStringLiteral("Could not open"), errno);
        }
        if (::flock(mFd, LOCK_EX | LOCK_NB) == 0) {
            if (stillNamed())
                return true;
            unlock();
            if (!deadline.hasExpired())
                continue;
            mBusy = true;
            mError = QStringLiteral("%1 keeps being replaced by another copy of Velmora")
                         .arg(QDir::toNativeSeparators(mPath));
            return false;
        }
        const int error = errno;
        if (noLocksHere(error))
            return true;
        if (error != EWOULDBLOCK && error != EINTR)
            return fail(QStringLiteral("Could not lock"), error);
        if (deadline.hasExpired()) {
            unlock();
            mBusy = true;
            mError = QStringLiteral("%1 is being written by another copy of Velmora")
                         .arg(QDir::toNativeSeparators(mPath));
            return false;
        }
        // Polled rather than blocked on, so that the wait has its bound.
        pause(nap);
        nap = std::min(nap * 2, std::chrono::milliseconds(50));
    }
}
