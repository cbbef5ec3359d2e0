#include "NeighbourRoom.h"

#include <QByteArray>
#include <QFile>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sched.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::array<const char *, 2> kFiles = {"/proc/sys/net/ipv4/neigh/default/gc_thresh2",
                                                "/proc/sys/net/ipv4/neigh/default/gc_thresh3"};
// Held while the limits are raised.
constexpr char kLockFile[] = "/tmp/velmora-office-neighbours.lock";

sigset_t endSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

long readLimit(int fd)
{
    char text[32] = {};
    const ssize_t n = pread(fd, text, sizeof text - 1, 0);
    return n > 0 ? std::strtol(text, nullptr, 10) : -1;
}

bool writeLimit(int fd, const QByteArray &text)
{
    return pwrite(fd, text.constData(), size_t(text.size()), 0) == text.size();
}

// The parent of a process; 0 when it cannot be read.
pid_t parentOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    return pid_t(line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt());
}

QString why(const char *what)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(what),
                                         QString::fromLocal8Bit(std::strerror(errno)));
}

} // namespace

// Shared by the bench and the thread that waits for the signals, which may
// outlast it by a moment.
struct NeighbourRoom::Limits
{
    std::mutex lock;
    std::array<int, 2> fds{-1, -1};
    std::array<long, 2> found{-1, -1};
    std::array<long, 2> raised{-1, -1};
    int lockFd = -1;
    bool changed = false;

    // True when there was something to put back.
    bool putBack()
    {
        const std::lock_guard<std::mutex> held(lock);
        if (!changed)
            return false;
        // The lower limit first, so that it is never above the upper one.
        for (size_t i = 0; i < fds.size(); ++i)
            writeLimit(fds[i], QByteArray::number(qlonglong(found[i])) + '\n');
        changed = false;
        return true;
    }
    ~Limits()
    {
        for (int fd : fds) {
            if (fd >= 0)
                ::close(fd);
        }
        if (lockFd >= 0)
            ::close(lockFd);
    }
};

NeighbourRoom::NeighbourRoom()
    : mLimits(std::make_shared<Limits>())
{
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([limits = mLimits, set] {
        int signal = 0;
        if (sigwait(&set, &signal) != 0)
            return;
        if (limits->putBack()) {
            std::printf("office: ended by signal %d, the neighbour table's limits put back as "
                        "found\n",
                        signal);
            std::fflush(stdout);
        }
        // Ends the bench as the signal asks: its default action, here.
        std::signal(signal, SIG_DFL);
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
        std::raise(signal);
    }).detach();
}

NeighbourRoom::~NeighbourRoom()
{
    restore();
}

QString NeighbourRoom::raise(long entries)
{
    Limits &l = *mLimits;
    l.lockFd = open(kLockFile, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (l.lockFd < 0)
        return why("cannot open the lock file /tmp/velmora-office-neighbours.lock");
    if (flock(l.lockFd, LOCK_EX | LOCK_NB) != 0)
        return QStringLiteral("another office bench has raised the machine's neighbour table");
    // The limits show only in the machine's first network namespace, and the
    // bench runs in one of its own: the files are opened there, found through
    // the processes that started the bench, and keep naming that table once
    // the bench is back in its own.
    const int home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    QString refused = QStringLiteral("no process that started the bench is in the machine's "
                                     "first network namespace");
    for (pid_t pid = getppid(); home >= 0 && pid > 0 && !refused.isEmpty(); pid = parentOf(pid)) {
        const int theirs =
            open(QByteArray("/proc/" + QByteArray::number(pid) + "/ns/net").constData(),
                 O_RDONLY | O_CLOEXEC);
        if (theirs < 0 || setns(theirs, CLONE_NEWNET) != 0) {
            refused = why("cannot enter the network namespace of the bench's starter");
        } else if (access(kFiles[0], F_OK) == 0) {
            refused.clear();
            for (size_t i = 0; i < kFiles.size() && refused.isEmpty(); ++i) {
                l.fds[i] = open(kFiles[i], O_RDWR | O_CLOEXEC);
                if (l.fds[i] < 0)
                    refused = why(kFiles[i]);
            }
        }
        if (theirs >= 0)
            ::close(theirs);
        if (setns(home, CLONE_NEWNET) != 0)
            qFatal("cannot return to the bench's own network namespace");
        if (pid == 1)
            break;
    }
    if (home >= 0)
        ::close(home);
    if (!refused.isEmpty())
        return refused;
    {
        const std::lock_guard<std::mutex> held(l.lock);
        for (size_t i = 0; i < kFiles.size(); ++i) {
            l.found[i] = readLimit(l.fds[i]);
            if (l.found[i] < 0)
                return why(kFiles[i]);
            l.raised[i] = l.found[i] + entries;
        }
        // The upper limit first, so that the lower is never above it.
        l.changed = true;
        for (size_t i = kFiles.size(); i-- > 0 && refused.isEmpty();) {
            if (!writeLimit(l.fds[i], QByteArray::number(qlonglong(l.raised[i])) + '\n'))
                refused = why(kFiles[i]);
        }
    }
    if (!refused.isEmpty())
        restore();
    return refused;
}

void NeighbourRoom::restore()
{
    mLimits->putBack();
}

QString NeighbourRoom::found() const
{
    return QStringLiteral("gc_thresh2 %1, gc_thresh3 %2")
        .arg(mLimits->found[0])
        .arg(mLimits->found[1]);
}

QString NeighbourRoom::raised() const
{
    return QStringLiteral("gc_thresh2 %1, gc_thresh3 %2")
        .arg(mLimits->raised[0])
        .arg(mLimits->raised[1]);
}

void UnblockEndSignals()
{
    const sigset_t set = endSignals();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}
