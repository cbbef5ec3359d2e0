// A whole office logs in at the same moment and then logs out: the real
// velmora program (its windows, tree and offline list included) hears one
// LGN from each of N addresses, sent as fast as the kernel takes them, and
// answers each with USR. The reader thread answers log-ins itself, so the
// last USR tells of the reader; the window is timed by an LGN that carries
// the copy's own display name, sent once the storm is out: the window answers
// it with IDN only once it has handled every record before it.
// Figures: how many were answered, how long from the first LGN to the last
// USR and to the window's IDN, the longest pause between two answers, and how
// long the log-out burst keeps the program from answering a ping.
//
// Each storm runs in phases of the pop-up bounds: with no pop-up before it
// ("fresh"); 1 s after a log-in that put a pop-up on screen ("card up");
// 6 s after it, the pop-up gone but the next not yet allowed ("after card");
// and 6 s after it with another log-in held for the next card ("held").
// Each phase runs with log-in pop-ups off in the copy's settings and on (the
// default), round by round in turn, and the window must handle the storm with
// pop-ups within 1.2 times the time without: the median of the ratios of the
// rounds taken back to back. The window's time for one storm falls into two
// groups a third apart on a quiet machine, with pop-ups and without alike, so
// a median of each side's times compares whichever group happened to hold
// five of nine rounds; the pairs weigh a slow moment on both sides alike.
// Every phase runs at rest and then beside a busy desk of the bench's own
// (stress-ng on every core but two); each goal line names the load it ran at.
// Usage: bench_presence_burst [peers] [rounds] (9 rounds by default); without
// peers it runs 1000, 10000 and 20000. --phase NAME runs one phase; --popups
// or --no-popups runs only one of the two; --load N makes the busy desk of N
// workers (0: at rest only). The copy runs offscreen; --display :N shows its
// windows on that X display instead.
#include "bench/BenchLoad.h"
#include "bench/BenchPeerSocket.h"
#include "core/MessageRecord.h"
#include "core/UdpTransport.h"
#include "platform/Cp1252.h"
#include "support/VelmoraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcessEnvironment>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const char *kCopyAddress = "127.0.0.2";
const char *kProbeAddress = "127.0.0.3";
// The colleagues whose log-ins put up the pop-up before a storm.
const char *kHeraldAddresses[] = {"127.0.0.4", "127.0.0.5"};
const char *kCopyName = "Bench Copy";

struct Phase
{
    const char *name;
    int heralds;   // log-ins before the storm, 2 s apart
    int stormAtMs; // from the first of them
};
const Phase kPhases[] = {
    {"fresh", 0, 0},
    {"card up", 1, 1000},
    {"after card", 1, 6000},
    {"held", 2, 6000},
};
// The last answer of a storm: within 2 s for up to ten thousand users,
// within 3 s for twenty thousand.
double goalLastMs(int peers)
{
    return peers > 10000 ? 3000 : 2000;
}
constexpr double kGoalStallMs = 50;
// The window's time for the storm with pop-ups against the same storm without.
constexpr double kGoalPopupRatio = 1.2;

// The log-in of a named peer at its own address.
QByteArray namedLogIn(const QString &address, const QString &name)
{
    MessageRecord r;
    r.f0 = QStringLiteral("LGN");
    r.f1 = QStringLiteral("PC-") + name.toUpper().remove(QLatin1Char(' '));
    r.f2 = address;
    r.f3 = name.toUpper().remove(QLatin1Char(' '));
    r.f4 = name;
    r.f5 = QStringLiteral("SALES");
    r.f7 = QStringLiteral("Male");
    return Cp1252::fromUnicode(BuildMessage(r));
}

QByteArray recordOf(const char *command, int i)
{
    MessageRecord r;
    r.f0 = QString::fromLatin1(command);
    r.f1 = QStringLiteral("PC%1").arg(i);
    r.f2 = crowdAddress(61, i);
    r.f3 = QStringLiteral("USER%1").arg(i);
    r.f4 = QStringLiteral("User %1").arg(i);
    if (r.f0 == QLatin1String("LGN")) {
        r.f5 = QStringLiteral("DEPT%1").arg(i % 40);
        r.f7 = QStringLiteral("Male");
    }
    return Cp1252::fromUnicode(BuildMessage(r));
}

