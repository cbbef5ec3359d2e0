// A crowd comes and goes: the real velmora program (its windows, tree and
// offline list included, pop-ups on as by default) meets N users, one log-in
// from each address, and then all of them log out. Figures: the copy's
// resident memory when fresh, with everyone on line, and after a quiet span
// once the last has left, beside the goal of coming back to within 10 MiB of
// the fresh copy. The window is known to be done with a burst when it
// answers IDN to a log-in that carries the copy's own display name.
// Usage: bench_user_memory [users=10000] [quiet seconds=60] [rounds=3]
#include "bench/BenchCopy.h"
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
#include <vector>

namespace {

const char *kCopyAddress = "127.0.0.2";
const char *kProbeAddress = "127.0.0.3";
const char *kCopyName = "Bench Copy";
constexpr double kGoalMiB = 10;
// Log-ins a second: well within what the copy answers, so what is measured
// is a crowd that was met, not one that was dropped.
constexpr int kRate = 20000;

QByteArray recordOf(const char *command, const QString &address, const QString &name)
{
    MessageRecord r;
    r.f0 = QString::fromLatin1(command);
    const QString user = name.toUpper().remove(QLatin1Char(' '));
    r.f1 = QStringLiteral("PC-") + user;
    r.f2 = address;
    r.f3 = user;
    r.f4 = name;
    if (r.f0 == QLatin1String("LGN")) {
        r.f5 = QStringLiteral("DEPT%1").arg(qHash(user) % 40);
        r.f7 = QStringLiteral("Male");
    }
    return Cp1252::fromUnicode(BuildMessage(r));
}

// Sends each of the crowd's records from its own address, paced.
void sendFromCrowd(int n, const char *command)
{
    const sockaddr_in to = endpoint(QString::fromLatin1(kCopyAddress));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < n; ++i) {
        while (clock.nsecsElapsed() < qint64(i) * 1000000000 / kRate)
            QThread::usleep(100);
        const QString address = crowdAddress(62, i);
        const int fd = openPeer(address);
        if (fd < 0)
            continue;
        sendTo(fd, recordOf(command, address, QStringLiteral("User %1").arg(i)), to);
        close(fd);
    }
}

// The probe logs in under the copy's own name until the window answers IDN,
// which it does once it has handled everything before; then logs out again.
bool windowCaughtUp(int probe)
{
    const QString address = QString::fromLatin1(kProbeAddress);
    const sockaddr_in to = endpoint(QString::fromLatin1(kCopyAddress));
    QElapsedTimer clock;
    clock.start();
    bool answered = false;
    while (!answered && clock.elapsed() < 120000) {
        sendTo(probe, recordOf("LGN", address, QString::fromLatin1(kCopyName)), to);
        QElapsedTimer waited;
        waited.start();
        answered = awaitCommand(probe, "IDN", 1000, waited) >= 0;
    }
    sendTo(probe, recordOf("QUT", address, QString::fromLatin1(kCopyName)), to);
    return answered;
}

struct Round
{
    double fresh = -1, met = -1, left = -1;
};

bool runRound(int n, int quietSeconds, Round &out)
{
    VelmoraProcess copy(QString::fromLatin1(kCopyAddress), QString::fromLatin1(kCopyAddress));
    QDir().mkpath(QFileInfo(copy.settingsFile()).path());
    QFile ini(copy.settingsFile());
    const QByteArray options = QByteArray("[Options]\nDisplayName=") + kCopyName + "\n";
    if (!ini.open(QIODevice::WriteOnly) || ini.write(options) < 0)
        return false;
    ini.close();
    const int probe = openPeer(QString::fromLatin1(kProbeAddress));
    if (probe < 0 || !copy.start({QStringLiteral("/m")})) {
        std::printf("cannot start the program on %s\n", kCopyAddress);
        return false;
    }
    const auto done = [&](bool ok) {
        close(probe);
        copy.terminate();
        copy.waitForFinished(20000);
        return ok;
    };
    if (!windowCaughtUp(probe))
        return done(false);
    // The fresh copy, settled as long as the crowd will be quiet.
    QThread::sleep(ulong(quietSeconds));
    out.fresh = residentMiBOf(copy.processId());
    sendFromCrowd(n, "LGN");
    if (!windowCaughtUp(probe))
        return done(false);
    out.met = residentMiBOf(copy.processId());
    sendFromCrowd(n, "QUT");
    if (!windowCaughtUp(probe))
        return done(false);
    QThread::sleep(ulong(quietSeconds));
    out.left = residentMiBOf(copy.processId());
    return done(true);
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int quiet = argc > 2 ? std::atoi(argv[2]) : 60;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 3;
    std::vector<double> fresh, met, left, grown;
    for (int round = 0; round < rounds; ++round) {
        Round r;
        if (!runRound(n, quiet, r)) {
            std::printf("the program did not answer\n");
            return 1;
        }
        std::printf("  round %d: fresh %.1f MiB, %d users on line %.1f MiB, %d s after they "
                    "left %.1f MiB\n",
                    round + 1, r.fresh, n, r.met, quiet, r.left);
        std::fflush(stdout);
        fresh.push_back(r.fresh);
        met.push_back(r.met);
        left.push_back(r.left);
        grown.push_back(r.left - r.fresh);
    }
    const double kept = median(grown);
    std::printf("%d users met and gone (median of %d rounds): fresh copy %.1f MiB, with them "
                "%.1f MiB, %d s after they left %.1f MiB, %.1f MiB above the fresh copy [goal "
                "< %.0f MiB above: %s]\n",
                n, rounds, median(fresh), median(met), quiet, median(left), kept, kGoalMiB,
                kept < kGoalMiB ? "met" : "NOT met");
    return 0;
}
