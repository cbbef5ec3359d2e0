// A burst of log-ins from 20,000 distinct users, one address each, at a fixed
// rate: how many the real velmora program answers with USR, beside a plain
// loop in the same run (one thread: recvfrom, then sendto, on a socket with
// the same 4 MiB buffer, at the priority the program's reader runs at), the
// rounds taken in turn. Then the copy, which by now knows the 20,000, is ended
// with SIGTERM: how long it takes to end and how many of the 20,000 hear its
// log-out, beside a plain program that says the same 20,000 log-outs with one
// sendto each. Each at rest and then on a busy machine: stress-ng on every
// core (BenchLoad), started and ended by the bench; the load is printed.
// Usage: bench_login_burst [users] [rounds] [--load workers] [--busy-only]
// (20000 users, 10 rounds, at 150,000 and at 60,000 datagrams a second;
// --load 0 runs at rest only). Needs room for one socket per user: run as
// root, in a network namespace of its own (scripts/bench does).
#include "bench/BenchLoad.h"
#include "bench/BenchPeerSocket.h"
#include "core/MessageRecord.h"
#include "platform/Cp1252.h"
#include "platform/ReaderPriority.h"
#include "support/VelmoraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

const char *kCopyAddress = "127.0.0.2";
const char *kPlainAddress = "127.0.0.3";
const char *kProbeAddress = "127.0.0.4";
const char *kPlainExitAddress = "127.0.0.5";
const char *kCopyName = "BENCH COPY";
// The users' addresses: 127.40.x.y, each its own (see crowdAddress).
constexpr int kNetwork = 40;
// Threads that send the burst, each for a share of the users.
constexpr int kSenders = 3;
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
constexpr int kQuietMs = 500;
constexpr double kGoalExitMs = 500;

QByteArray recordOf(const char *command, const QString &address, int user)
{
    MessageRecord r;
    r.f0 = QString::fromLatin1(command);
    r.f1 = QStringLiteral("PC%1").arg(user);
    r.f2 = address;
    r.f3 = QStringLiteral("USER%1").arg(user);
    r.f4 = QStringLiteral("User %1").arg(user);
    r.f5 = QStringLiteral("SALES");
    r.f7 = QStringLiteral("Male");
    return Cp1252::fromUnicode(BuildMessage(r));
}

// A share of the users, every kSenders-th of them: a socket each on its own
// address, and its log-in record. Each share lives in a process of its own
// (a process may hold only so many sockets).
struct Share
{
    std::vector<int> fds;
    std::vector<QByteArray> logIns;

    Share(int users, int share)
    {
        for (int i = share; i < users; i += kSenders) {
            const QString address = crowdAddress(kNetwork, i);
            const int fd = openPeer(address);
            if (fd < 0)
                return;
            fds.push_back(fd);
            logIns.push_back(recordOf("LGN", address, i));
        }
    }

    // Counts the datagrams starting with command that wait on the sockets,
    // until none has come for a while.
    int collect(const char *command) const
    {
        char buffer[65536];
        int got = 0;
        QElapsedTimer quiet;
        quiet.start();
        while (quiet.elapsed() < kQuietMs) {
            const int before = got;
            for (int fd : fds) {
                for (;;) {
                    const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (n < 0)
                        break;
                    if (n >= 3 && qstrnicmp(buffer, command, 3) == 0)
                        ++got;
                }
            }
            if (got != before)
                quiet.restart();
            else
                QThread::msleep(20);
        }
        return got;
    }

    // Each user logs in to target once, this share at rate a second, evenly
    // spread; then the answers are counted.
    int burst(const sockaddr_in &to, double rate) const
    {
        const double each = 1e9 / rate; // ns between two log-ins of this share
        QElapsedTimer clock;
        clock.start();
        for (size_t sent = 0; sent < fds.size();) {
            const size_t due = std::min(fds.size(), size_t(clock.nsecsElapsed() / each) + 1);
            if (sent >= due)
                QThread::usleep(50); // a few due at each wake-up, not a spinning core
            for (; sent < due; ++sent)
                sendTo(fds[sent], logIns[sent], to);
        }
        return collect("USR");
    }

