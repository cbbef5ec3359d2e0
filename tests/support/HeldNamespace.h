#pragma once

#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

// A network namespace of the test's own, kept alive by a sleeping process.
class HeldNamespace
{
public:
    ~HeldNamespace()
    {
        mHolder.kill();
        mHolder.waitForFinished(3000);
    }

    // True once the holder runs in a namespace other than the caller's.
    bool start()
    {
        mHolder.start(QStringLiteral("unshare"),
                      {QStringLiteral("-n"), QStringLiteral("sleep"), QStringLiteral("600")});
        if (!mHolder.waitForStarted(5000))
            return false;
        const QByteArray ours = namespaceOf("/proc/thread-self/ns/net");
        const QByteArray path = QFile::encodeName(this->path());
        return QTest::qWaitFor(
            [&] {
                const QByteArray theirs = namespaceOf(path.constData());
                return mHolder.state() == QProcess::Running && !theirs.isEmpty() && theirs != ours;
            },
            5000);
    }
    QString path() const { return QStringLiteral("/proc/%1/ns/net").arg(mHolder.processId()); }
    qint64 pid() const { return mHolder.processId(); }

    // Runs ip inside the namespace; true when it succeeded.
    bool ip(const QStringList &arguments) const
    {
        return run(QStringLiteral("nsenter"),
                   QStringList{QStringLiteral("--net=") + path(), QStringLiteral("ip")} +
                       arguments);
    }
    static bool run(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, arguments);
        return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    // A socket made inside the namespace; -1 when the system refuses.
    int socket(int type) const
    {
        const int target = open(QFile::encodeName(path()).constData(), O_RDONLY | O_CLOEXEC);
        const int home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        int fd = -1;
        if (target >= 0 && home >= 0 && setns(target, CLONE_NEWNET) == 0) {
            fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
            if (setns(home, CLONE_NEWNET) != 0)
                qFatal("cannot return to the test's own network namespace");
        }
        if (target >= 0)
            close(target);
        if (home >= 0)
            close(home);
        return fd;
    }

private:
    // "net:[inode]"; the link's own text, as a path it would name nothing.
    static QByteArray namespaceOf(const char *link)
    {
        char target[64];
        const ssize_t n = readlink(link, target, sizeof target);
        return n > 0 ? QByteArray(target, int(n)) : QByteArray();
    }

    QProcess mHolder;
};
