// A burst of log-ins at a fixed rate, from three peers at once: how many the
// real velmora program answers with USR, beside a plain loop (recvfrom, then
// sendto, on a socket with the same 4 MiB buffer) in the same run, the rounds
// taken in turn. Each rate runs at rest and then on a busy machine: stress-ng
// with as many CPU workers as the machine has cores less two (at least six),
// started and ended by the bench; the load average is printed beside.
// Usage: bench_login_burst [log-ins] [rounds] [--load workers]   (20000, 10
// rounds), at 150,000 and at 60,000 datagrams a second; --load 0 runs at rest
// only, --busy-only on the busy machine only.
#include "bench/BenchLoad.h"
#include "bench/BenchPeerSocket.h"
#include "core/MessageRecord.h"
#include "platform/Cp1252.h"
#include "support/VelmoraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <vector>

namespace {

const char *kCopyAddress = "127.0.0.2";
const char *kPlainAddress = "127.0.0.3";
const char *kPeerAddresses[] = {"127.0.0.11", "127.0.0.12", "127.0.0.13"};
constexpr int kPeers = 3;
constexpr int kReceiveBuffer = 4 * 1024 * 1024;
// The answers of a whole burst fit a peer's buffer.
constexpr int kPeerBuffer = 32 * 1024 * 1024;
constexpr int kQuietMs = 500;

QByteArray recordOf(const char *command, const QString &address, int peer)
{
    MessageRecord r;
    r.f0 = QString::fromLatin1(command);
    r.f1 = QStringLiteral("PC%1").arg(peer);
    r.f2 = address;
    r.f3 = QStringLiteral("USER%1").arg(peer);
    r.f4 = QStringLiteral("User %1").arg(peer);
    r.f5 = QStringLiteral("SALES");
    r.f7 = QStringLiteral("Male");
    return Cp1252::fromUnicode(BuildMessage(r));
}

// The reference: one thread, one datagram at a time, answers each log-in from
// the address it names with a USR record.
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

private:
    void run()
    {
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
    std::thread mThread;
};

// Three peers send n log-ins in all to target at rate a second, evenly spread,
// and count the answers until none has come for a while.
int burst(const char *target, int n, double rate)
{
    std::atomic<int> answered{0};
    std::vector<std::thread> peers;
    for (int p = 0; p < kPeers; ++p) {
        peers.emplace_back([&, p] {
            const QString address = QString::fromLatin1(kPeerAddresses[p]);
            const int fd = openPeer(address);
            if (fd < 0)
                return;
            setsockopt(fd, SOL_SOCKET, SO_RCVBUFFORCE, &kPeerBuffer, sizeof kPeerBuffer);
            const QByteArray login = recordOf("LGN", address, 11 + p);
            const sockaddr_in to = endpoint(QString::fromLatin1(target));
            const int mine = n / kPeers + (p < n % kPeers ? 1 : 0);
            const double each = kPeers / rate * 1e9; // ns between two of this peer's
            char buffer[65536];
            int got = 0;
            auto takeAnswers = [&] {
                for (;;) {
                    const ssize_t size = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                    if (size < 0)
                        return;
                    if (size >= 3 && qstrnicmp(buffer, "USR", 3) == 0)
                        ++got;
                }
            };
            QElapsedTimer clock;
            clock.start();
            for (int sent = 0; sent < mine;) {
                // As many as are due by now, then a look at the answers.
                const int due = std::min<int>(mine, int(clock.nsecsElapsed() / each) + 1);
                if (sent == due)
                    QThread::usleep(50); // a few due at each wake-up, not a spinning core
                for (; sent < due; ++sent)
                    sendTo(fd, login, to);
                takeAnswers();
            }
            QElapsedTimer quiet;
            quiet.start();
            while (quiet.elapsed() < kQuietMs) {
                const int before = got;
                pollfd poll1{fd, POLLIN, 0};
                poll(&poll1, 1, 20);
                takeAnswers();
                if (got != before)
                    quiet.restart();
            }
            answered += got;
            close(fd);
        });
    }
    for (std::thread &t : peers)
        t.join();
    return answered;
}

struct Series
{
    std::vector<int> answered;

