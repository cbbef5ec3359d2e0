/*
 * Opens the path read-only and non-blocking, keeps it only if fstat on the open descriptor shows a
 * regular file, then hands that descriptor to the QFile.
 */
#include "platform/RegularFile.h"

#include <QFile>
#include <QString>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

Opened OpenForReading(const QString &path, QFile &file)
{
    file.close();
    if (path.isEmpty())
        return Opened::Missing;
    int fd = -1;
    do {
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    // ENXIO counts as a special file; any other failure counts as no file.
    if (fd < 0)
        return errno == ENXIO ? Opened::NotRegular : Opened::Missing;
    struct stat info = {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return Opened::NotRegular;
    }
    // A regular file never waits on a read; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.setFileName(path);
    // On success the QFile closes fd itself; on failure fd is closed here.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Opened::Missing;
    }
    return Opened::Yes;
}

} // namespace RegularFile
