#include "transfer/SendTurns.h"

#include "support/TestRegistry.h"

#include <QTimer>
#include <QtTest>

// The turns sends to one peer take: as many at once as he serves, the rest
// in the order they were asked for.
class tst_SendTurns : public QObject
{
    Q_OBJECT
private slots:
    void sendsBeginInTheOrderAskedAndNeverMoreAtOnce_data();
    void sendsBeginInTheOrderAskedAndNeverMoreAtOnce();
    void sendThatGivesUpWaitingLeavesTheLine();
};

void tst_SendTurns::sendsBeginInTheOrderAskedAndNeverMoreAtOnce_data()
{
    QTest::addColumn<QStringList>("hosts");
    QTest::addColumn<int>("count");
    const QStringList one{QStringLiteral("10.0.0.3")};
    QTest::newRow("one send") << one << 1;
    QTest::newRow("100 sends") << one << 100;
    QTest::newRow("10,000 sends") << one << 10000;
    // One peer however his address or name is written.
    QTest::newRow("one peer, written two ways")
        << QStringList{QStringLiteral("10.0.0.3"), QStringLiteral(" 10.0.0.3 ")} << 40;
    QTest::newRow("one peer by name, any case")
        << QStringList{QStringLiteral("pc3"), QStringLiteral("PC3")} << 40;
    // Another peer's sends neither wait for these nor hold them up.
    QTest::newRow("two peers") << QStringList{QStringLiteral("10.0.0.3"),
                                              QStringLiteral("10.0.0.4")}
                               << 40;
}

void tst_SendTurns::sendsBeginInTheOrderAskedAndNeverMoreAtOnce()
{
    QFETCH(QStringList, hosts);
    QFETCH(int, count);
    SendTurns turns;
    QList<SendTurns::Ticket> tickets(count);
    QList<int> started;
    // Sends that run to each machine, counted by the test itself.
    QHash<QString, int> now;
    QHash<QString, int> mostAtOnce;
    const auto machine = [](const QString &host) {
        return host.trimmed().toLower();
    };
    for (int i = 0; i < count; ++i) {
        const QString host = hosts.at(i % hosts.size());
        tickets[i] = turns.ask(host, [&, i, host] {
            started << i;
            const int running = ++now[machine(host)];
            mostAtOnce[machine(host)] = std::max(mostAtOnce.value(machine(host)), running);
            // Each send is over a moment after it began, and gives its turn on.
            QTimer::singleShot(0, &turns, [&, i, host] {
                --now[machine(host)];
                turns.release(tickets.at(i));
            });
        });
    }
    QTRY_COMPARE_WITH_TIMEOUT(started.size(), count, 60000);
    // Sends to one machine begin in the order they were asked for.
    for (const QString &host : hosts) {
        QList<int> toHost;
        for (int i : std::as_const(started)) {
            if (machine(hosts.at(i % hosts.size())) == machine(host))
                toHost << i;
        }
        QVERIFY(std::is_sorted(toHost.cbegin(), toHost.cend()));
    }
    // As many at once as the peer serves, and no more.
    for (auto it = mostAtOnce.cbegin(); it != mostAtOnce.cend(); ++it)
        QCOMPARE(it.value(), std::min(SendTurns::PerPeer(), count / int(mostAtOnce.size())));
    for (const QString &host : hosts)
        QTRY_COMPARE(turns.running(host) + turns.waiting(host), 0);
}

void tst_SendTurns::sendThatGivesUpWaitingLeavesTheLine()
{
    SendTurns turns;
    const QString host = QStringLiteral("10.0.0.3");
    QList<int> started;
    QList<SendTurns::Ticket> tickets;
    for (int i = 0; i < SendTurns::PerPeer() + 2; ++i)
        tickets << turns.ask(host, [&started, i] { started << i; });
    QCOMPARE(started.size(), SendTurns::PerPeer());
    QCOMPARE(turns.waiting(host), 2);
    // The first that waits is cancelled: the one behind it takes the next turn.
    turns.release(tickets.at(SendTurns::PerPeer()));
    QCOMPARE(turns.waiting(host), 1);
    turns.release(tickets.at(0));
    QTRY_COMPARE(started.size(), SendTurns::PerPeer() + 1);
    QCOMPARE(started.last(), SendTurns::PerPeer() + 1);
    QCOMPARE(turns.running(host), SendTurns::PerPeer());
    QCOMPARE(turns.waiting(host), 0);
}

VELMORA_TEST(tst_SendTurns)
#include "tst_SendTurns.moc"
