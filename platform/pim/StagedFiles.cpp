/*
 * Each add writes its bytes to a hidden staged file on the calling thread, then records the result
 * under the lock. commit takes the recorded files and folders out under the lock and works without
 * it: it makes the contents durable, renames each file into place and syncs each folder. Files
 * that fail to sync or rename go back on the list, so the destructor removes their hidden copies.
 */
#include "platform/pim/StagedFiles.h"

#include "platform/FileDescriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the path, syncs data only or data and metadata, and closes it; false when the open or the
// sync fails, whatever the close returns.
bool syncPath(const QString &path, int flags, bool dataOnly)
{
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = (dataOnly ? ::fdatasync(fd) : ::fsync(fd)) == 0;
    ::close(fd);
    return synced;
}

} // namespace

// Only files still listed are here: those never committed and those a commit could not put in
// place.
StagedFiles::~StagedFiles()
{
    for (const File &f : std::as_const(mFiles))
        QFile::remove(f.staged);
}

// The write runs outside the lock, so several threads write at once. A failure only sets the flag,
// which the next commit reports.
void StagedFiles::add(const QString &path, const QByteArray &bytes)
{
    const std::optional<File> file = write(path, bytes);
    const std::lock_guard lock(mLock);
    if (!file) {
        mWriteFailed = true;
        return;
    }
    mFiles.append(*file);
    // Each folder is listed once, so commit syncs it once however many files it holds.
    if (!mFolders.contains(file->folder))
        mFolders.append(file->folder);
}

std::optional<StagedFiles::File> StagedFiles::write(const QString &path, const QByteArray &bytes)
{
    const QFileInfo info(path);
    // For example, "/home/u/a.vcf" stages as "/home/u/.a.vcf.part". O_EXCL makes the open fail
    // when that name already exists, and the add counts as failed.
    const QString staged =
        info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".part");
    // Only the user reads these from the first byte on.
    const int fd = ::open(QFile::encodeName(staged).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return std::nullopt;
    const bool written = FileDescriptor::WriteAll(fd, bytes);
    // The close is checked as well, since a write error can surface only there; a partial staged
    // file is removed.
    if (::close(fd) != 0 || !written) {
        QFile::remove(staged);
        return std::nullopt;
    }
    return File{staged, path, info.absolutePath()};
}

bool StagedFiles::commit()
{
    QList<File> files;
    QStringList folders;
    bool allWritten = true;
    {
        const std::lock_guard lock(mLock);
        // Emptying the shared state lets the syncs and renames run without the lock; the failure
        // flag is reset so each failure is reported once.
        files = std::exchange(mFiles, {});
        folders = std::exchange(mFolders, {});
        allWritten = !std::exchange(mWriteFailed, false);
    }
    // An empty batch has nothing to sync; the result only says whether any add failed.
    if (files.isEmpty())
        return allWritten;
    // One sync of the file system holding the first folder covers every file
    // of a larger batch on it; a file on another one, or of a small batch, is
    // synced on its own.
    struct stat synced
    {
    };
    bool whole = false;
    // With five files the first folder's file system gets one syncfs; with four, each file is
    // synced alone. If the open, syncfs or fstat fails, whole stays false and every file is synced
    // alone.
    if (files.size() > kSyncedOneByOneUpTo) {
        const int fd = ::open(QFile::encodeName(folders.first()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        whole = fd >= 0 && ::syncfs(fd) == 0 && ::fstat(fd, &synced) == 0;
        if (fd >= 0)
            ::close(fd);
    }
    QSet<QString> covered;
    for (const QString &folder : std::as_const(folders)) {
        struct stat info
        {
        };
        // A folder counts as covered only when it lies on the device that was synced.
        if (whole && ::stat(QFile::encodeName(folder).constData(), &info) == 0 &&
            info.st_dev == synced.st_dev)
            covered.insert(folder);
    }
    bool ok = true;
    QList<File> left;
    for (const File &f : std::as_const(files)) {
        // The rename runs only after the file's data is durable, by its own sync or the whole one;
        // on any failure the file stays under its hidden name.
        if ((!covered.contains(f.folder) && !syncPath(f.staged, O_RDONLY, true)) ||
            ::rename(QFile::encodeName(f.staged).constData(),
                     QFile::encodeName(f.path).constData()) != 0) {
            ok = false;
            left.append(f);
        }
    }
    {
        // What is left is removed with this object.
        const std::lock_guard lock(mLock);
        mFiles += left;
    }
    // The new names themselves.
    for (const QString &folder : std::as_const(folders))
        ok = syncPath(folder, O_RDONLY | O_DIRECTORY, false) && ok;
    return ok && allWritten;
}
