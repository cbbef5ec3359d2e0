/*
 * Builds small tmpfs file systems that run out of room, each mounted in a mount namespace that
 * only a forked child enters. Run forks a child that mounts and then runs the check, and it sends
 * back one message over a pipe: a kind letter, R for refused or C for checked, then UTF-8 text
 * that the parent reads to end of file. Mount forks a holder child that mounts, writes its refusal
 * reason (empty on success) on one pipe, then blocks on a second pipe whose write end the Mount
 * keeps. Closing that end in the destructor lets the holder exit. Fill works on whatever file
 * system holds a folder.
 */
#include "FullDisk.h"

#include <QFile>

#include <algorithm>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

bool writeText(const char *path, const QByteArray &text)
{
    // No O_CREAT: the /proc files written here must already exist.
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A single write must take the whole text; a short write counts as failure.
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size();
    ::close(fd);
    return written;
}

// The right to mount: from being root, else from a user namespace of our own.
bool enterMountNamespace()
{
    // Unsharing the mount namespace alone needs the right to mount. When it fails, a new user
    // namespace is made alongside it, and that grants the right inside.
    if (::unshare(CLONE_NEWNS) == 0)
        return true;
    const unsigned uid = ::geteuid();
    const unsigned gid = ::getegid();
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // setgroups must be denied before an unprivileged process may write gid_map; if it was not,
    // the gid_map write below fails. Each map sends the outer id to itself, one id wide, e.g. uid
    // 1000 gives "1000 1000 1".
    writeText("/proc/self/setgroups", "deny\n");
    return writeText("/proc/self/uid_map",
                     QByteArray::number(uid) + ' ' + QByteArray::number(uid) + " 1\n") &&
           writeText("/proc/self/gid_map",
                     QByteArray::number(gid) + ' ' + QByteArray::number(gid) + " 1\n");
}

// Mounts the tmpfs at where in a mount namespace of this process's own; the
// reason when it cannot.
QString mountTmpfs(const QByteArray &where, const QByteArray &options)
{
    // Making / recursively private first keeps the new mount from propagating to peers outside the
    // namespace. errno is read right after the first call that failed, because the || chain stops
    // there.
    if (!enterMountNamespace() ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", where.constData(), "tmpfs", 0, options.constData()) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

QByteArray readToEnd(int fd)
{
    QByteArray message;
    char buffer[4096];
    // Reads until end of file, that is, until every write end is closed. EINTR retries the read;
    // any other error stops with what was read so far.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            message.append(buffer, n);
        else if (errno != EINTR)
            break;
    }
    return message;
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
    // O_CLOEXEC keeps the pipe out of any program the check starts.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return {QStringLiteral("no pipe: %1").arg(QString::fromLocal8Bit(std::strerror(errno))),
                {}};
    // Empties stdio buffers before fork, so the child starts with none of the parent's pending
    // output.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const QString refused =
            mountTmpfs(QFile::encodeName(folder), "size=" + QByteArray::number(bytes));
        if (!refused.isEmpty())
            sendAndExit(pipeFds[1], 'R', refused);
        // sendAndExit never returns, so the child never leaves this block.
        sendAndExit(pipeFds[1], 'C', check());
    }
    ::close(pipeFds[1]);
    // The parent has already closed its write end, even when fork failed; the read below ends only
    // once the child's copy is closed too.
    if (child < 0) {
        ::close(pipeFds[0]);
        return {QStringLiteral("no fork"), {}};
    }
    const QByteArray message = readToEnd(pipeFds[0]);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An empty message means the child ended before writing, e.g. the check crashed; status is the
    // raw value from waitpid.
    if (message.isEmpty())
        return {{}, QStringLiteral("the check ended without a word (status %1)").arg(status)};
    const QString text = QString::fromUtf8(message.mid(1));
    // The first byte is the kind letter, and text is everything after it.
    if (message.at(0) == 'R')
        return {QStringLiteral("no tmpfs in a mount namespace here: ") + text, {}};
    return {{}, text};
}

