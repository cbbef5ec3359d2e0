#include "core/NetworkLull.h"

#include "support/ScaleCost.h"
#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QtTest>

// Work held for a quiet network: at once when nothing arrives, after the
// arrivals stop in a storm and the window's thread has taken them up, and
// never past the longest hold.
class tst_NetworkLull : public QObject
{
    Q_OBJECT
private slots:
    void quietNetworkRunsTheWorkAtTheFirstLook();
    void stormHoldsTheWorkUntilItEnds();
    void workWaitsUntilTheWindowHasTakenUpTheStorm();
    void endlessStormHoldsNoLongerThanTheBound();
    void workAskedForInAStormRunsOnceAtItsEnd_data();
    void workAskedForInAStormRunsOnceAtItsEnd();
};

void tst_NetworkLull::quietNetworkRunsTheWorkAtTheFirstLook()
{
    int looks = 0;
    NetworkLull lull([&]() -> quint64 {
        ++looks;
        return 7;
    });
    int ran = 0;
    lull.whenQuiet([&] { ++ran; });
    lull.whenQuiet([&] { ran += 10; });
    QVERIFY(lull.holding());
    QCOMPARE(ran, 0);
    QTRY_COMPARE(ran, 11);
    // One look when asked, one when it ran.
    QCOMPARE(looks, 2);
    QVERIFY(!lull.holding());
}

void tst_NetworkLull::stormHoldsTheWorkUntilItEnds()
{
    // Something new arrives between each of the first looks, then nothing.
    const int stormLooks = 4;
    int looks = 0;
    NetworkLull lull([&]() -> quint64 {
        ++looks;
        return quint64(std::min(looks, stormLooks));
    });
    int looksWhenRun = -1;
    lull.whenQuiet([&] { looksWhenRun = looks; });
    QTRY_VERIFY(!lull.holding());
    QCOMPARE(looksWhenRun, stormLooks + 1);

    // Work asked for later waits for a quiet moment of its own.
    bool again = false;
    lull.whenQuiet([&] { again = true; });
    QVERIFY(lull.holding());
    QTRY_VERIFY(again);
}

// The storm is over on the wire but the window's thread still works through
// what came: a pop-up started now would take the machine from that work.
void tst_NetworkLull::workWaitsUntilTheWindowHasTakenUpTheStorm()
{
    qsizetype waiting = 3;
    NetworkLull lull([] { return quint64(5); }, [&] { return waiting > 0 ? waiting-- : 0; });
    bool ran = false;
    lull.whenQuiet([&] { ran = true; });
    QTRY_VERIFY(ran);
    QCOMPARE(waiting, 0);

    // A window's thread that never catches up holds it no longer than the bound.
    NetworkLull behind([] { return quint64(5); }, [] { return qsizetype(1); });
    QElapsedTimer held;
    held.start();
    qint64 ranAfter = -1;
    behind.whenQuiet([&] { ranAfter = held.elapsed(); });
    QTRY_VERIFY_WITH_TIMEOUT(ranAfter >= 0, 5000);
    QVERIFY(ranAfter >= NetworkLull::kLongestHoldMilliseconds);
}

void tst_NetworkLull::endlessStormHoldsNoLongerThanTheBound()
{
    quint64 arrivals = 0;
    NetworkLull lull([&] { return ++arrivals; });
    QElapsedTimer held;
    held.start();
    qint64 ranAfter = -1;
    lull.whenQuiet([&] { ranAfter = held.elapsed(); });
    QTRY_VERIFY_WITH_TIMEOUT(ranAfter >= 0, 5000);
    QVERIFY(ranAfter >= NetworkLull::kLongestHoldMilliseconds);
}

void tst_NetworkLull::workAskedForInAStormRunsOnceAtItsEnd_data()
{
    ScaleCost::addSizeRows("asked");
}

// However many pop-ups a storm asks for, each runs once when it ends, and
// the network is looked at as often as for one: holding more costs nothing
// but its place in the list.
void tst_NetworkLull::workAskedForInAStormRunsOnceAtItsEnd()
{
    QFETCH(int, asked);
    const int stormLooks = 4;
    int looks = 0;
    NetworkLull lull([&]() -> quint64 {
        ++looks;
        return quint64(std::min(looks, stormLooks));
    });
    std::vector<int> runs(asked, 0);
    int looksWhenRun = -1;
    for (int i = 0; i < asked; ++i)
        lull.whenQuiet([&, i] {
            ++runs[i];
            looksWhenRun = looks;
        });
    QCOMPARE(looks, 1);
    QTRY_VERIFY(!lull.holding());
    QCOMPARE(looksWhenRun, stormLooks + 1);
    QCOMPARE(looks, stormLooks + 1);
    QVERIFY(std::all_of(runs.cbegin(), runs.cend(), [](int n) { return n == 1; }));
}

VELMORA_TEST(tst_NetworkLull)
#include "tst_NetworkLull.moc"
