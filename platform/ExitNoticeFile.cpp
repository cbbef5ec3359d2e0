#include "platform/ExitNoticeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

ExitNoticeFile::ExitNoticeFile(QString path)
    : mPath(std::move(path))
{}

QStringList ExitNoticeFile::Take()
{
    QStringList lines;
    QFile file(mPath);
    bool blankRoom = false;
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray room = file.read(kRoom);
        // After an exit with nothing to say the room is whole and blank: the
        // start then leaves it as it is rather than write and sync it again.
        blankRoom = room.size() == kRoom && file.size() == kRoom && room.count(' ') == kRoom;
        for (const QByteArray &line : room.split('\n')) {
            const QString text = QString::fromUtf8(line).trimmed();
            if (!text.isEmpty())
                lines.append(text);
        }
    }
    if (blankRoom)
        mUsed = 0;
    else
        Blank();
    return lines;
}

bool ExitNoticeFile::Blank()
{
    mUsed = 0;
    QDir().mkpath(QFileInfo(mPath).absolutePath());
    const int fd =
        ::open(QFile::encodeName(mPath).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray blanks(kRoom, ' ');
    bool ok = ::pwrite(fd, blanks.constData(), size_t(kRoom), 0) == kRoom &&
              ::ftruncate(fd, kRoom) == 0 && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    return ok;
}

bool ExitNoticeFile::Add(const QString &line)
{
    QByteArray bytes = line.toUtf8();
    bytes.replace('\n', ' ');
    bytes.append('\n');
    if (mUsed + bytes.size() > kRoom)
        return false;
    // Never created, never grown: only bytes the file already has are written.
    const int fd = ::open(QFile::encodeName(mPath).constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const off_t size = ::lseek(fd, 0, SEEK_END);
    bool ok = size >= mUsed + bytes.size() &&
              ::pwrite(fd, bytes.constData(), size_t(bytes.size()), mUsed) == bytes.size() &&
              ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok)
        mUsed += bytes.size();
    return ok;
}
