// Colleagues logging out and in again while an office is on line: the real
// velmora program (its windows, tree and offline list included) first hears
// the log-ins of N users from N addresses, then 20 re-log-ins a second (a QUT
// and an LGN from the same user, the last hundred users in turn) for a spell
// of seconds. Figures: the CPU time the whole program took during the spell
// (every thread, from /proc), the CPU it takes over an equal quiet spell
// beside, and how soon the window answered a colleague meanwhile: an LGN
// under the copy's own display name, four times a second, which only the
// window answers (IDN). An office of 100 and one of 4,000 take turns, round
// by round, and the goal is that the spell costs the large office at most
// 1.2 times what it costs the small one (the median of the rounds' ratios).
// Usage: bench_relogin [rounds] [--sizes 100,4000] [--seconds 20] [--rate 20] (3 rounds)
#include "bench/BenchLoad.h"
#include "bench/BenchPeerSocket.h"
#include "core/MessageRecord.h"
#include "platform/Cp1252.h"
#include "support/VelmoraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

const char *kCopyAddress = "127.0.0.2";
const char *kProbeAddress = "127.0.0.3";
const char *kCopyName = "Bench Copy";
constexpr int kNetwork = 63;
// The users who log out and in again: the last this many of the office.
constexpr int kComingBack = 100;
constexpr double kGoalRatio = 1.2;

QByteArray recordOf(const char *command, int i)
{
    MessageRecord r;
    r.f0 = QString::fromLatin1(command);
    r.f1 = QStringLiteral("PC%1").arg(i);
    r.f2 = crowdAddress(kNetwork, i);
    r.f3 = QStringLiteral("USER%1").arg(i);
    r.f4 = QStringLiteral("User %1").arg(i);
    if (r.f0 == QLatin1String("LGN")) {
        r.f5 = QStringLiteral("DEPT%1").arg(i % 40);
        r.f7 = QStringLiteral("Male");
    }
    return Cp1252::fromUnicode(BuildMessage(r));
}

QByteArray probeLogIn()
{
    MessageRecord r;
    r.f0 = QStringLiteral("LGN");
    r.f1 = QStringLiteral("PC-PROBE");
    r.f2 = QString::fromLatin1(kProbeAddress);
    r.f3 = QStringLiteral("PROBE");
    r.f4 = QString::fromLatin1(kCopyName);
    r.f5 = QStringLiteral("SALES");
    r.f7 = QStringLiteral("Male");
    return Cp1252::fromUnicode(BuildMessage(r));
}

// CPU time of every thread of the process, in milliseconds.
double cpuMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The fields after the program's name, which ends with ')'.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Drains fd; the number of datagrams starting with command.
int drain(int fd, const char *command)
{
    char buf[65536];
    int got = 0;
    for (;;) {
        const ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0)
            return got;
        if (n >= 3 && qstrnicmp(buf, command, 3) == 0)
            ++got;
    }
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

struct Spell
{
    double cpuMs = -1;
    double quietCpuMs = -1;
    double answerMedianMs = -1;
    double answer95Ms = -1;
    int answersMissing = 0;
    int reLogIns = 0;
    double loadBefore = -1, loadAfter = -1;
};

// The window's answer to the probe: the time from its log-in to the IDN, or
// -1 past timeoutMs.
double probeAnswer(int probe, const QByteArray &login, const sockaddr_in &copy, int timeoutMs)
{
    drain(probe, "IDN");
    QElapsedTimer clock;
    clock.start();
    sendTo(probe, login, copy);
    return awaitCommand(probe, "IDN", timeoutMs, clock);
}

