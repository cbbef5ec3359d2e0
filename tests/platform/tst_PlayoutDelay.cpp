#include "platform/PlayoutDelay.h"

#include "support/TestRegistry.h"

#include <QtTest>

// The voice player's delay follows how the chunks of 200 ms actually arrive.
class tst_PlayoutDelay : public QObject
{
    Q_OBJECT
private slots:
    void delayFollowsTheBurstsSeen_data();
    void delayFollowsTheBurstsSeen();
    void aSinglePauseFades();
    void onlySoundWellBeyondTheTargetIsGivenUp();
    void delayGatheredOnTheWayIsGivenUpOnceSpare();
};

void tst_PlayoutDelay::delayFollowsTheBurstsSeen_data()
{
    QTest::addColumn<int>("perBurst");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");
    // Steady chunks need no more than the output holds anyway.
    QTest::newRow("steady") << 1 << PlayoutDelay::kFloorMs << PlayoutDelay::kFloorMs;
    // A microphone that hands out 0.6 s or 1 s at once: the player keeps about
    // that much, so the next block comes before the last one has played.
    QTest::newRow("blocks of 0.6 s") << 3 << 550 << 600;
    QTest::newRow("blocks of 1 s") << 5 << 900 << 1000;
}

void tst_PlayoutDelay::delayFollowsTheBurstsSeen()
{
    QFETCH(int, perBurst);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    PlayoutDelay delay(200);
    // 30 s of talk, each burst arriving when its last chunk is recorded.
    for (qint64 burst = 0; burst < 150 / perBurst; ++burst) {
        for (int c = 0; c < perBurst; ++c)
            delay.arrived(burst * perBurst * 200 + c);
    }
    QVERIFY2(delay.targetMs() >= lowest && delay.targetMs() <= highest,
             qPrintable(QString::number(delay.targetMs())));
}

void tst_PlayoutDelay::aSinglePauseFades()
{
    PlayoutDelay delay(200);
    qint64 now = 0;
    for (int c = 0; c < 20; ++c, now += 200)
        delay.arrived(now);
    // The network holds 1.2 s back, then delivers it at once.
    now += 1200;
    for (int c = 0; c < 7; ++c)
        delay.arrived(now);
    const int after = delay.targetMs();
    QVERIFY2(after >= 1200, qPrintable(QString::number(after)));
    // Steady again: within half a minute the delay is back near the floor.
    for (int c = 0; c < 150; ++c) {
        now += 200;
        delay.arrived(now);
    }
    QVERIFY2(delay.targetMs() < PlayoutDelay::kFloorMs + 100,
             qPrintable(QString::number(delay.targetMs())));
}

void tst_PlayoutDelay::onlySoundWellBeyondTheTargetIsGivenUp()
{
    PlayoutDelay delay(200);
    for (qint64 now = 0; now < 4000; now += 200)
        delay.arrived(now);
    const int target = delay.targetMs();
    QCOMPARE(delay.trimMs(target), 0);
    QCOMPARE(delay.trimMs(target + PlayoutDelay::kSlackMs), 0);
    QCOMPARE(delay.trimMs(target + PlayoutDelay::kSlackMs + 1), PlayoutDelay::kTrimMs);
}

void tst_PlayoutDelay::delayGatheredOnTheWayIsGivenUpOnceSpare()
{
    // Steady chunks, but the output ran dry once and waited to fill: 600 ms
    // are in hand whenever a chunk comes, within the target's slack.
    PlayoutDelay delay(200);
    qint64 now = 0;
    int inHand = 600;
    int leftOut = 0;
    const auto chunk = [&] {
        delay.arrived(now, inHand);
        now += 200;
        const int trim = delay.trimMs(inHand);
        leftOut += trim;
        inHand -= trim;
    };
    for (int c = 0; c < 5; ++c)
        chunk();
    // Not yet seen for long enough to be spare.
    QCOMPARE(leftOut, 0);
    for (int c = 0; c < 200; ++c)
        chunk();
    // Given up a little at a time down to what is kept, and no further.
    QVERIFY2(inHand <= PlayoutDelay::kKeepMs + 2 * PlayoutDelay::kTrimMs,
             qPrintable(QString::number(inHand)));
    QVERIFY2(inHand >= PlayoutDelay::kKeepMs, qPrintable(QString::number(inHand)));

    // One chunk that came with little in hand keeps the rest for a while.
    PlayoutDelay tight(200);
    for (int c = 0; c < 20; ++c, now += 200) {
        tight.arrived(now, c == 10 ? 100 : 600);
        QCOMPARE(tight.trimMs(600), 0);
    }
}

VELMORA_TEST(tst_PlayoutDelay)
#include "tst_PlayoutDelay.moc"