// Pings the copy from the probe until it answers POG; the time it took, or -1.
double pingUntilAnswered(int probe, int timeoutMs)
{
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = QString::fromLatin1(kProbeAddress);
    const QByteArray datagram = Cp1252::fromUnicode(BuildMessage(ping));
    const sockaddr_in copy = endpoint(QString::fromLatin1(kCopyAddress));
    QElapsedTimer clock;
    clock.start();
    qint64 nextPing = 0;
    char buf[65536];
    while (clock.elapsed() < timeoutMs) {
        if (clock.elapsed() >= nextPing) {
            sendTo(probe, datagram, copy);
            nextPing = clock.elapsed() + 500;
        }
        pollfd p{probe, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = recv(probe, buf, sizeof buf, 0);
        if (n >= 3 && qstrnicmp(buf, "POG", 3) == 0)
            return clock.nsecsElapsed() / 1e6;
    }
    return -1;
}

struct Round
{
    int answered = 0;
    double lastMs = -1;   // first LGN sent to the last USR received
    double stallMs = 0;   // longest pause between two answers
    double logoutMs = -1; // first QUT sent to the answer of a ping sent after the last
    double windowMs = -1; // first LGN sent to the window's IDN after the last
};

bool runRound(int n, bool popups, const Phase &phase, const QString &display, Round &out)
{
    VelmoraProcess copy(QString::fromLatin1(kCopyAddress), QString::fromLatin1(kCopyAddress));
    if (!display.isEmpty()) {
        QProcessEnvironment env = copy.process().processEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), display);
        copy.process().setProcessEnvironment(env);
    }
    {
        QDir().mkpath(QFileInfo(copy.settingsFile()).path());
        QFile ini(copy.settingsFile());
        const QByteArray options = QByteArray("[Options]\nDisplayName=") + kCopyName + "\n" +
                                   (popups ? "" : "GenOptUser=0\n");
        if (!ini.open(QIODevice::WriteOnly) || ini.write(options) < 0)
            return false;
    }
    const int probe = openPeer(QString::fromLatin1(kProbeAddress));
    if (probe < 0 || !copy.start({QStringLiteral("/m")})) {
        std::printf("cannot start the program on %s (%s)\n", kCopyAddress,
                    probe < 0 ? "the probe's address is taken"
                              : qPrintable(copy.process().errorString()));
        return false;
    }
    if (pingUntilAnswered(probe, 20000) < 0) {
        std::printf("the program did not answer a ping\n");
        close(probe);
        return false;
    }
    // The colleagues who log in before the storm, each answered (and his
    // pop-up asked for) before the next.
    QElapsedTimer sincePopUp;
    sincePopUp.start();
    for (int h = 0; h < phase.heralds; ++h) {
        if (h > 0)
            QThread::msleep(2000);
        const QString address = QString::fromLatin1(kHeraldAddresses[h]);
        const int herald = openPeer(address);
        if (herald < 0)
            return false;
        sendTo(herald, namedLogIn(address, QStringLiteral("Herald %1").arg(h + 1)),
               endpoint(QString::fromLatin1(kCopyAddress)));
        QElapsedTimer waited;
        waited.start();
        const bool heard = awaitCommand(herald, "USR", 10000, waited) >= 0;
        close(herald);
        if (!heard) {
            std::printf("the program did not answer the log-in before the storm\n");
            close(probe);
            return false;
        }
        if (h == 0)
            sincePopUp.restart();
    }
    if (phase.heralds > 0 && sincePopUp.elapsed() < phase.stormAtMs)
        QThread::msleep(ulong(phase.stormAtMs - sincePopUp.elapsed()));

    // One socket per peer address, but only while its answer is awaited:
    // twenty thousand peers would otherwise need more files than a process
    // may have open. The sender opens a peer's socket when it logs in and the
    // receiver closes it once the answer is in.
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    const long budget = long(std::min<rlim_t>(files.rlim_cur, 1 << 20)) - 64;
    std::vector<std::atomic<int>> sockets(static_cast<size_t>(n));
    for (auto &fd : sockets)
        fd = -1;
    std::atomic<long> open{0};
    std::atomic<bool> failed{false};
    const int epoll = epoll_create1(EPOLL_CLOEXEC);
    const sockaddr_in to = endpoint(QString::fromLatin1(kCopyAddress));

    std::vector<QByteArray> logins;
    for (int i = 0; i < n; ++i)
        logins.push_back(recordOf("LGN", i));
    std::vector<bool> answered(size_t(n), false);
    std::atomic<bool> sent{false};
    QElapsedTimer clock;
    QThread *sender = QThread::create([&] {
        QElapsedTimer waited;
        for (int i = 0; i < n && !failed; ++i) {
            waited.start();
            while (open >= budget && waited.elapsed() < 10000)
                QThread::usleep(100);
            const int fd = openPeer(crowdAddress(61, i));
            if (fd < 0) {
                std::printf("cannot open peer %d\n", i);
                failed = true;
                break;
            }
            sockets[size_t(i)] = fd;
            ++open;
            epoll_event ev{};
            ev.events = EPOLLIN;
            ev.data.u32 = uint32_t(i);
            epoll_ctl(epoll, EPOLL_CTL_ADD, fd, &ev);
            sendTo(fd, logins[size_t(i)], to);
        }
        sent = true;
    });
    clock.start();
    sender->start();
    qint64 previous = 0;
    char buf[65536];
    epoll_event events[256];
    // The probe's own log-in under the copy's name, repeated until the window
    // answers it (a datagram the kernel dropped is sent again).
    constexpr uint32_t kProbeEvent = UINT32_MAX;
    {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.u32 = kProbeEvent;
        epoll_ctl(epoll, EPOLL_CTL_ADD, probe, &ev);
    }
    const QByteArray sameName =
        namedLogIn(QString::fromLatin1(kProbeAddress), QString::fromLatin1(kCopyName));
    qint64 nextProbe = -1;
    while ((out.answered < n || out.windowMs < 0) && !failed && clock.elapsed() < 120000) {
        if (sent && out.windowMs < 0 && clock.elapsed() >= nextProbe) {
            sendTo(probe, sameName, to);
            nextProbe = clock.elapsed() + 500;
        }
        const int ready = epoll_wait(epoll, events, 256, sent ? 10 : 100);
        for (int e = 0; e < ready; ++e) {
            const uint32_t i = events[e].data.u32;
            if (i == kProbeEvent) {
                ssize_t got;
                while ((got = recv(probe, buf, sizeof buf, MSG_DONTWAIT)) >= 0) {
                    if (got >= 3 && qstrnicmp(buf, "IDN", 3) == 0 && out.windowMs < 0)
                        out.windowMs = clock.nsecsElapsed() / 1e6;
                }
                continue;
            }
            const int fd = sockets[i];
            while (fd >= 0) {
                const ssize_t got = recv(fd, buf, sizeof buf, 0);
                if (got < 0)
                    break;
                if (got < 3 || qstrnicmp(buf, "USR", 3) != 0 || answered[i])
                    continue;
                answered[i] = true;
                const qint64 now = clock.nsecsElapsed();
                if (out.answered > 0)
                    out.stallMs = std::max(out.stallMs, (now - previous) / 1e6);
                previous = now;
                out.lastMs = now / 1e6;
                ++out.answered;
            }
            if (fd >= 0 && answered[i]) {
                close(fd); // also leaves the epoll set
                sockets[i] = -1;
                --open;
            }
        }
    }
    sender->wait();
    delete sender;
    epoll_ctl(epoll, EPOLL_CTL_DEL, probe, nullptr);

    // The log-out burst: each peer says QUT from its own address.
    clock.restart();
    for (int i = 0; i < n; ++i) {
        int fd = sockets[size_t(i)];
        const bool opened = fd < 0;
        if (opened)
            fd = openPeer(crowdAddress(61, i));
        if (fd < 0)
            continue;
        sendTo(fd, recordOf("QUT", i), to);
        if (opened)
            close(fd);
    }
    const double pinged = pingUntilAnswered(probe, 120000);
    out.logoutMs = pinged < 0 ? -1 : clock.nsecsElapsed() / 1e6;

    close(epoll);
    for (auto &fd : sockets) {
        if (fd >= 0)
            close(fd);
    }
    close(probe);
    copy.terminate();
    copy.waitForFinished(20000);
    return !failed;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const char *verdict(bool met)
{
    return met ? "met" : "NOT met";
}