// Logs in users 0 to n-1, a hundred at a time, each until answered; the
// sockets of the users who come back stay open.
bool logInOffice(int n, const sockaddr_in &copy, std::vector<int> &comingBack)
{
    constexpr int kBatch = 100;
    for (int first = 0; first < n; first += kBatch) {
        std::vector<int> fds;
        for (int i = first; i < std::min(n, first + kBatch); ++i) {
            const int fd = openPeer(crowdAddress(kNetwork, i));
            if (fd < 0) {
                std::printf("cannot open peer %d\n", i);
                return false;
            }
            fds.push_back(fd);
        }
        std::vector<bool> answered(fds.size(), false);
        size_t left = fds.size();
        for (int attempt = 0; attempt < 10 && left > 0; ++attempt) {
            for (size_t k = 0; k < fds.size(); ++k) {
                if (!answered[k])
                    sendTo(fds[k], recordOf("LGN", first + int(k)), copy);
            }
            QElapsedTimer waited;
            waited.start();
            while (left > 0 && waited.elapsed() < 2000) {
                QThread::msleep(5);
                for (size_t k = 0; k < fds.size(); ++k) {
                    if (!answered[k] && drain(fds[k], "USR") > 0) {
                        answered[k] = true;
                        --left;
                    }
                }
            }
        }
        if (left > 0) {
            std::printf("%zu log-ins of users %d on were not answered\n", left, first);
            return false;
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            if (first + int(k) >= n - kComingBack)
                comingBack.push_back(fds[k]);
            else
                close(fds[k]);
        }
    }
    return true;
}

bool runSpell(int n, int seconds, int rate, Spell &out)
{
    VelmoraProcess copy(QString::fromLatin1(kCopyAddress), QString::fromLatin1(kCopyAddress));
    {
        QDir().mkpath(QFileInfo(copy.settingsFile()).path());
        QFile ini(copy.settingsFile());
        const QByteArray options = QByteArray("[Options]\nDisplayName=") + kCopyName + "\n";
        if (!ini.open(QIODevice::WriteOnly) || ini.write(options) < 0)
            return false;
    }
    const int probe = openPeer(QString::fromLatin1(kProbeAddress));
    if (probe < 0 || !copy.start({QStringLiteral("/m")})) {
        std::printf("cannot start the program on %s\n", kCopyAddress);
        return false;
    }
    const sockaddr_in to = endpoint(QString::fromLatin1(kCopyAddress));
    const QByteArray probeIn = probeLogIn();
    bool ready = false;
    for (int i = 0; i < 40 && !ready; ++i)
        ready = probeAnswer(probe, probeIn, to, 500) >= 0;
    std::vector<int> comingBack;
    if (!ready || !logInOffice(n, to, comingBack)) {
        std::printf("the program did not take the office in\n");
        close(probe);
        return false;
    }
    // The window has handled every log-in once it answers the probe; then
    // the pop-ups of the start have had their time.
    if (probeAnswer(probe, probeIn, to, 60000) < 0)
        return false;
    QThread::msleep(3000);
    const qint64 pid = copy.processId();

    // An equal spell with nothing to do, for what the program costs at rest.
    const double quietStart = cpuMs(pid);
    QThread::msleep(ulong(seconds) * 1000);
    out.quietCpuMs = cpuMs(pid) - quietStart;

    out.loadBefore = BenchLoad::average();
    const double start = cpuMs(pid);
    QElapsedTimer clock;
    clock.start();
    const qint64 spellMs = qint64(seconds) * 1000;
    const double gapMs = 1000.0 / rate;
    qint64 nextProbeMs = 0;
    double probeSentMs = -1;
    std::vector<double> answers;
    while (clock.elapsed() < spellMs) {
        const double now = clock.nsecsElapsed() / 1e6;
        if (now >= out.reLogIns * gapMs) {
            const size_t k = size_t(out.reLogIns) % comingBack.size();
            const int user = n - int(comingBack.size()) + int(k);
            sendTo(comingBack[k], recordOf("QUT", user), to);
            sendTo(comingBack[k], recordOf("LGN", user), to);
            ++out.reLogIns;
        }
        if (probeSentMs < 0 && clock.elapsed() >= nextProbeMs) {
            drain(probe, "IDN");
            sendTo(probe, probeIn, to);
            probeSentMs = clock.nsecsElapsed() / 1e6;
            nextProbeMs = clock.elapsed() + 250;
        }
        if (probeSentMs >= 0) {
            if (drain(probe, "IDN") > 0) {
                answers.push_back(clock.nsecsElapsed() / 1e6 - probeSentMs);
                probeSentMs = -1;
            } else if (clock.nsecsElapsed() / 1e6 - probeSentMs > 5000) {
                ++out.answersMissing;
                probeSentMs = -1;
            }
        }
        for (const int fd : comingBack)
            drain(fd, "USR");
        pollfd p{probe, POLLIN, 0};
        poll(&p, 1, 1);
    }
    out.cpuMs = cpuMs(pid) - start;
    out.loadAfter = BenchLoad::average();
    out.answerMedianMs = percentile(answers, 0.5);
    out.answer95Ms = percentile(answers, 0.95);
    for (const int fd : comingBack)
        close(fd);
    close(probe);
    copy.terminate();
    copy.waitForFinished(20000);
    return out.cpuMs >= 0;
}

