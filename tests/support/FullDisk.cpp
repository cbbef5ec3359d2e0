#include "FullDisk.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeText(const char *path, const QByteArray &text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// The right to mount: from being root, else from a user namespace of our own.
bool enterMountNamespace()
{
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    const unsigned uid = ::geteuid();
    const unsigned gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    writeText("/proc/self/setgroups", "deny\n");
    return writeText("/proc/self/uid_map",
                     QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1\n") &&
           writeText("/proc/self/gid_map",
                     QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1\n");
}

void sendAndExit(int fd, char kind, const QString &text)
{
    QByteArray message = kind + text.toUtf8();
    (void)!::write(fd, message.constData(), size_t(message.size()));
    ::close(fd);
    ::_exit(0);
}

} // namespace

namespace FullDisk {

Outcome Run(const QString &folder, qint64 bytes, const std::function<QString()> &check)
{
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno))),
                {}};
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const QByteArray where = QFile::encodeName(folder);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (!enterMountNamespace() ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
            sendAndExit(pipeFds[1], 'R', QString::fromLocal8Bit(std::strerror(errno)));
        sendAndExit(pipeFds[1], 'C', check());
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        return {QStringLiteral("no fork"), {}};
    }
    QByteArray message;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            message.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (message.isEmpty())
        return {{}, QStringLiteral("the check ended without a word (status %1)").arg(status)};
    const QString text = QString::fromUtf8(message.mid(1));
    if (message.at(0) == 'R')
        return {QStringLiteral("no tmpfs in a mount namespace here: ") + text, {}};
    return {{}, text};
}

bool Fill(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Large pieces first, then single bytes for what is left of the last page.
    static const QByteArray block(64 * 1024, 'x');
    bool full = false;
    for (qsizetype piece : {block.size(), qsizetype(4096), qsizetype(1)}) {
        while (::write(fd, block.constData(), size_t(piece)) == piece) {
        }
        full = errno == ENOSPC;
    }
    ::close(fd);
    return full;
}

} // namespace FullDisk
