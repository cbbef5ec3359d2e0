/*
 * Builds the office network: a bridge in the bench's namespace, and per desk a namespace held by a
 * sleeping child and joined to the bridge by a veth pair. build() creates the bridge and records
 * it in mBridge, forks one holder per desk and keeps a descriptor of each namespace, then
 * configures everything through runIpBatch(), first in the bench's namespace and then inside each
 * desk's namespace. mHolders and mNamespaces share indexes, one per desk. tearDown() undoes
 * whatever build() got as far as, so it can run after a partial build and more than once.
 */
#include "OfficeNetwork.h"

#include <QFile>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// "net:[inode]", or empty.
QByteArray namespaceOf(const QString &procPath)
{
    // readlink does not terminate the text; only the n bytes returned are used.
    char target[64];
    const ssize_t n = readlink(procPath.toLocal8Bit().constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, int(n)) : QByteArray();
}

// A child that moves into a network namespace of its own and sleeps there
// until it is killed (or the bench ends).
pid_t holdNamespace()
{
    const pid_t pid = fork();
    if (pid == 0) {
        // If the bench dies, the kernel kills the holder, and its namespace goes with it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (unshare(CLONE_NEWNET) != 0)
            _exit(1);
        // The child never returns; it only keeps the namespace alive until killed.
        for (;;)
            pause();
    }
    // -1 when fork fails, which build() reports.
    return pid;
}

} // namespace

OfficeNetwork::~OfficeNetwork()
{
    tearDown();
}

QByteArray OfficeNetwork::hardwareAddress(int desk)
{
    // Desk 300 gives 02:77:00:00:01:2c (300 / 256 = 1, 300 % 256 = 44).
    return QStringLiteral("02:77:00:00:%1:%2")
        .arg(desk / 256, 2, 16, QLatin1Char('0'))
        .arg(desk % 256, 2, 16, QLatin1Char('0'))
        .toLatin1();
}

QString OfficeNetwork::address(int desk)
{
    return QStringLiteral("10.77.%1.%2").arg(desk / 250).arg(desk % 250 + 1);
}

bool runIpBatch(const QByteArray &lines, int nsFd)
{
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0)
        return false;
    const pid_t pid = fork();
    if (pid == 0) {
        // 126 and 127 tell a failed setns from a failed exec; the parent treats any nonzero exit
        // as failure.
        if (nsFd >= 0 && setns(nsFd, CLONE_NEWNET) != 0)
            _exit(126);
        dup2(in[0], 0);
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        dup2(quiet, 2);
        execlp("ip", "ip", "-batch", "-", static_cast<char *>(nullptr));
        _exit(127);
    }
    ::close(in[0]);
    const bool written =
        pid > 0 && write(in[1], lines.constData(), size_t(lines.size())) == ssize_t(lines.size());
    ::close(in[1]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return false;
    return written && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each early return leaves what was built so far in the members, for tearDown() or the destructor
// to remove.
QString OfficeNetwork::build(int desks, bool warmTables)
{
    if (!runIpBatch(QByteArray("link add name ") + kBridge + " type bridge\n"))
        return QStringLiteral("the machine refuses a bridge here (not root in a network "
                              "namespace of the bench's own?)");
    mBridge = true;
    const QByteArray ours = namespaceOf(QStringLiteral("/proc/self/ns/net"));
    for (int i = 0; i < desks; ++i) {
        const pid_t holder = holdNamespace();
        if (holder < 0)
            return QStringLiteral("cannot start the holder of namespace %1").arg(i);
        mHolders.push_back(holder);
        const QString path = QStringLiteral("/proc/%1/ns/net").arg(holder);
        // Waits up to 500 × 2 ms = 1 s for the child's namespace link to differ from the bench's,
        // which shows that unshare has happened.
        for (int tries = 0; tries < 500; ++tries) {
            const QByteArray theirs = namespaceOf(path);
            if (!theirs.isEmpty() && theirs != ours)
                break;
            QThread::msleep(2);
        }
        const QByteArray theirs = namespaceOf(path);
        if (theirs.isEmpty() || theirs == ours)
            return QStringLiteral("the machine refuses a network namespace");
        // The open descriptor keeps a reference to the namespace for setns() in runIpBatch() and
        // startCopy().
        mNamespaces.push_back(open(path.toLocal8Bit().constData(), O_RDONLY | O_CLOEXEC));
    }
    // Every veth pair is made in one batch in the bench's namespace; "netns <pid>" moves the desk
    // end into that holder's namespace.
    QByteArray bridgeSide = QByteArray("link set ") + kBridge + " up\n";
    for (int i = 0; i < desks; ++i) {
        const QByteArray n = QByteArray::number(i);
        bridgeSide += "link add off" + n + " type veth peer name desk" + n + " address " +
                      hardwareAddress(i) + " netns " + QByteArray::number(mHolders[size_t(i)]) +
                      "\n";
        bridgeSide += "link set off" + n + " master " + kBridge + " up\n";
    }
    if (!runIpBatch(bridgeSide))
        return QStringLiteral("the machine refuses veth pairs on the bridge");
    for (int i = 0; i < desks; ++i) {
        const QByteArray n = QByteArray::number(i);
        QByteArray desk = "addr add " + address(i).toLatin1() + "/16 broadcast " + kBroadcast +
                          " dev desk" + n + "\nlink set desk" + n + " up\nlink set lo up\n";
        // With warm tables every desk knows every other's hardware address
        // from the start. Cold, as an office starts in the morning, each
        // asks for them itself as it first sends to a colleague.
        for (int j = 0; j < desks && warmTables; ++j) {
            // A desk gets no entry for its own address.
            if (j != i)
                desk += "neigh replace " + address(j).toLatin1() + " lladdr " + hardwareAddress(j) +
                        " dev desk" + n + " nud permanent\n";
        }
        // Runs inside the desk's namespace, where the desk end of its veth pair now lives.
        if (!runIpBatch(desk, mNamespaces[size_t(i)]))
            return QStringLiteral("cannot give desk %1 its address").arg(i);
    }
    return {};
}

QString OfficeNetwork::procNet(int desk, const char *file) const
{
    // /proc/<pid>/net shows the network namespace of that process, here the holder's, which is the
    // desk's.
    QFile f(QStringLiteral("/proc/%1/net/%2").arg(mHolders[size_t(desk)]).arg(QLatin1String(file)));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

void OfficeNetwork::tearDown()
{
    for (int fd : mNamespaces) {
        if (fd >= 0)
            ::close(fd);
    }
    mNamespaces.clear();
    for (pid_t holder : mHolders) {
        // Killing a holder frees its namespace once the descriptors above are closed.
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    mHolders.clear();
    // The bridge is deleted only if build() made it.
    if (mBridge)
        runIpBatch(QByteArray("link del ") + kBridge + "\n");
    mBridge = false;
}
