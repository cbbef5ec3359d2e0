// One known peer floods the real velmora program with chat messages of 8 KB,
// each a whole message in one record, sent as fast as the kernel takes them;
// another address then pings it. Figures: how long after the flood the first
// ping is answered, and how long a ping takes once the program has caught up
// (three seconds later), with the program's resident memory.
// Usage: bench_flood_recovery [messages] [rounds]; 20000 messages, 3 rounds.
#include "bench/BenchCopy.h"
#include "bench/BenchPeerSocket.h"
#include "core/MessageRecord.h"
#include "core/UdpTransport.h"
#include "platform/Cp1252.h"
#include "support/VelmoraProcess.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

// The program listens on the first address. Pings come from the second, and the flood comes from
// the third.
const char *kFloodCopy = "127.0.0.2";
const char *kFloodProbe = "127.0.0.3";
const char *kFloodPeer = "127.0.0.5";
constexpr double kGoalRecoveryMs = 5000;
constexpr double kGoalCaughtUpMs = 1000;
// The caught-up pings start this long after the first ping is answered after the flood.
constexpr int kCaughtUpAfterMs = 3000;

// A log-in (LGN) carries the peer's machine, name, group and gender. Every other command carries
// the text in f1, with "end" in f6 to mark a whole message in one record. Either way, the record
// is encoded as CP1252 bytes.
QByteArray peerRecord(const QString &command, const QString &text = {})
{
    MessageRecord r;
    r.f0 = command;
    r.f2 = QString::fromLatin1(kFloodPeer);
    if (command == QLatin1String("LGN")) {
        r.f1 = QStringLiteral("PC5");
        r.f3 = QStringLiteral("PEER");
        r.f4 = QStringLiteral("Peer");
        r.f5 = QStringLiteral("SALES");
        r.f7 = QStringLiteral("Male");
    } else {
        r.f1 = text;
        r.f3 = QStringLiteral("PC5");
        r.f4 = QStringLiteral("Peer");
        r.f5 = QStringLiteral("0");
        r.f6 = QStringLiteral("end");
        r.f7 = QStringLiteral("PEER");
        r.f8 = QStringLiteral("SALES");
    }
    return Cp1252::fromUnicode(BuildMessage(r));
}

// Pings from the probe, again every half second, until POG; the time, or -1.
double floodPing(int probe, int timeoutMs)
{
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = QString::fromLatin1(kFloodProbe);
    const QByteArray datagram = Cp1252::fromUnicode(BuildMessage(ping));
    // Answers to earlier pings are not this one's.
    char stale[65536];
    // Empties the probe's queue. The loop ends only once recv fails, as it does when nothing waits
    // on a non-blocking socket.
    while (recv(probe, stale, sizeof stale, 0) >= 0) {
    }
    QElapsedTimer clock;
    clock.start();
    // The time is counted from the first send, so a ping answered after its third send, about 1.2
    // s in, returns about 1200 ms rather than the last wait alone.
    while (clock.elapsed() < timeoutMs) {
        sendTo(probe, datagram, endpoint(QString::fromLatin1(kFloodCopy)));
        QElapsedTimer slice;
        slice.start();
        // Only the sign of the answer is used: a negative value means no POG came within this half
        // second, and the ping is sent again.
        const double answered = awaitCommand(probe, "POG", 500, slice);
        if (answered >= 0)
            return clock.nsecsElapsed() / 1e6;
    }
    return -1;
}

struct FloodRound
{
    double sendMs = -1;
    double recoveryMs = -1;
    double caughtUpMs = -1;
    double residentMiB = -1;
};