    // Serves the bench's commands, one line each, until the line closes:
    // "B address rate" (a burst), "Q" (log-outs heard), "D" (drain).
    void serve(int line) const
    {
        char command[128];
        for (;;) {
            const ssize_t n = read(line, command, sizeof command - 1);
            if (n <= 0)
                return;
            command[n] = 0;
            const QList<QByteArray> words = QByteArray(command).trimmed().split(' ');
            int result = 0;
            if (words.at(0) == "B")
                result =
                    burst(endpoint(QString::fromLatin1(words.value(1))), words.value(2).toDouble());
            else if (words.at(0) == "Q")
                result = collect("QUT");
            else
                collect("");
            const QByteArray answer = QByteArray::number(result);
            if (write(line, answer.constData(), size_t(answer.size())) < 0)
                return;
        }
    }
};

// The crowd: kSenders processes, each holding a share of the users.
class Crowd
{
public:
    explicit Crowd(int users)
    {
        for (int s = 0; s < kSenders; ++s) {
            int line[2];
            if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, line) != 0)
                return;
            const pid_t pid = fork();
            if (pid == 0) {
                ::close(line[0]);
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                const Share share(users, s);
                const QByteArray ready = QByteArray::number(share.fds.size());
                if (write(line[1], ready.constData(), size_t(ready.size())) > 0)
                    share.serve(line[1]);
                _exit(0);
            }
            ::close(line[1]);
            mLines.push_back(line[0]);
            mPids.push_back(pid);
            mOpened += ask(line[0], nullptr);
        }
        for (int i = 0; i < users; ++i)
            mAddresses.push_back(endpoint(crowdAddress(kNetwork, i)));
    }
    ~Crowd()
    {
        for (int line : mLines)
            ::close(line);
        for (pid_t pid : mPids)
            waitpid(pid, nullptr, 0);
    }
    int opened() const { return mOpened; }
    const std::vector<sockaddr_in> &addresses() const { return mAddresses; }

    // Every user logs in to target once, the crowd at rate a second in all;
    // the answers counted until none has come for a while.
    int burst(const char *target, double rate) const
    {
        return all(QByteArray("B ") + target + ' ' + QByteArray::number(rate / kSenders));
    }
    int logOutsHeard() const { return all("Q"); }
    void drain() const { all("D"); }

private:
    static int ask(int line, const QByteArray *command)
    {
        if (command && write(line, command->constData(), size_t(command->size())) < 0)
            return 0;
        char answer[64];
        const ssize_t n = read(line, answer, sizeof answer - 1);
        return n > 0 ? QByteArray(answer, int(n)).toInt() : 0;
    }
    int all(const QByteArray &command) const
    {
        for (int line : mLines) {
            if (write(line, command.constData(), size_t(command.size())) < 0)
                return 0;
        }
        int sum = 0;
        for (int line : mLines)
            sum += ask(line, nullptr);
        return sum;
    }

    std::vector<int> mLines;
    std::vector<pid_t> mPids;
    std::vector<sockaddr_in> mAddresses;
    int mOpened = 0;
};

