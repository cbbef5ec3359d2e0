#include "transfer/ReceiveQuota.h"

#include "support/FakeClock.h"
#include "support/ScaleCost.h"
#include "support/TestRegistry.h"

#include <QtTest>

// The shares senders may have a copy store unasked, however many senders
// stored something within the hour.
class tst_ReceiveQuota : public QObject
{
    Q_OBJECT
private slots:
    void aCheckCostsTheSameAtAnyNumberOfSenders_data();
    void aCheckCostsTheSameAtAnyNumberOfSenders();
};

void tst_ReceiveQuota::aCheckCostsTheSameAtAnyNumberOfSenders_data()
{
    ScaleCost::addSizeRows("senders");
}

void tst_ReceiveQuota::aCheckCostsTheSameAtAnyNumberOfSenders()
{
    QFETCH(int, senders);
    ReceiveQuota::Limits limits;
    limits.filesPerHour = 3;
    limits.filesPerHourAll = 1000000;
    // The senders, and a newcomer after them.
    QStringList names;
    for (int i = 0; i <= std::max(senders, 100); ++i)
        names << QStringLiteral("10.%1.%2.%3").arg(i >> 16).arg((i >> 8) & 255).arg(i & 255);
    // Each sender stores a card, all of them within the same hour.
    const auto fill = [&](ReceiveQuota &quota, FakeClock &clock, int count) {
        for (int i = 0; i < count; ++i) {
            ReceiveQuota::Usage connection;
            if (quota.take(names.at(i), connection, 1, 100) != ReceiveQuota::Bound::None)
                return false;
            clock.advanceMSecs(300);
        }
        return true;
    };
    // What a check costs with this many senders in the hour, beside 100.
    const auto costWith = [&](int count) {
        FakeClock clock;
        ReceiveQuota quota(clock, limits);
        if (!fill(quota, clock, count))
            return -1.0;
        return ScaleCost::nsPerEvent(
            2000, [&](int i) { (void)quota.check(names.at(i % count), {}, 1, 100); });
    };
    const double atSize = costWith(senders);
    const double at100 = costWith(100);
    QVERIFY(atSize >= 0 && at100 >= 0);
    QVERIFY2(ScaleCost::flat(atSize, at100), ScaleCost::told(atSize, at100, senders).constData());

    // The bounds hold at every size: a sender's share of the hour is his
    // alone, and a newcomer still has his whole share.
    FakeClock clock;
    ReceiveQuota quota(clock, limits);
    QVERIFY(fill(quota, clock, senders));
    QCOMPARE(quota.senders(), qsizetype(senders));
    ReceiveQuota::Usage connection;
    QCOMPARE(quota.take(names.first(), connection, 2, 100), ReceiveQuota::Bound::None);
    QCOMPARE(quota.check(names.first(), {}, 1, 100), ReceiveQuota::Bound::Sender);
    QCOMPARE(quota.check(names.at(senders), {}, 3, 100), ReceiveQuota::Bound::None);
    QCOMPARE(quota.check(names.at(senders), {}, 4, 100), ReceiveQuota::Bound::Sender);
    // A step of the time of day keeps the shares.
    clock.set(clock.now().addSecs(-2 * 60 * 60));
    QCOMPARE(quota.check(names.first(), {}, 1, 100), ReceiveQuota::Bound::Sender);

    // An hour after the last of them, every sender is forgotten at the next
    // check, and his share is whole again.
    clock.advanceSeconds(60 * 60);
    QCOMPARE(quota.check(names.first(), {}, 3, 100), ReceiveQuota::Bound::None);
    QCOMPARE(quota.senders(), qsizetype(1));
}

VELMORA_TEST(tst_ReceiveQuota)
#include "tst_ReceiveQuota.moc"
