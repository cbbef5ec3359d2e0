// A copy that sits in the notification area all day while nobody touches the
// machine: the real velmora program on an X server of its own (Xvfb, with
// trayer as the notification area when it is installed), 200 peers that
// logged in once and now and then refresh their user lists (each one every
// ten minutes, spread evenly). Figures: how often the copy's threads wake up
// (the switches away from the CPU that each thread makes when it goes to
// sleep, from /proc; being pushed off the CPU by others is counted apart, as
// it says more about the machine's load than about the program) and how much
// CPU it uses, over a quiet span after the start has settled.
// With settle at 310 s or more the span comes after the copy has gone "Idle"
// (the least idle period is five minutes): a user away from his desk.
// Usage: bench_idle_tray [seconds=30] [peers=200] [settle=5]
#include "bench/BenchDesktop.h"
#include "bench/BenchPeerSocket.h"
#include "core/MessageRecord.h"
#include "platform/Cp1252.h"
#include "support/VelmoraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace {

const char *kCopyAddress = "127.0.0.2";
constexpr double kGoalWakeups = 6;
constexpr double kGoalCpuPercent = 0.2;
constexpr int kRefreshSeconds = 600;

QByteArray recordOf(const char *command, int i)
{
    MessageRecord r;
    r.f0 = QString::fromLatin1(command);
    r.f2 = crowdAddress(62, i);
    if (r.f0 == QLatin1String("LGN")) {
        r.f1 = QStringLiteral("PC%1").arg(i);
        r.f3 = QStringLiteral("USER%1").arg(i);
        r.f4 = QStringLiteral("User %1").arg(i);
        r.f5 = QStringLiteral("DEPT%1").arg(i % 10);
        r.f7 = QStringLiteral("Male");
    }
    return Cp1252::fromUnicode(BuildMessage(r));
}

// Per thread, by name and id. Totals are summed over the threads alive at the
// end of the span: a thread that ends during the span (an idle pool thread
// expiring) would otherwise take its whole history out of the sum.
struct Usage
{
    QMap<QString, qint64> perThread;          // voluntary switches: the wake-ups
    QMap<QString, qint64> preemptedPerThread; // involuntary switches
    QMap<QString, qint64> cpuPerThread;       // time on a CPU, in ns
};

qint64 growth(const QMap<QString, qint64> &after, const QMap<QString, qint64> &before)
{
    qint64 sum = 0;
    for (auto t = after.cbegin(); t != after.cend(); ++t)
        sum += t.value() - before.value(t.key());
    return sum;
}