double median(std::vector<double> v)
{
    return percentile(std::move(v), 0.5);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const auto option = [&](const QString &name, const QString &fallback) {
        QString value = fallback;
        if (const qsizetype at = args.indexOf(name); at >= 0 && at + 1 < args.size()) {
            value = args.at(at + 1);
            args.remove(at, 2);
        }
        return value;
    };
    std::vector<int> sizes;
    for (const QString &size : option(QStringLiteral("--sizes"), QStringLiteral("100,4000"))
                                   .split(QLatin1Char(','), Qt::SkipEmptyParts))
        sizes.push_back(std::max(size.toInt(), kComingBack));
    const int seconds = option(QStringLiteral("--seconds"), QStringLiteral("20")).toInt();
    const int rate = option(QStringLiteral("--rate"), QStringLiteral("20")).toInt();
    const int rounds = args.isEmpty() ? 3 : std::max(1, args.first().toInt());
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    // The sizes take turns, so that a change in the machine's load during
    // the run weighs on each alike.
    std::vector<std::vector<double>> cpu(sizes.size()), quiet(sizes.size()), answer(sizes.size()),
        answer95(sizes.size());
    for (int round = 0; round < rounds; ++round) {
        for (size_t s = 0; s < sizes.size(); ++s) {
            Spell spell;
            if (!runSpell(sizes[s], seconds, rate, spell))
                return 1;
            std::printf("round %d: %5d on line, %d re-log-ins in %d s: %.0f ms of CPU (%.0f ms at "
                        "rest); the window answered in %.2f ms (median), %.2f ms (95th "
                        "percentile), %d times not within 5 s; load %.1f-%.1f\n",
                        round + 1, sizes[s], spell.reLogIns, seconds, spell.cpuMs, spell.quietCpuMs,
                        spell.answerMedianMs, spell.answer95Ms, spell.answersMissing,
                        spell.loadBefore, spell.loadAfter);
            std::fflush(stdout);
            cpu[s].push_back(spell.cpuMs);
            quiet[s].push_back(spell.quietCpuMs);
            answer[s].push_back(spell.answerMedianMs);
            answer95[s].push_back(spell.answer95Ms);
        }
    }
    for (size_t s = 0; s < sizes.size(); ++s)
        std::printf("%5d on line, %d re-log-ins a second (median of %d): %.0f ms of CPU in %d s "
                    "(%.0f ms at rest); window answered in %.2f ms, 95th percentile %.2f ms\n",
                    sizes[s], rate, rounds, median(cpu[s]), seconds, median(quiet[s]),
                    median(answer[s]), median(answer95[s]));
    for (size_t s = 1; s < sizes.size(); ++s) {
        std::vector<double> ratios;
        for (int round = 0; round < rounds; ++round) {
            if (cpu[0][size_t(round)] > 0)
                ratios.push_back(cpu[s][size_t(round)] / cpu[0][size_t(round)]);
        }
        const double ratio = median(ratios);
        std::printf("%d re-log-ins a second among %d on line against %d: CPU ratio %.2f (median "
                    "of %zu rounds) [goal <= %.1f: %s]; load %.1f\n",
                    rate, sizes[s], sizes[0], ratio, ratios.size(), kGoalRatio,
                    ratio > 0 && ratio <= kGoalRatio ? "met" : "NOT met", BenchLoad::average());
    }
    return 0;
}