    void add(int got) { answered.push_back(got); }
    int median() const
    {
        std::vector<int> v = answered;
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    }
    int least() const { return *std::min_element(answered.begin(), answered.end()); }
    int most() const { return *std::max_element(answered.begin(), answered.end()); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool busyOnly = args.removeAll(QStringLiteral("--busy-only")) > 0;
    int workers = std::max(6, QThread::idealThreadCount() - 2);
    if (const qsizetype at = args.indexOf(QStringLiteral("--load")); at >= 0) {
        workers = args.value(at + 1).toInt();
        args.remove(at, std::min<qsizetype>(2, args.size() - at));
    }
    const int n = args.size() > 0 ? args[0].toInt() : 20000;
    const int rounds = args.size() > 1 ? args[1].toInt() : 10;

    VelmoraProcess copy(QString::fromLatin1(kCopyAddress), QString::fromLatin1(kCopyAddress));
    // Without pop-ups: what is measured is the reader, not the notices.
    QDir().mkpath(QFileInfo(copy.settingsFile()).path());
    QFile ini(copy.settingsFile());
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Options]\nGenOptUser=0\n") < 0)
        return 1;
    ini.close();
    if (!copy.start({QStringLiteral("/m")})) {
        std::printf("cannot start the program on %s\n", kCopyAddress);
        return 1;
    }
    PlainLoop plain;
    if (!plain.ok()) {
        std::printf("cannot bind the plain loop on %s\n", kPlainAddress);
        return 1;
    }
    // The program answers once it is up.
    for (int i = 0; i < 200 && burst(kCopyAddress, kPeers, 1000) < kPeers; ++i)
        QThread::msleep(50);

    for (const bool busy : {false, true}) {
        if ((busy && workers <= 0) || (!busy && busyOnly))
            continue;
        const BenchLoad load(busy ? workers : 0);
        if (busy && !load.running()) {
            std::printf("cannot start stress-ng: no figures on a busy machine\n");
            break;
        }
        for (const double rate : {150000.0, 60000.0}) {
            Series program;
            Series loop;
            double loadLow = 1e9, loadHigh = 0;
            for (int round = 0; round < rounds; ++round) {
                loop.add(burst(kPlainAddress, n, rate));
                program.add(burst(kCopyAddress, n, rate));
                const double now = BenchLoad::average();
                loadLow = std::min(loadLow, now);
                loadHigh = std::max(loadHigh, now);
                std::printf("  %s %.0f/s round %d (load %.1f): plain loop answered %d, the "
                            "program %d of %d\n",
                            busy ? "busy" : "rest", rate, round + 1, now, loop.answered.back(),
                            program.answered.back(), n);
                std::fflush(stdout);
            }
            // At rest both answer all; on a busy machine the reader has to do
            // at least as well as the plain loop beside it.
            const bool met =
                busy || rate > 100000 ? program.median() >= loop.median() : program.least() == n;
            std::printf("%d log-ins at %.0f a second from %d peers, %s (load %.1f-%.1f, median "
                        "of %d rounds): the program answered %d (%d-%d), the plain loop %d "
                        "(%d-%d) [goal %s: %s]\n",
                        n, rate, kPeers, busy ? "busy machine" : "at rest", loadLow, loadHigh,
                        rounds, program.median(), program.least(), program.most(), loop.median(),
                        loop.least(), loop.most(),
                        busy || rate > 100000 ? "at least the plain loop" : "all answered",
                        met ? "met" : "NOT met");
            std::fflush(stdout);
        }
    }
    copy.terminate();
    copy.waitForFinished(20000);
    return 0;
}
