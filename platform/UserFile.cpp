#include "platform/UserFile.h"

#include "platform/FileDescriptor.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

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

UserFile::UserFile(QString path, QFileDevice::Permissions permissions)
    : mPath(std::move(path))
    , mPermissions(permissions)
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
    }
    cancel();
    return false;
}

bool UserFile::open()
{
    mError.clear();
    // Hidden, so that no folder listing takes a half-written file for one of its own.
    const QFileInfo target(mPath);
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") +
                                           target.fileName() + QStringLiteral(".XXXXXX"));
    mFd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (mFd < 0)
        return fail(QStringLiteral("Could not create a new file beside"), errno);
    mTemporary = QFile::decodeName(pattern);
    struct stat old
    {
    };
    mode_t mode;
    if (mPermissions)
        mode = modeOf(mPermissions);
    else if (::stat(QFile::encodeName(mPath).constData(), &old) == 0)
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

bool UserFile::commit()
{
    if (!commitFile())
        return false;
    syncFolder(QFile::encodeName(QFileInfo(mPath).absolutePath()));
    return true;
}

bool UserFile::commitFile()
{
    if (mFd < 0)
        return fail(QStringLiteral("Could not write"), EBADF);
    if (::fsync(mFd) != 0)
        return fail(QStringLiteral("Could not write"), errno);
    const int fd = mFd;
    mFd = -1;
    if (::close(fd) != 0)
        return fail(QStringLiteral("Could not write"), errno);
    if (::rename(QFile::encodeName(mTemporary).constData(), QFile::encodeName(mPath).constData()) !=
        0)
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
    if (!mTemporary.isEmpty()) {
        ::unlink(QFile::encodeName(mTemporary).constData());
        mTemporary.clear();
    }
}

bool UserFile::Write(const QString &path, QByteArrayView bytes, QString *error,
                     QFileDevice::Permissions permissions)
{
    UserFile file(path, permissions);
    if (file.open() && file.write(bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}

bool UserFile::WriteAll(QList<Planned> &files)
{
    std::vector<std::unique_ptr<UserFile>> started;
    for (Planned &planned : files) {
        planned.error.clear();
        auto file = std::make_unique<UserFile>(planned.path);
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
        folders.insert(QFileInfo(files[i].path).absolutePath());
    }
    for (const QString &folder : std::as_const(folders))
        syncFolder(QFile::encodeName(folder));
    return all;
}