// Writes a settings file with GenOptUser=0 before the program starts, so the program reads it at
// start. The program must answer a ping within 20 s before the peer logs in.
bool floodRound(int messages, FloodRound &out)
{
    VelmoraProcess copy(QString::fromLatin1(kFloodCopy), QString::fromLatin1(kFloodCopy));
    QDir().mkpath(QFileInfo(copy.settingsFile()).path());
    QFile ini(copy.settingsFile());
    if (!ini.open(QIODevice::WriteOnly) || ini.write("[Options]\nGenOptUser=0\n") < 0)
        return false;
    ini.close();
    const int probe = openPeer(QString::fromLatin1(kFloodProbe));
    const int peer = openPeer(QString::fromLatin1(kFloodPeer));
    if (probe < 0 || peer < 0 || !copy.start({QStringLiteral("/m")})) {
        std::printf("cannot start the program on %s\n", kFloodCopy);
        return false;
    }
    if (floodPing(probe, 20000) < 0) {
        std::printf("the program did not answer a ping\n");
        return false;
    }
    // The peer logs in and is known before the flood.
    QElapsedTimer clock;
    clock.start();
    // The flood only counts as coming from a known peer once the program answers the log-in with
    // USR within 5 s.
    sendTo(peer, peerRecord(QStringLiteral("LGN")), endpoint(QString::fromLatin1(kFloodCopy)));
    if (awaitCommand(peer, "USR", 5000, clock) < 0) {
        std::printf("the program did not answer the peer's log-in\n");
        return false;
    }

    // 8000 / 15 is 533 copies of a 15-character phrase, which gives 7995 characters. With the RTF
    // prefix and the message number, each message comes to about 8 KB.
    const QString words = QStringLiteral(" flood of words").repeated(8000 / 15);
    std::vector<QByteArray> flood;
    flood.reserve(size_t(messages));
    for (int i = 0; i < messages; ++i)
        flood.push_back(
            peerRecord(QStringLiteral("CHT"), QStringLiteral("{\\rtf1\\f0\\fs20 %1").arg(i) +
                                                  words + QStringLiteral("\\par}")));
    const sockaddr_in to = endpoint(QString::fromLatin1(kFloodCopy));
    clock.restart();
    // On EAGAIN, waits up to 10 ms for room and sends the same datagram again. On any other error,
    // the loop moves on to the next datagram.
    for (const QByteArray &datagram : flood) {
        while (sendto(peer, datagram.constData(), size_t(datagram.size()), 0,
                      reinterpret_cast<const sockaddr *>(&to), sizeof to) < 0 &&
               errno == EAGAIN) {
            pollfd p{peer, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
    out.sendMs = clock.nsecsElapsed() / 1e6;
    // Measured from the moment the last datagram was handed to the kernel, with up to 120 s
    // allowed.
    out.recoveryMs = floodPing(probe, 120000);
    QThread::msleep(kCaughtUpAfterMs);
    // The slowest of five pings is kept as the caught-up figure.
    for (int i = 0; i < 5; ++i)
        out.caughtUpMs = std::max(out.caughtUpMs, floodPing(probe, 20000));
    out.residentMiB = residentMiBOf(copy.processId());
    close(probe);
    close(peer);
    copy.terminate();
    copy.waitForFinished(20000);
    return true;
}

const char *floodVerdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int messages = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<double> recovery, caughtUp;
    for (int round = 0; round < rounds; ++round) {
        FloodRound r;
        if (!floodRound(messages, r))
            return 1;
        std::printf("  round %d: %d messages of 8 KB sent in %.0f ms; first ping answered "
                    "%.0f ms after the flood, %.0f ms once caught up; %.0f MiB resident\n",
                    round + 1, messages, r.sendMs, r.recoveryMs, r.caughtUpMs, r.residentMiB);
        std::fflush(stdout);
        recovery.push_back(r.recoveryMs);
        caughtUp.push_back(r.caughtUpMs);
    }
    const double worstRecovery = *std::max_element(recovery.begin(), recovery.end());
    const double worstCaughtUp = *std::max_element(caughtUp.begin(), caughtUp.end());
    // A verdict is met only when the worst figure is not negative, because -1 marks a ping that
    // was never answered.
    std::printf("flood of %d x 8 KB from one known peer (worst of %d): ping answered %.0f ms "
                "after the flood [goal < %.0f ms: %s], %.0f ms once caught up "
                "[goal < %.0f ms: %s]\n",
                messages, rounds, worstRecovery, kGoalRecoveryMs,
                floodVerdict(worstRecovery >= 0 && worstRecovery < kGoalRecoveryMs), worstCaughtUp,
                kGoalCaughtUpMs,
                floodVerdict(worstCaughtUp >= 0 && worstCaughtUp < kGoalCaughtUpMs));
    return 0;
}
