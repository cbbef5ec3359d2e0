// A thousand peers answer one log-in at the same moment: how many end up in
// the user list, how long it takes, and how long the event loop was blocked.
// Usage: bench_presence_burst [peers] [rounds]
#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <arpa/inet.h>
#include <cstdio>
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

QByteArray answerOf(int i)
{
    MessageRecord r;
    r.f0 = QStringLiteral("USR");
    r.f1 = QStringLiteral("PC%1").arg(i);
    r.f2 = peerAddress(i);
    r.f3 = QStringLiteral("USER%1").arg(i);
    r.f4 = QStringLiteral("User %1").arg(i);
    r.f5 = QStringLiteral("DEPT%1").arg(i % 40);
    r.f7 = QStringLiteral("Male");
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

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    rlimit files{};
    getrlimit(RLIMIT_NOFILE, &files);
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);

    for (int round = 0; round < rounds; ++round) {
        QTemporaryDir root;
        NetworkEndpoints ep;
        ep.bindAddress = QHostAddress(QString::fromLatin1(kOwnAddress));
        ep.broadcastTargets = {ep.bindAddress};
        AppContext ctx(AppPaths::underRoot(root.path()),
                       Identity{QStringLiteral("bench"), QStringLiteral("BENCH")}, ep);
        if (!ModCommon::Main(ctx)) {
            std::printf("cannot start a copy on %s\n", kOwnAddress);
            return 1;
        }
        std::vector<int> peers = openPeers(n);
        std::vector<QByteArray> answers;
        for (int i = 0; i < int(peers.size()); ++i)
            answers.push_back(answerOf(i));

        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(7000);
        inet_pton(AF_INET, kOwnAddress, &to.sin_addr);

        QElapsedTimer clock;
        qint64 firstSent = -1;
        qint64 lastListed = -1;
        qint64 longestStall = 0;
        qint64 lastTick = 0;
        QEventLoop loop;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestStall = std::max(longestStall, now - lastTick);
            lastTick = now;
            if (ctx.Users.count() == int(peers.size()) + 1 && lastListed < 0) {
                lastListed = now;
                loop.quit();
            }
        });

        // The answers leave from a thread of their own, as they would from other machines.
        QThread *sender = QThread::create([&] {
            for (size_t i = 0; i < peers.size(); ++i)
                sendto(peers[i], answers[i].constData(), answers[i].size(), 0,
                       reinterpret_cast<sockaddr *>(&to), sizeof to);
        });
        clock.start();
        lastTick = 0;
        ticker.start();
        firstSent = clock.nsecsElapsed();
        sender->start();
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        loop.exec();
        sender->wait();
        delete sender;
        ticker.stop();

        std::printf("round %d: %lld of %zu listed; first answer to last user %.1f ms; "
                    "longest event-loop stall %.1f ms\n",
                    round + 1, static_cast<long long>(ctx.Users.count() - 1), peers.size(),
                    lastListed < 0 ? -1.0 : (lastListed - firstSent) / 1e6, longestStall / 1e6);
        ctx.startForm->Form_Unload();
        for (int fd : peers)
            close(fd);
    }
    return 0;
}
