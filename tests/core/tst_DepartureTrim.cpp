#include "core/DepartureTrim.h"

#include "support/FakeClock.h"
#include "support/TestRegistry.h"

#include <QtTest>

// Memory goes back once after a crowd has left, after the quiet that
// follows the last of them; one or two users leaving cost no trim.
class tst_DepartureTrim : public QObject
{
    Q_OBJECT
private slots:
    void crowdIsTrimmedOnceAfterTheLastLeft_data();
    void crowdIsTrimmedOnceAfterTheLastLeft();
    void timerTrimsOnceTheQuietHasPassed();
    void repackedStateIsLetGoBeforeThePagesGoBack();
};

void tst_DepartureTrim::crowdIsTrimmedOnceAfterTheLastLeft_data()
{
    QTest::addColumn<int>("leaving");
    QTest::addColumn<int>("apartMs");
    QTest::addColumn<bool>("trimmed");
    QTest::newRow("one") << 1 << 0 << false;
    QTest::newRow("one short of a crowd") << DepartureTrim::kCrowd - 1 << 100 << false;
    QTest::newRow("a crowd at once") << DepartureTrim::kCrowd << 0 << true;
    QTest::newRow("a hundred, one every 100 ms") << 100 << 100 << true;
    QTest::newRow("an office at once") << 10000 << 0 << true;
    // The last leaves a minute after the first, long past the quiet counted
    // from the crowd's first fifty.
    QTest::newRow("an office over a minute") << 10000 << 6 << true;
}

void tst_DepartureTrim::crowdIsTrimmedOnceAfterTheLastLeft()
{
    QFETCH(int, leaving);
    QFETCH(int, apartMs);
    QFETCH(bool, trimmed);
    FakeClock clock;
    int shrunk = 0;
    int indexesShrunk = 0;
    int letGo = 0;
    int putBack = 0;
    DepartureTrim departures(clock, [&] { ++shrunk; });
    departures.alsoShrink([&] { ++indexesShrunk; });
    departures.alsoRepack([&] { ++letGo; }, [&] { ++putBack; });
    for (int i = 0; i < leaving; ++i) {
        if (i > 0)
            clock.advanceMSecs(apartMs);
        departures.left();
    }
    // Nothing while the crowd may still be leaving; a trim only on its way.
    QCOMPARE(departures.pending(), trimmed);
    clock.advanceMSecs(DepartureTrim::kQuietMilliseconds - 1);
    departures.checkQuiet();
    QCOMPARE(departures.trims(), 0);
    QCOMPARE(departures.pending(), trimmed);
    // The quiet has passed since the last of them: one trim, of everything.
    clock.advanceMSecs(1);
    departures.checkQuiet();
    departures.checkQuiet();
    QCOMPARE(departures.trims(), trimmed ? 1 : 0);
    QCOMPARE(shrunk, departures.trims());
    QCOMPARE(indexesShrunk, departures.trims());
    QCOMPARE(letGo, departures.trims());
    QCOMPARE(putBack, departures.trims());
    QVERIFY(!departures.pending() || !trimmed);

    // The count starts again after a trim: the next crowd is trimmed too,
    // and only a crowd.
    const int before = departures.trims();
    for (int i = 0; i < DepartureTrim::kCrowd - 1 - (trimmed ? 0 : leaving); ++i)
        departures.left();
    QVERIFY(!departures.pending());
    departures.left();
    QVERIFY(departures.pending());
    clock.advanceMSecs(DepartureTrim::kQuietMilliseconds);
    departures.checkQuiet();
    QCOMPARE(departures.trims(), before + 1);
}

void tst_DepartureTrim::timerTrimsOnceTheQuietHasPassed()
{
    // The timer is what runs the check in the program.
    FakeClock clock;
    constexpr int quietMs = 50;
    DepartureTrim departures(clock, {}, quietMs);
    for (int i = 0; i < DepartureTrim::kCrowd; ++i)
        departures.left();
    clock.advanceMSecs(quietMs);
    QTRY_COMPARE_WITH_TIMEOUT(departures.trims(), 1, 5000);
    QVERIFY(!departures.pending());
}

// What is repacked is taken out after the shrinks, the last given first, and
// put back in the order given: so a putBack may read what one given before it
// put back, and nothing is put back before everything was let go.
void tst_DepartureTrim::repackedStateIsLetGoBeforeThePagesGoBack()
{
    FakeClock clock;
    QStringList steps;
    DepartureTrim departures(clock, [&] { steps << "shrink"; });
    departures.alsoRepack([&] { steps << "let go list"; }, [&] { steps << "put back list"; });
    departures.alsoRepack([&] { steps << "let go index"; }, {});
    departures.alsoRepack([&] { steps << "let go tree"; }, [&] { steps << "put back tree"; });
    departures.alsoShrink([&] { steps << "shrink more"; });
    for (int i = 0; i < DepartureTrim::kCrowd; ++i)
        departures.left();
    QVERIFY(steps.isEmpty());
    clock.advanceMSecs(DepartureTrim::kQuietMilliseconds);
    departures.checkQuiet();
    QCOMPARE(steps, QStringList({"shrink", "shrink more", "let go tree", "let go index",
                                 "let go list", "put back list", "put back tree"}));

    // A crowd leaving a larger office is shrunk after, not repacked: what
    // stays is not remade for fewer than left.
    for (const int staying : {DepartureTrim::kCrowd + 1, DepartureTrim::kCrowd}) {
        steps.clear();
        departures.countStaying([staying] { return qsizetype(staying); });
        for (int i = 0; i < DepartureTrim::kCrowd; ++i)
            departures.left();
        clock.advanceMSecs(DepartureTrim::kQuietMilliseconds);
        departures.checkQuiet();
        QCOMPARE(steps.size(), staying > DepartureTrim::kCrowd ? 2 : 7);
        QCOMPARE(steps.first(), QStringLiteral("shrink"));
    }
}

VELMORA_TEST(tst_DepartureTrim)
#include "tst_DepartureTrim.moc"