// The reference: one thread, one datagram at a time, answers each log-in from
// the address it names with a USR record, at the reader's own priority.
class PlainLoop
{
public:
    PlainLoop()
    {
        mFd = openPeer(QString::fromLatin1(kPlainAddress));
        if (mFd < 0)
            return;
        if (setsockopt(mFd, SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBuffer, sizeof kReceiveBuffer))
            setsockopt(mFd, SOL_SOCKET, SO_RCVBUF, &kReceiveBuffer, sizeof kReceiveBuffer);
        // Plain blocking calls: a send waits for room as a program's would.
        fcntl(mFd, F_SETFL, fcntl(mFd, F_GETFL) & ~O_NONBLOCK);
        const timeval tick{0, 50000};
        setsockopt(mFd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
        mThread = std::thread([this] { run(); });
        while (!mStarted)
            QThread::msleep(1);
    }
    ~PlainLoop()
    {
        mStop = true;
        if (mThread.joinable())
            mThread.join();
        if (mFd >= 0)
            close(mFd);
    }
    bool ok() const { return mFd >= 0; }
    bool raised() const { return mRaised; }

private:
    void run()
    {
        ReaderPriority priority;
        mRaised = priority.raise();
        mStarted = true;
        const QByteArray answer = recordOf("USR", QString::fromLatin1(kPlainAddress), 3);
        char buffer[65536];
        while (!mStop) {
            sockaddr_in from{};
            socklen_t length = sizeof from;
            const ssize_t got = recvfrom(mFd, buffer, sizeof buffer, 0,
                                         reinterpret_cast<sockaddr *>(&from), &length);
            if (got < 4 || qstrnicmp(buffer, "LGN", 3) != 0)
                continue;
            char dotted[INET_ADDRSTRLEN];
            inet_ntop(AF_INET, &from.sin_addr, dotted, sizeof dotted);
            // The address field, between the second and the third separator.
            const QByteArrayView record(buffer, got);
            const qsizetype second = record.indexOf(char(0x81), 4);
            const qsizetype third = second < 0 ? -1 : record.indexOf(char(0x81), second + 1);
            if (third < 0 || record.sliced(second + 1, third - second - 1) != dotted)
                continue;
            from.sin_port = htons(UdpTransport::kPort);
            sendto(mFd, answer.constData(), size_t(answer.size()), 0,
                   reinterpret_cast<const sockaddr *>(&from), sizeof from);
        }
    }

    int mFd = -1;
    std::atomic<bool> mStop{false};
    std::atomic<bool> mStarted{false};
    std::atomic<bool> mRaised{false};
    std::thread mThread;
};

struct Series
{
    std::vector<double> values;

    void add(double v) { values.push_back(v); }
    double median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    double least() const { return *std::min_element(values.begin(), values.end()); }
    double most() const { return *std::max_element(values.begin(), values.end()); }
};

bool startCopy(VelmoraProcess &copy)
{
    // Without pop-ups: what is measured is the reader, not the notices.
    QDir().mkpath(QFileInfo(copy.settingsFile()).path());
    QFile ini(copy.settingsFile());
    const QByteArray settings = QByteArray("[Options]\nGenOptUser=0\nDisplayName=") + kCopyName +
                                "\n[Settings]\nFirstRun=Ok\n";
    if (!ini.open(QIODevice::WriteOnly) || ini.write(settings) != settings.size())
        return false;
    ini.close();
    return copy.start({QStringLiteral("/m")});
}

// Waits until the copy's window has handled everything sent to it before:
// a log-in under the copy's own display name, from an address that came
// last, is answered with IDN once its turn has come.
bool copyCaughtUp(int waitMs)
{
    const int probe = openPeer(QString::fromLatin1(kProbeAddress));
    if (probe < 0)
        return false;
    MessageRecord r;
    r.f0 = QStringLiteral("LGN");
    r.f1 = QStringLiteral("PROBE");
    r.f2 = QString::fromLatin1(kProbeAddress);
    r.f3 = QStringLiteral("PROBE");
    r.f4 = QString::fromLatin1(kCopyName);
    sendTo(probe, Cp1252::fromUnicode(BuildMessage(r)),
           endpoint(QString::fromLatin1(kCopyAddress)));
    QElapsedTimer clock;
    clock.start();
    const bool answered = awaitCommand(probe, "IDN", waitMs, clock) >= 0;
    close(probe);
    return answered;
}

// The plain program's exit: the same log-out to every user, one sendto each.
double plainExitMs(const Crowd &crowd)
{
    const int fd = openPeer(QString::fromLatin1(kPlainExitAddress));
    const QByteArray quit = recordOf("QUT", QString::fromLatin1(kPlainExitAddress), 5);
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    QElapsedTimer clock;
    clock.start();
    for (const sockaddr_in &to : crowd.addresses())
        sendTo(fd, quit, to);
    const double ms = clock.nsecsElapsed() / 1e6;
    close(fd);
    return ms;
}

} // namespace

