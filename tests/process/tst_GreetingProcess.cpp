#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <vector>

// Greeting pop-ups of a real copy are processes of their own: a burst of
// log-ins from many new addresses starts only a few of them.
class tst_GreetingProcess : public QObject
{
    Q_OBJECT
private slots:
    void logInBurstStartsFewPopUps();
};

namespace {

// The pop-up processes started for the copy whose home is home, by pid.
QSet<qint64> popUpsOf(const QString &home)
{
    const QByteArray program = QByteArray(VELMORA_BINARY_DIR "/bin/shimra");
    const QByteArray marker = "\0HOME=" + home.toLocal8Bit() + '\0';
    QSet<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!cmdline.open(QIODevice::ReadOnly) || !cmdline.readAll().startsWith(program + '\0'))
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && ('\0' + environ.readAll()).contains(marker))
            found.insert(pid);
    }
    return found;
}

} // namespace

void tst_GreetingProcess::logInBurstStartsFewPopUps()
{
    RecordSink watcher(TestNetwork::hostAddress(34));
    QVERIFY(watcher.isBound());
    VelmoraProcess copy(TestNetwork::address(33), TestNetwork::address(34));
    QVERIFY(copy.start({QStringLiteral("/m")}));
    QVERIFY(watcher.waitForCommand(QStringLiteral("LGN"), TestTime::program(10000)) >= 0);

    // Watch the pop-ups for as long as the test runs.
    QSet<qint64> seen;
    qsizetype mostAtOnce = 0;
    qsizetype alive = 0;
    QTimer sampler;
    sampler.setInterval(10);
    connect(&sampler, &QTimer::timeout, this, [&] {
        const QSet<qint64> now = popUpsOf(copy.home());
        seen.unite(now);
        alive = now.size();
        mostAtOnce = std::max(mostAtOnce, alive);
    });
    sampler.start();

    // 200 users log in at once, each from an address of his own.
    std::vector<std::unique_ptr<RecordSink>> peers;
    for (int n = 40; n < 240; ++n) {
        peers.push_back(std::make_unique<RecordSink>(TestNetwork::hostAddress(n)));
        QVERIFY(peers.back()->isBound());
    }
    for (int i = 0; i < int(peers.size()); ++i) {
        MessageRecord r;
        r.f0 = QStringLiteral("LGN");
        r.f1 = QStringLiteral("PC%1").arg(i);
        r.f2 = TestNetwork::address(40 + i);
        r.f3 = QStringLiteral("USER%1").arg(i);
        r.f4 = QStringLiteral("User %1").arg(i);
        r.f5 = QStringLiteral("SALES");
        peers[i]->sendRecord(r, TestNetwork::hostAddress(33));
    }
    // The copy keeps answering while the pop-ups come and go.
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = TestNetwork::address(34);
    watcher.received.clear();
    watcher.sendRecord(ping, TestNetwork::hostAddress(33));
    QVERIFY(watcher.waitForCommand(QStringLiteral("POG"), TestTime::program(5000)) >= 0);

    // Each pop-up ends by itself after a few seconds.
    QVERIFY(
        QTest::qWaitFor([&] { return !seen.isEmpty() && alive == 0; }, TestTime::program(20000)));
    // One on screen, and no other within the same ten seconds.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(mostAtOnce, 1);

    copy.terminate();
    QVERIFY(copy.waitForFinished(TestTime::program(10000)));
}

VELMORA_TEST(tst_GreetingProcess)
#include "tst_GreetingProcess.moc"
