#include "platform/UserFile.h"

#include "platform/FileDescriptor.h"
#include "platform/FileLock.h"
#include "platform/LinkTarget.h"
#include "platform/PlatformLog.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fnmatch.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// The target's name in the name mkostemp() makes (".", the target's name,
// ".", six letters or digits), or an empty string for any other name.
QString leftoverTarget(const QString &name)
{
    constexpr int kLetters = 6;
    const qsizetype dot = name.size() - kLetters - 1;
    if (dot < 2 || !name.startsWith(QLatin1Char('.')) || name.at(dot) != QLatin1Char('.'))
        return {};
    for (qsizetype i = dot + 1; i < name.size(); ++i) {
        const char16_t c = name.at(i).unicode();
        if (!((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')))
            return {};
    }
    return name.mid(1, dot - 1);
}

mode_t modeOf(QFileDevice::Permissions p)
{
    mode_t m = 0;
    if (p & QFileDevice::ReadOwner)
        m |= S_IRUSR;
    if (p & QFileDevice::WriteOwner)
        m |= S_IWUSR;
    if (p & QFileDevice::ExeOwner)
        m |= S_IXUSR;
    if (p & QFileDevice::ReadGroup)
        m |= S_IRGRP;
    if (p & QFileDevice::WriteGroup)
        m |= S_IWGRP;
    if (p & QFileDevice::ExeGroup)
        m |= S_IXGRP;
    if (p & QFileDevice::ReadOther)
        m |= S_IROTH;
    if (p & QFileDevice::WriteOther)
        m |= S_IWOTH;
    if (p & QFileDevice::ExeOther)
        m |= S_IXOTH;
    return m;
}

mode_t currentUmask()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The rename is only durable once the folder that holds the name is synced.
void syncFolder(const QByteArray &folder)
{
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

UserFile::UserFile(QString path, QFileDevice::Permissions permissions, FileLock::Links links)
    : mPath(std::move(path))
    , mPermissions(permissions)
    , mLinks(links)
{}

UserFile::~UserFile()
{
    cancel();
}

bool UserFile::fail(const QString &what, int error)
{
    if (mError.isEmpty()) {
        mError = QStringLiteral("%1 %2: %3")
                     .arg(what, QDir::toNativeSeparators(mPath),
                          QString::fromLocal8Bit(std::strerror(error)));
        qCWarning(lcPlatform, "%s", qUtf8Printable(mError));
    }
    cancel();
    return false;
}

bool UserFile::open()
{
    mError.clear();
    QString refused;
    const std::optional<QString> followed =
        mLinks == FileLock::Links::Follow ? LinkTarget::Follow(mPath, &refused) : mPath;
    if (!followed) {
        mError = QStringLiteral("Could not write: ") + refused;
        return false;
    }
    mTarget = *followed;
    // Hidden, so that no folder listing takes a half-written file for one of its own.
    const QFileInfo target(mTarget);
    const QByteArray name = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") +
                                              target.fileName() + QStringLiteral(".XXXXXX"));
    // Held until the file is renamed or removed: a start that looks for files
    // left by a crash leaves this one alone. Between the file's making and
    // its lock such a look can take it for a leftover and remove it (another
    // copy starting on the same home, or this one's own start while the
    // file writers already write): a new file then gets a new name. Where
    // the file system has no locks the write goes on all the same.
    for (int attempt = 0;; ++attempt) {
        QByteArray pattern = name;
        mFd = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (mFd < 0)
            return fail(QStringLiteral("Could not create a new file beside"), errno);
        mTemporary = QFile::decodeName(pattern);
        const bool locked = ::flock(mFd, LOCK_EX | LOCK_NB) == 0;
        struct stat made
        {
        };
        const bool taken =
            locked ? ::fstat(mFd, &made) == 0 && made.st_nlink == 0 : errno == EWOULDBLOCK;
        if (!taken || attempt == 8)
            break;
        ::close(mFd);
        mFd = -1;
    }
    struct stat old
    {
    };
    mode_t mode;
    if (mPermissions)
        mode = modeOf(mPermissions);
    else if (::lstat(QFile::encodeName(mTarget).constData(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    else
        mode = 0666 & ~currentUmask();
    if (::fchmod(mFd, mode) != 0)
        return fail(QStringLiteral("Could not set the permissions of the new"), errno);
    return true;
}

bool UserFile::write(QByteArrayView bytes)
{
    if (mFd < 0)
        return fail(QStringLiteral("Could not write"), EBADF);
    if (!FileDescriptor::WriteAll(mFd, bytes))
        return fail(QStringLiteral("Could not write"), errno ? errno : ENOSPC);
    return true;
}

bool UserFile::writeAt(qint64 offset, QByteArrayView bytes)
{
    if (mFd < 0)
        return fail(QStringLiteral("Could not write"), EBADF);
    while (!bytes.isEmpty()) {
        const ssize_t n = ::pwrite(mFd, bytes.data(), size_t(bytes.size()), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return fail(QStringLiteral("Could not write"), n == 0 ? ENOSPC : errno);
        bytes = bytes.sliced(n);
        offset += n;
    }
    return true;
}

bool UserFile::syncData()
{
    if (mFd < 0)
        return fail(QStringLiteral("Could not write"), EBADF);
    if (::fdatasync(mFd) != 0)
        return fail(QStringLiteral("Could not write"), errno);
    return true;
}

bool UserFile::commit()
{
    if (!commitFile())
        return false;
    syncFolder(QFile::encodeName(QFileInfo(mTarget).absolutePath()));
    return true;
}

bool UserFile::commitFile()
{
    if (mFd < 0)
        return fail(QStringLiteral("Could not write"), EBADF);
    if (::fsync(mFd) != 0)
        return fail(QStringLiteral("Could not write"), errno);
    // A second handle keeps the lock past the rename, until this object
    // goes: a copy that locks the name (FileLock) right after the rename
    // waits until the writer is done. Closing the first handle is where a
    // file server reports what it could not store.
    mHeld = ::fcntl(mFd, F_DUPFD_CLOEXEC, 0);
    const int fd = mFd;
    mFd = -1;
    if (::close(fd) != 0)
        return fail(QStringLiteral("Could not write"), errno);
    if (::rename(QFile::encodeName(mTemporary).constData(),
                 QFile::encodeName(mTarget).constData()) != 0)
        return fail(QStringLiteral("Could not replace"), errno);
    mTemporary.clear();
    return true;
}

void UserFile::cancel()
{
    if (mFd >= 0) {
        ::close(mFd);
        mFd = -1;
    }
    if (mHeld >= 0) {
        ::close(mHeld);
        mHeld = -1;
    }
    if (!mTemporary.isEmpty()) {
        ::unlink(QFile::encodeName(mTemporary).constData());
        mTemporary.clear();
    }
}

bool UserFile::Write(const QString &path, QByteArrayView bytes, QString *error,
                     QFileDevice::Permissions permissions, FileLock::Links links)
{
    UserFile file(path, permissions, links);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool UserFile::WriteAll(QList<Planned> &files)
{
    if (files.isEmpty())
        return true;
    // A first file that cannot even be opened fails below on its own, and
    // the others are still written.
    FileLock set(files.first().path);
    if (!set.lock() && set.busy()) {
        for (Planned &planned : files)
            planned.error = set.errorString();
        return false;
    }
    return WriteLocked(files);
}

bool UserFile::WriteLocked(QList<Planned> &files, QFileDevice::Permissions permissions,
                           const std::function<bool()> &mayCommit)
{
    std::vector<std::unique_ptr<UserFile>> started;
    for (Planned &planned : files) {
        planned.error.clear();
        auto file = std::make_unique<UserFile>(planned.path, permissions);
        if (!file->open() || !file->write(planned.bytes)) {
            planned.error = file->errorString();
            started.push_back(nullptr);
            continue;
        }
        // Starts the data on its way (and gives it its place on the disk) now,
        // so that the first sync below carries every file's, not only its own.
        ::sync_file_range(file->mFd, 0, 0, SYNC_FILE_RANGE_WRITE);
        started.push_back(std::move(file));
    }
    // The data is on the disk before the first rename is allowed: what comes
    // after it (the renames, the folders) takes no time worth waiting for.
    for (qsizetype i = 0; i < files.size(); ++i) {
        std::unique_ptr<UserFile> &file = started[size_t(i)];
        if (file && ::fdatasync(file->mFd) != 0) {
            file->fail(QStringLiteral("Could not write"), errno);
            files[i].error = file->errorString();
            file.reset();
        }
    }
    if (mayCommit && !mayCommit())
        return false;
    QSet<QString> folders;
    bool all = true;
    for (qsizetype i = 0; i < files.size(); ++i) {
        UserFile *file = started[size_t(i)].get();
        if (!file || !file->commitFile()) {
            if (file)
                files[i].error = file->errorString();
            all = false;
            continue;
        }
        folders.insert(QFileInfo(file->mTarget).absolutePath());
    }
    for (const QString &folder : std::as_const(folders))
        syncFolder(QFile::encodeName(folder));
    return all;
}

int UserFile::RemoveLeftovers(const QString &folder, const QStringList &names)
{
    // Matched by hand and with the C library's wildcards: this runs at every
    // start, where compiling a regular expression for each name costs more
    // than the whole look through the folder.
    QList<QByteArray> wanted;
    for (const QString &name : names)
        wanted.append(QFile::encodeName(name));
    int removed = 0;
    const QDir dir(folder);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString &entry : entries) {
        const QString target = leftoverTarget(entry);
        if (target.isEmpty())
            continue;
        const QByteArray encoded = QFile::encodeName(target);
        if (std::none_of(wanted.cbegin(), wanted.cend(), [&](const QByteArray &w) {
                return ::fnmatch(w.constData(), encoded.constData(), 0) == 0;
            }))
            continue;
        const QByteArray path = QFile::encodeName(dir.filePath(entry));
        const int fd = ::open(path.constData(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A write under way holds its file locked; a crash gave the lock back.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::unlink(path.constData()) == 0)
            ++removed;
        ::close(fd);
    }
    return removed;
}
