#include "core/DepartureTrim.h"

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
};

void tst_DepartureTrim::crowdIsTrimmedOnceAfterTheLastLeft_data()
{
    QTest::addColumn<int>("leaving");
    QTest::addColumn<bool>("trimmed");
    QTest::newRow("a few") << 3 << false;
    QTest::newRow("one short of a crowd") << DepartureTrim::kCrowd - 1 << false;
    QTest::newRow("a crowd") << DepartureTrim::kCrowd << true;
    QTest::newRow("an office") << 10000 << true;
}

void tst_DepartureTrim::crowdIsTrimmedOnceAfterTheLastLeft()
{
    QFETCH(int, leaving);
    QFETCH(bool, trimmed);
    constexpr int quietMs = 200;
    int shrunk = 0;
    int indexesShrunk = 0;
    DepartureTrim departures([&] { ++shrunk; }, quietMs);
    departures.alsoShrink([&] { ++indexesShrunk; });
    QElapsedTimer sinceLast;
    for (int i = 0; i < leaving; ++i) {
        departures.left();
        sinceLast.start();
    }
    // Nothing while the crowd may still be leaving; a trim only on its way.
    QCOMPARE(departures.trims(), 0);
    QCOMPARE(departures.pending(), trimmed);
    if (trimmed) {
        QTRY_COMPARE_WITH_TIMEOUT(departures.trims(), 1, 5000);
        QCOMPARE(shrunk, 1);
        QCOMPARE(indexesShrunk, 1);
        QVERIFY(sinceLast.elapsed() >= quietMs);
        QVERIFY(!departures.pending());
    }

    // The count starts again after a trim: the next crowd is trimmed too.
    for (int i = 0; i < DepartureTrim::kCrowd; ++i)
        departures.left();
    const int before = departures.trims();
    QTRY_COMPARE_WITH_TIMEOUT(departures.trims(), before + 1, 5000);
    QCOMPARE(shrunk, departures.trims());
    QCOMPARE(indexesShrunk, departures.trims());
}

VELMORA_TEST(tst_DepartureTrim)
#include "tst_DepartureTrim.moc"
