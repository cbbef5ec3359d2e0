/*
 * Answers whether a write fits on a disk while leaving a reserve free: Floor sizes the reserve,
 * Above asks statvfs and subtracts it, and Allows compares a planned write with Above.
 */
#include "platform/DiskRoom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <limits>

#include <sys/statvfs.h>

namespace DiskRoom {

qint64 Floor(qint64 total)
{
    constexpr qint64 kMost = 2LL << 30;
    // A 10 GB disk keeps 500 MB, while a 100 GB disk would keep 5 GB, so the 2 GiB cap applies
    // instead.
    return std::min(total / 20, kMost);
}

qint64 Above(const QString &path, QString *why)
{
    QString at = QFileInfo(path).absoluteFilePath();
    // Climbs to the nearest folder that exists, since statvfs needs a real path; it stops at the
    // root, whose parent is itself.
    while (!QFileInfo::exists(at) && QFileInfo(at).absolutePath() != at)
        at = QFileInfo(at).absolutePath();
    struct statvfs fs
    {
    };
    if (::statvfs(QFile::encodeName(at).constData(), &fs) != 0 || fs.f_blocks == 0)
        return std::numeric_limits<qint64>::max();
    const qint64 total = qint64(fs.f_blocks) * qint64(fs.f_frsize);
    const qint64 free = qint64(fs.f_bavail) * qint64(fs.f_frsize);
    const qint64 floor = Floor(total);
    if (why)
        *why = QStringLiteral("the disk that holds %1 has %2 MB free, and keeps %3 MB free for "
                              "the user's own work")
                   .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()))
                   .arg(free / 1000000)
                   .arg(floor / 1000000);
    return std::max<qint64>(0, free - floor);
}

bool Allows(const QString &path, qint64 bytes, QString *why)
{
    QString short_;
    if (Above(path, &short_) >= bytes)
        return true;
    if (why)
        *why = short_;
    return false;
}

} // namespace DiskRoom