bool Fill(const QString &folder, qint64 leave)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/filler"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    // Large pieces first, then single bytes for what is left of the last page.
    static const QByteArray block(64 * 1024, 'x');
    bool full = false;
    // Each piece size is written until a write fails or comes up short: 64 KiB blocks until less
    // than that fits, then 4096-byte pieces, then single bytes. Only the last step's errno decides
    // full, and it must be ENOSPC.
    for (qsizetype piece : {block.size(), qsizetype(4096), qsizetype(1)}) {
        while (::write(fd, block.constData(), size_t(piece)) == piece) {
        }
        full = errno == ENOSPC;
    }
    struct stat filled
    {
    };
    // Gives back leave bytes by shrinking the file, never below empty; e.g. a 1000000-byte filler
    // with leave 4096 is cut to 995904 bytes.
    if (full && leave > 0 && ::fstat(fd, &filled) == 0)
        full = ::ftruncate(fd, std::max<off_t>(0, filled.st_size - leave)) == 0;
    ::close(fd);
    return full;
}

Mount::Mount(const QString &folder, qint64 bytes)
{
    int ready[2];
    int hold[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        mRefused = QStringLiteral("no pipe");
        return;
    }
    if (::pipe2(hold, O_CLOEXEC) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        mRefused = QStringLiteral("no pipe");
        return;
    }
    const QByteArray where = QFile::encodeName(folder);
    const QByteArray options = "size=" + QByteArray::number(bytes);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        ::close(hold[1]);
        const QByteArray refused = mountTmpfs(where, options).toUtf8();
        (void)!::write(ready[1], refused.constData(), size_t(refused.size()));
        ::close(ready[1]);
        // Holds the namespace until the other end goes.
        readToEnd(hold[0]);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    // Kept even when fork failed, so the destructor closes it.
    mRelease = hold[1];
    if (child < 0) {
        ::close(ready[0]);
        mRefused = QStringLiteral("no fork");
        return;
    }
    mHolder = child;
    // Blocks until the holder closes its write end after mounting or failing; an empty reason
    // means the tmpfs is in place.
    mRefused = QString::fromUtf8(readToEnd(ready[0]));
    ::close(ready[0]);
    if (!mRefused.isEmpty())
        return;
    // Where the holder is root of the machine it needed no user namespace.
    const QByteArray ns = "/proc/" + QByteArray::number(child) + "/ns/";
    struct stat ours
    {
    };
    struct stat its
    {
    };
    const QByteArray user = ns + "user";
    // A user namespace is opened for joining only when the holder's differs from this process's,
    // meaning the holder made one of its own.
    if (::stat("/proc/self/ns/user", &ours) == 0 && ::stat(user.constData(), &its) == 0 &&
        ours.st_ino != its.st_ino)
        mUserNamespace = ::open(user.constData(), O_RDONLY | O_CLOEXEC);
    // These descriptors stay open so enter() can join the namespace later. The access check then
    // confirms the tmpfs is writable from here through the holder's root.
    mMountNamespace = ::open((ns + "mnt").constData(), O_RDONLY | O_CLOEXEC);
    if (mMountNamespace < 0)
        mRefused = QStringLiteral("its mount namespace cannot be opened");
    else if (::access(QFile::encodeName(outside(folder)).constData(), W_OK) != 0)
        mRefused = QStringLiteral("its files cannot be reached from here");
}

Mount::~Mount()
{
    // Closing mRelease gives the holder end of file, so it exits, and the wait below reaps it.
    for (int fd : {mRelease, mUserNamespace, mMountNamespace}) {
        if (fd >= 0)
            ::close(fd);
    }
    // mHolder is set only after a successful fork, so a failed fork waits for nothing.
    if (mHolder > 0)
        ::waitpid(mHolder, nullptr, 0);
}

QString Mount::outside(const QString &path) const
{
    // e.g. a holder with pid 4321 and path /tmp/x give /proc/4321/root/tmp/x.
    return QStringLiteral("/proc/%1/root").arg(mHolder) + path;
}

std::function<void()> Mount::enter() const
{
    // The descriptor numbers are captured by value, so the lambda reads no Mount member in the
    // forked child.
    return [user = mUserNamespace, mount = mMountNamespace] {
        // The user namespace is joined first, before the mount namespace that belongs to it. When
        // the holder needed no separate user namespace, only the mount namespace is joined.
        if ((user >= 0 && ::setns(user, CLONE_NEWUSER) != 0) || ::setns(mount, CLONE_NEWNS) != 0)
            ::_exit(126);
    };
}

} // namespace FullDisk