// The rounds of one storm size and phase with pop-ups on or off.
struct Series
{
    Series(bool withPopups, const Phase &of, const char *on)
        : popups(withPopups)
        , phase(of)
        , desk(on)
    {}

    bool popups;
    const Phase &phase;
    const char *desk;
    std::vector<double> last, stall, logout, window;
    int fewest = -1;

    bool run(int n, const QString &display)
    {
        Round r;
        if (!runRound(n, popups, phase, display, r))
            return false;
        std::printf("  %-10s %s pop-ups %-3s round %zu (load %.1f): %d of %d answered, last %.1f "
                    "ms after the first log-in, window done %.1f ms, longest pause %.1f ms; "
                    "log-out burst %.1f ms\n",
                    phase.name, desk, popups ? "on" : "off", last.size() + 1, BenchLoad::average(),
                    r.answered, n, r.lastMs, r.windowMs, r.stallMs, r.logoutMs);
        std::fflush(stdout);
        fewest = fewest < 0 ? r.answered : std::min(fewest, r.answered);
        last.push_back(r.lastMs);
        stall.push_back(r.stallMs);
        logout.push_back(r.logoutMs);
        window.push_back(r.windowMs);
        return true;
    }

    // Prints the medians against the goals; the window's median time.
    double report(int n) const
    {
        const double lastMs = median(last), stallMs = median(stall);
        const auto [low, high] = std::minmax_element(window.begin(), window.end());
        std::printf("%5d peers, %s, %s (load %.1f), pop-ups %s (median of %zu): last USR %.1f ms "
                    "after the first LGN [goal < %.0f ms: %s], longest pause %.1f ms [goal < %.0f "
                    "ms: %s], answered %d of %d at worst [goal all: %s]; window done %.1f ms "
                    "(%.1f-%.1f); log-out burst %.1f ms\n",
                    n, phase.name, desk, BenchLoad::average(), popups ? "on" : "off", last.size(),
                    lastMs, goalLastMs(n), verdict(lastMs >= 0 && lastMs < goalLastMs(n)), stallMs,
                    kGoalStallMs, verdict(stallMs < kGoalStallMs), fewest, n, verdict(fewest == n),
                    median(window), window.empty() ? 0 : *low, window.empty() ? 0 : *high,
                    median(logout));
        return median(window);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool onlyOn = args.removeAll(QStringLiteral("--popups")) > 0;
    const bool onlyOff = args.removeAll(QStringLiteral("--no-popups")) > 0;
    const auto option = [&](const QString &name) {
        QString value;
        if (const qsizetype at = args.indexOf(name); at >= 0 && at + 1 < args.size()) {
            value = args.at(at + 1);
            args.remove(at, 2);
        }
        return value;
    };
    const QString display = option(QStringLiteral("--display"));
    const QString onlyPhase = option(QStringLiteral("--phase"));
    const std::vector<int> sizes =
        !args.isEmpty() ? std::vector<int>{args[0].toInt()} : std::vector<int>{1000, 10000, 20000};
    // Rounds of either kind range over a factor of two on a quiet machine:
    // nine keep a stray one out of the median.
    const int rounds = args.size() > 1 ? args[1].toInt() : 9;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    int workers = std::max(6, QThread::idealThreadCount() - 2);
    if (const QString busy = option(QStringLiteral("--load")); !busy.isEmpty())
        workers = busy.toInt();
    for (const bool busy : {false, true}) {
        if (busy && workers <= 0)
            continue;
        const BenchLoad load(busy ? workers : 0);
        if (busy && !load.running()) {
            std::printf("cannot start stress-ng: no figures on a busy machine\n");
            continue;
        }
        const char *desk = busy ? "busy machine" : "at rest";
        for (int n : sizes) {
            for (const Phase &phase : kPhases) {
                if (!onlyPhase.isEmpty() && onlyPhase != QLatin1String(phase.name))
                    continue;
                // The rounds with and without pop-ups take turns, so that a change
                // in the machine's load during the run weighs on both alike.
                Series off(false, phase, desk), on(true, phase, desk);
                for (int round = 0; round < rounds; ++round) {
                    if ((!onlyOn && !off.run(n, display)) || (!onlyOff && !on.run(n, display)))
                        return 1;
                }
                const double offMs = onlyOn ? 0 : off.report(n);
                const double onMs = onlyOff ? 0 : on.report(n);
                if (onlyOn || onlyOff)
                    continue;
                std::vector<double> ratios;
                for (size_t i = 0; i < on.window.size() && i < off.window.size(); ++i) {
                    if (on.window[i] > 0 && off.window[i] > 0)
                        ratios.push_back(on.window[i] / off.window[i]);
                }
                const double ratio = ratios.size() == size_t(rounds) ? median(ratios) : 0;
                const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
                std::printf("%5d peers, %s, %s (load %.1f): the window handled the storm in %.1f "
                            "ms with pop-ups, %.1f ms without (medians); pop-ups on against off, "
                            "round by round: median %.2f (%.2f-%.2f) [goal <= %.1f: %s]\n",
                            n, phase.name, desk, BenchLoad::average(), onMs, offMs, ratio,
                            ratios.empty() ? 0 : *low, ratios.empty() ? 0 : *high, kGoalPopupRatio,
                            verdict(ratio > 0 && ratio <= kGoalPopupRatio));
                std::fflush(stdout);
            }
        }
    }
    return 0;
}