int main(int argc, char **argv)
{
    // The crowd's processes start before any thread does.
    int n = 20000;
    if (argc > 1 && argv[1][0] != '-')
        n = QByteArray(argv[1]).toInt();
    const Crowd crowd(n);
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool busyOnly = args.removeAll(QStringLiteral("--busy-only")) > 0;
    int workers = QThread::idealThreadCount();
    if (const qsizetype at = args.indexOf(QStringLiteral("--load")); at >= 0) {
        workers = args.value(at + 1).toInt();
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    const int rounds = args.size() > 1 ? args[1].toInt() : 10;
    if (crowd.opened() != n) {
        std::printf("login burst: not measured: cannot open a socket for each of %d users "
                    "(%d opened)\n",
                    n, crowd.opened());
        return 1;
    }
    PlainLoop plain;
    if (!plain.ok()) {
        std::printf("login burst: not measured: cannot bind the plain loop on %s\n", kPlainAddress);
        return 1;
    }
    std::printf("the plain loop runs %s, as the program's reader does here\n",
                plain.raised() ? "raised to nice -10" : "at the default priority");

    for (const bool busy : {false, true}) {
        if ((busy && workers <= 0) || (!busy && busyOnly))
            continue;
        VelmoraProcess copy(QString::fromLatin1(kCopyAddress), QString::fromLatin1(kCopyAddress));
        if (!startCopy(copy)) {
            std::printf("login burst: not measured: cannot start the program on %s\n",
                        kCopyAddress);
            return 1;
        }
        // The program answers once it is up.
        for (int i = 0; i < 300 && !copyCaughtUp(200); ++i) {
        }
        const BenchLoad load(busy ? workers : 0);
        if (busy && !load.running()) {
            std::printf("cannot start stress-ng: no figures on a busy machine\n");
            break;
        }
        const char *where = busy ? "busy machine" : "at rest";
        for (const double rate : {150000.0, 60000.0}) {
            Series program;
            Series loop;
            double loadLow = 1e9, loadHigh = 0;
            for (int round = 0; round < rounds; ++round) {
                crowd.drain();
                loop.add(crowd.burst(kPlainAddress, rate));
                program.add(crowd.burst(kCopyAddress, rate));
                const double now = BenchLoad::average();
                loadLow = std::min(loadLow, now);
                loadHigh = std::max(loadHigh, now);
                std::printf("  %s %.0f/s round %d (load %.1f): plain loop answered %.0f, the "
                            "program %.0f of %d\n",
                            busy ? "busy" : "rest", rate, round + 1, now, loop.values.back(),
                            program.values.back(), n);
                std::fflush(stdout);
            }
            // On a busy machine the reader has to do at least as well as the
            // plain loop beside it; at rest at 60,000 a second both answer all.
            const bool all = !busy && rate < 100000;
            const bool met = all ? program.least() == n : program.median() >= loop.median();
            std::printf("%d distinct users log in at %.0f a second, %s (load %.1f-%.1f, "
                        "median of %d rounds): the program answered %.0f (%.0f-%.0f), the "
                        "plain loop %.0f (%.0f-%.0f) [goal %s: %s]\n",
                        n, rate, where, loadLow, loadHigh, rounds, program.median(),
                        program.least(), program.most(), loop.median(), loop.least(), loop.most(),
                        all ? "all answered" : "at least the plain loop", met ? "met" : "NOT met");
            std::fflush(stdout);
        }

        // The exit, once the copy has taken every log-in in.
        const bool caughtUp = copyCaughtUp(120000);
        crowd.drain();
        QElapsedTimer clock;
        clock.start();
        copy.terminate();
        const bool ended = copy.waitForFinished(60000);
        const double exitMs = clock.nsecsElapsed() / 1e6;
        const int heard = crowd.logOutsHeard();
        const double plainMs = plainExitMs(crowd);
        const int plainHeard = crowd.logOutsHeard();
        const bool met = caughtUp && ended && exitMs < kGoalExitMs && heard == n;
        std::printf("the exit after %d users, %s (load %.1f): %s in %.0f ms, its log-out heard "
                    "by %d; a plain program says the same log-outs in %.0f ms, heard by %d "
                    "[goal < %.0f ms, every log-out heard: %s]\n",
                    n, where, BenchLoad::average(), ended ? "ended" : "NOT ended", exitMs, heard,
                    plainMs, plainHeard, kGoalExitMs, met ? "met" : "NOT met");
        std::fflush(stdout);
    }
    return 0;
}
