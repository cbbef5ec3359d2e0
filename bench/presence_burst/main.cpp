// A whole office answers one log-in at the same moment, then logs out at the
// same moment: how many end up in the user list, how long until the last one
// is listed (and gone again), and how long the event loop was blocked.
// Usage: bench_presence_burst [peers] [rounds]; without peers it runs 1000,
// 5000 and 10000.
#include "bench/BenchCopy.h"
#include "core/AppContext.h"
#include "core/DatagramQueue.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/UdpTransport.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <cstdio>
#include <functional>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

const char *kOwnAddress = "127.0.0.2";

// Peer i answers from 127.61.<i / 250>.<i % 250 + 2>.
QString peerAddress(int i)
{
    return QStringLiteral("127.61.%1.%2").arg(i / 250).arg(i % 250 + 2);
}

// Peer i's answer to a log-in (USR) or its log-out (QUT).
QByteArray recordOf(const char *command, int i)
{
    MessageRecord r;
    r.f0 = QString::fromLatin1(command);
    r.f1 = QStringLiteral("PC%1").arg(i);
    r.f2 = peerAddress(i);
    r.f3 = QStringLiteral("USER%1").arg(i);
    r.f4 = QStringLiteral("User %1").arg(i);
    if (r.f0 == QLatin1String("USR")) {
        r.f5 = QStringLiteral("DEPT%1").arg(i % 40);
        r.f7 = QStringLiteral("Male");
    }
    return Cp1252::fromUnicode(BuildMessage(r));
}

// One socket per peer, bound to the peer's own address so the source is right.
std::vector<int> openPeers(int n)
{
    std::vector<int> fds;
    for (int i = 0; i < n; ++i) {
        const int fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        inet_pton(AF_INET, peerAddress(i).toLatin1().constData(), &a.sin_addr);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
            std::printf("cannot open peer %d\n", i);
            break;
        }
        fds.push_back(fd);
    }
    return fds;
}

struct Burst
{
    double toLastMs = -1; // from the first datagram sent until done() held
    double longestStallMs = 0;
};

// Every peer sends its datagram at once, from a thread of its own as they
// would from other machines; a 1 ms timer measures how long the event loop
// goes without a turn until done() holds (at most 10 s).
Burst runBurst(const std::vector<int> &peers, const std::vector<QByteArray> &datagrams,
               const std::function<bool()> &done)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(UdpTransport::kPort);
    inet_pton(AF_INET, kOwnAddress, &to.sin_addr);

    QElapsedTimer clock;
    qint64 finished = -1;
    qint64 longestStall = 0;
    qint64 lastTick = 0;
    QEventLoop loop;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
        if (finished < 0 && done()) {
            finished = now;
            loop.quit();
        }
    });
    QThread *sender = QThread::create([&] {
        for (size_t i = 0; i < peers.size(); ++i)
            sendto(peers[i], datagrams[i].constData(), size_t(datagrams[i].size()), 0,
                   reinterpret_cast<sockaddr *>(&to), sizeof to);
    });
    clock.start();
    ticker.start();
    sender->start();
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
    sender->wait();
    delete sender;
    ticker.stop();
    return {finished < 0 ? -1.0 : finished / 1e6, longestStall / 1e6};
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

bool runSize(int n, int rounds)
{
    std::vector<double> inMs, inStall, outMs, outStall;
    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir root;
        const std::unique_ptr<AppContext> copy = makeBenchCopy(root.path(), kOwnAddress);
        AppContext &ctx = *copy;
        if (!ModCommon::Main(ctx)) {
            std::printf("cannot start a copy on %s\n", kOwnAddress);
            return false;
        }
        const std::vector<int> peers = openPeers(n);
        const qsizetype everyone = qsizetype(peers.size()) + 1;
        std::vector<QByteArray> answers, quits;
        for (int i = 0; i < int(peers.size()); ++i) {
            answers.push_back(recordOf("USR", i));
            quits.push_back(recordOf("QUT", i));
        }

        // Let the copy hear its own log-in first, so the figures are the
        // burst's alone.
        QEventLoop settle;
        QObject::connect(ctx.startForm.get(), &frmStart::recordArrived, &settle, &QEventLoop::quit);
        QTimer::singleShot(2000, &settle, &QEventLoop::quit);
        settle.exec();

        const Burst in = runBurst(peers, answers, [&] { return ctx.Users.count() == everyone; });
        const qsizetype listed = ctx.Users.count() - 1;
        const Burst out = runBurst(peers, quits, [&] { return ctx.Users.count() == 1; });
        const DatagramQueue &queue = ctx.startForm->wnsTransfer()->queue();
        std::printf("  round %d: %lld of %zu listed in %.1f ms, longest stall %.1f ms; "
                    "%lld left in %.1f ms, longest stall %.1f ms; "
                    "hand-over peak %lld, dropped %llu\n",
                    round + 1, static_cast<long long>(listed), peers.size(), in.toLastMs,
                    in.longestStallMs, static_cast<long long>(listed - (ctx.Users.count() - 1)),
                    out.toLastMs, out.longestStallMs, static_cast<long long>(queue.peakRecords()),
                    static_cast<unsigned long long>(queue.dropped()));
        inMs.push_back(in.toLastMs);
        inStall.push_back(in.longestStallMs);
        outMs.push_back(out.toLastMs);
        outStall.push_back(out.longestStallMs);
        ctx.startForm->Form_Unload();
        for (int fd : peers)
            close(fd);
    }
    std::printf("%5d peers (median of %d): log-in burst %.1f ms to the last user, longest stall "
                "%.1f ms; log-out burst %.1f ms, longest stall %.1f ms\n",
                n, rounds, median(inMs), median(inStall), median(outMs), median(outStall));
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::vector<int> sizes =
        argc > 1 ? std::vector<int>{std::atoi(argv[1])} : std::vector<int>{1000, 5000, 10000};
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    for (int n : sizes) {
        if (!runSize(n, rounds))
            return 1;
    }
    return 0;
}