Usage usageOf(qint64 pid)
{
    Usage u;
    const QString proc = QStringLiteral("/proc/%1").arg(pid);
    const QStringList tasks =
        QDir(proc + QStringLiteral("/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile schedstat(proc + QStringLiteral("/task/") + task + QStringLiteral("/schedstat"));
        qint64 threadNs = 0;
        if (schedstat.open(QIODevice::ReadOnly))
            threadNs = schedstat.readAll().split(' ').value(0).toLongLong();
        QFile status(proc + QStringLiteral("/task/") + task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        QString name;
        for (const QByteArray &line : status.readAll().split('\n')) {
            const qint64 count = line.mid(line.indexOf(':') + 1).trimmed().toLongLong();
            if (line.startsWith("voluntary_ctxt_switches:"))
                u.perThread[name + QLatin1Char(' ') + task] = count;
            else if (line.startsWith("nonvoluntary_ctxt_switches:"))
                u.preemptedPerThread[name + QLatin1Char(' ') + task] = count;
            else if (line.startsWith("Name:")) {
                name = QString::fromLatin1(line.mid(5).trimmed());
                u.cpuPerThread[name + QLatin1Char(' ') + task] = threadNs;
            }
        }
    }
    return u;
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 30;
    const int n = argc > 2 ? std::max(1, atoi(argv[2])) : 200;
    const int settle = argc > 3 ? std::max(1, atoi(argv[3])) : 5;

    BenchDesktop desktop;
    const QString display = desktop.display();
    if (display.isEmpty()) {
        std::printf("no X server (Xvfb): not measured\n");
        return 0;
    }
    const bool trayUp = desktop.trayUp();

    VelmoraProcess copy(QString::fromLatin1(kCopyAddress), QString::fromLatin1(kCopyAddress));
    QProcessEnvironment env = copy.process().processEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), display);
    copy.process().setProcessEnvironment(env);
    // Not the first start: the profile was filled in long ago.
    QDir().mkpath(QFileInfo(copy.settingsFile()).path());
    QFile ini(copy.settingsFile());
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Settings]\nFirstRun=Ok\n") < 0)
        return 1;
    ini.close();
    if (!copy.start({QStringLiteral("/m")})) {
        std::printf("cannot start the program\n");
        return 1;
    }

    std::vector<int> peers;
    const sockaddr_in to = endpoint(QString::fromLatin1(kCopyAddress));
    for (int i = 0; i < n; ++i) {
        const int fd = openPeer(crowdAddress(62, i));
        if (fd < 0)
            break;
        peers.push_back(fd);
    }
    // Everybody logs in while the copy starts, and the start settles. From
    // then on, one refresh every kRefreshSeconds / n seconds.
    QThread::msleep(3000);
    for (size_t i = 0; i < peers.size(); ++i)
        sendTo(peers[i], recordOf("LGN", int(i)), to);
    const qint64 every = qint64(kRefreshSeconds) * 1000 / qint64(peers.size());
    QElapsedTimer clock;
    clock.start();
    qint64 nextRefresh = 0;
    int refreshed = 0;
    bool away = false;
    char buf[65536];
    const QByteArray idleStatus = "CST\x81Idle\x81";
    const auto runUntil = [&](qint64 end) {
        while (clock.elapsed() < end) {
            if (clock.elapsed() >= nextRefresh) {
                const size_t i = size_t(refreshed++) % peers.size();
                sendTo(peers[i], recordOf("PNG", int(i)), to);
                nextRefresh += every;
            }
            QThread::msleep(
                std::min<qint64>(50, std::max<qint64>(1, nextRefresh - clock.elapsed())));
            for (int fd : peers) {
                ssize_t got;
                while ((got = recv(fd, buf, sizeof buf, 0)) > 0)
                    away = away || QByteArrayView(buf, got).startsWith(idleStatus);
            }
        }
    };
    runUntil(qint64(settle) * 1000);

    // The quiet span.
    const Usage before = usageOf(copy.processId());
    const qint64 spanStart = clock.nsecsElapsed();
    const int refreshedBefore = refreshed;
    runUntil(qint64(settle + seconds) * 1000);
    const double span = (clock.nsecsElapsed() - spanStart) / 1e9;
    const Usage after = usageOf(copy.processId());
    const double wakeups = growth(after.perThread, before.perThread) / span;
    const double cpu = 100.0 * double(growth(after.cpuPerThread, before.cpuPerThread)) / 1e9 / span;
    std::printf("idle in the tray (%s, user %s) with %d peers, %d refreshes in %.0f s: "
                "%.1f wake-ups/s [goal <= %.0f: %s], CPU %.2f %% [goal < %.1f %%: %s]; "
                "preempted %.1f/s\n",
                trayUp && desktop.trayUp() ? "trayer" : "no notification area",
                away ? "away" : "on line", int(peers.size()), refreshed - refreshedBefore, span,
                wakeups, kGoalWakeups, verdict(wakeups <= kGoalWakeups), cpu, kGoalCpuPercent,
                verdict(cpu < kGoalCpuPercent),
                growth(after.preemptedPerThread, before.preemptedPerThread) / span);
    for (auto t = after.perThread.cbegin(); t != after.perThread.cend(); ++t) {
        const double rate = (t.value() - before.perThread.value(t.key())) / span;
        const double share =
            100.0 * double(after.cpuPerThread.value(t.key()) - before.cpuPerThread.value(t.key())) /
            1e9 / span;
        if (rate >= 0.05 || share >= 0.01)
            std::printf("  thread %s: %.1f wake-ups/s, CPU %.2f %%\n", qPrintable(t.key()), rate,
                        share);
    }
    for (auto t = before.perThread.cbegin(); t != before.perThread.cend(); ++t) {
        if (!after.perThread.contains(t.key()))
            std::printf("  thread %s ended during the span\n", qPrintable(t.key()));
    }

    for (int fd : peers)
        close(fd);
    copy.terminate();
    copy.waitForFinished(10000);
    return 0;
}
