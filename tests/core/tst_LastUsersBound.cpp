#include "core/AppContext.h"
#include "core/LastUsersBound.h"

#include "support/ScaleCost.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

// The bound on remembered users: what it drops, and that a ranking kept from
// one new user to the next drops exactly what one made afresh drops; and the
// address each remembered user is known at.
class tst_LastUsersBound : public QObject
{
    Q_OBJECT
private slots:
    void keptRankingDropsWhatAFreshOneDrops();
    void boundHoldsAndANewcomerCostsTheSame_data();
    void boundHoldsAndANewcomerCostsTheSame();
    void namesMetOnceNeverPushOutUsersMetOnSeveralDays();
    void namesLongUnheardMakeWayForANewcomer_data();
    void namesLongUnheardMakeWayForANewcomer();
    void addressOnlyMovesWhenTheNewOneHeldLonger_data();
    void addressOnlyMovesWhenTheNewOneHeldLonger();
};

namespace {

std::unique_ptr<AppContext> boundCopy(const QString &root)
{
    NetworkEndpoints endpoints;
    endpoints.bindAddress = QHostAddress(QStringLiteral("127.0.0.1"));
    return std::make_unique<AppContext>(
        AppPaths::underRoot(root), Identity{QStringLiteral("me"), QStringLiteral("PC")}, endpoints);
}

} // namespace

void tst_LastUsersBound::keptRankingDropsWhatAFreshOneDrops()
{
    QTemporaryDir root;
    const auto counted = boundCopy(root.path());
    const auto tallied = boundCopy(root.path());
    LastUsersBound::Ranking tally;
    int serial = 0;
    auto addBoth = [&](bool saved) {
        const QString key = QStringLiteral("USER%1@PC").arg(serial++);
        counted->lvwLastUsers.add(key, LastUserEntry{QStringLiteral("MALE"), {}, {}, saved});
        tallied->lvwLastUsers.add(key, LastUserEntry{QStringLiteral("MALE"), {}, {}, saved});
    };
    auto trimBoth = [&] {
        QCOMPARE(LastUsersBound::Trim(*tallied, tally), LastUsersBound::Trim(*counted));
        QCOMPARE(tallied->lvwLastUsers.keys(), counted->lvwLastUsers.keys());
    };

    addBoth(true);
    for (int i = 0; i < LastUsersBound::kMaxAutomatic + 20; ++i) {
        addBoth(i % 97 == 5);
        trimBoth();
    }
    QCOMPARE(counted->lvwLastUsers.count(), LastUsersBound::kMaxAutomatic + 7);

    // Changes the tally did not see, each followed by new users: entries go,
    // one is seen again, a saved one comes.
    auto removeBoth = [&](const QString &key) {
        counted->lvwLastUsers.remove(key);
        tallied->lvwLastUsers.remove(key);
    };
    auto seenBoth = [&](const QString &key) {
        LastUsersBound::Seen(*counted, key, {}, QDate(2026, 12, 1));
        LastUsersBound::Seen(*tallied, key, {}, QDate(2026, 12, 1));
    };
    const QStringList keys = counted->lvwLastUsers.keys();
    const std::vector<std::function<void()>> changes = {
        [&] { removeBoth(keys.at(0)); },
        [&] { removeBoth(keys.at(3)); },
        [&] { seenBoth(keys.at(10)); },
        [&] { addBoth(true); },
        [&] {
            removeBoth(keys.at(20));
            addBoth(true);
        },
        // Gone and back under the same key, now behind everyone.
        [&] {
            removeBoth(keys.at(30));
            counted->lvwLastUsers.add(keys.at(30), LastUserEntry{QStringLiteral("MALE")});
            tallied->lvwLastUsers.add(keys.at(30), LastUserEntry{QStringLiteral("MALE")});
        },
    };
    for (const auto &change : changes) {
        change();
        for (int i = 0; i < 3; ++i) {
            addBoth(false);
            trimBoth();
        }
    }
}

void tst_LastUsersBound::boundHoldsAndANewcomerCostsTheSame_data()
{
    ScaleCost::addSizeRows("met");
}

// Users met one after the other, each trimmed for as a log-in does: the list
// keeps the bound, and a newcomer past it costs what he costs just past it.
void tst_LastUsersBound::boundHoldsAndANewcomerCostsTheSame()
{
    QFETCH(int, met);
    QTemporaryDir root;
    struct Met
    {
        std::unique_ptr<AppContext> ctx;
        LastUsersBound::Ranking ranking;
        int serial = 0;
        void meet()
        {
            ctx->lvwLastUsers.add(QStringLiteral("USER%1@PC").arg(serial++),
                                  LastUserEntry{QStringLiteral("MALE"), {}, {}, false});
            LastUsersBound::Trim(*ctx, ranking);
        }
    };
    const auto meetAll = [&](Met &m, int n) {
        m.ctx = boundCopy(root.path());
        m.ctx->lvwLastUsers.add(QStringLiteral("SAVED@PC"),
                                LastUserEntry{QStringLiteral("MALE"), {}, {}, true});
        for (int i = 0; i < n; ++i)
            m.meet();
    };
    Met atSize;
    meetAll(atSize, met);
    const int bound = LastUsersBound::kMaxAutomatic;
    QCOMPARE(atSize.ctx->lvwLastUsers.count(), std::min(met, bound) + 1);
    QVERIFY(atSize.ctx->lvwLastUsers.contains(QStringLiteral("SAVED@PC")));
    // Equals all round: the newest stay.
    QVERIFY(atSize.ctx->lvwLastUsers.contains(QStringLiteral("USER%1@PC").arg(met - 1)));

    Met pastBy100;
    const double costAtSize = ScaleCost::nsPerEvent(
        200, [&](int) { atSize.meet(); }, [&] { meetAll(atSize, met); });
    const double costPastBy100 = ScaleCost::nsPerEvent(
        200, [&](int) { pastBy100.meet(); }, [&] { meetAll(pastBy100, bound + 100); });
    QCOMPARE(atSize.ctx->lvwLastUsers.count(), std::min(met + 200, bound) + 1);
    QVERIFY2(ScaleCost::flat(costAtSize, costPastBy100),
             ScaleCost::told(costAtSize, costPastBy100, met, bound + 100));
}

void tst_LastUsersBound::namesMetOnceNeverPushOutUsersMetOnSeveralDays()
{
    QTemporaryDir root;
    const auto copy = boundCopy(root.path());
    AppContext &ctx = *copy;
    const QDate monday(2026, 11, 30);
    auto meet = [&ctx](const QString &key, const QDate &day) {
        if (!ctx.lvwLastUsers.contains(key))
            ctx.lvwLastUsers.add(key, LastUserEntry{QStringLiteral("MALE"), key, {}});
        LastUsersBound::Seen(ctx, key, QStringLiteral("10.0.0.1"), day);
        return LastUsersBound::Trim(ctx);
    };
    // Colleagues met day after day, then the list filled up with names met once.
    QStringList colleagues;
    for (int i = 0; i < 10; ++i) {
        colleagues << QStringLiteral("COLLEAGUE%1@PC").arg(i);
        for (int day = 0; day < 3; ++day)
            meet(colleagues.last(), monday.addDays(day));
    }
    // One colleague comes back, which must not move him in the list.
    meet(colleagues.at(0), monday.addDays(3));
    QStringList strangers;
    for (int i = 0; i < 2 * LastUsersBound::kMaxAutomatic; ++i) {
        const QString key = QStringLiteral("STRANGER%1@PC").arg(i);
        const QStringList dropped = meet(key, monday.addDays(4));
        // Past the bound the oldest name met once goes, never a colleague.
        if (i >= LastUsersBound::kMaxAutomatic - 10)
            QCOMPARE(dropped, QStringList{strangers.takeFirst()});
        strangers << key;
    }
    QCOMPARE(ctx.lvwLastUsers.count(), LastUsersBound::kMaxAutomatic);
    QCOMPARE(ctx.lvwLastUsers.keys().mid(0, 10), colleagues);
    QCOMPARE(ctx.lvwLastUsers.keys().mid(10), strangers);

    // The days and the last address come back from the file beside the list.
    const QString list = root.filePath(QStringLiteral("list"));
    LastUsersBound::SaveSaved(ctx, list);
    ctx.lvwLastUsers.find(colleagues.at(0))->daysSeen = 0;
    ctx.lvwLastUsers.find(colleagues.at(0))->noted = {};
    LastUsersBound::LoadSaved(ctx, list);
    QCOMPARE(ctx.lvwLastUsers.find(colleagues.at(0))->daysSeen, 4);
    QCOMPARE(ctx.lvwLastUsers.find(colleagues.at(0))->lastSeen, monday.addDays(3));
    QCOMPARE(LastUsersBound::LastAddress(ctx, colleagues.at(0)), QStringLiteral("10.0.0.1"));
}

void tst_LastUsersBound::namesLongUnheardMakeWayForANewcomer_data()
{
    // A full list of names met on some days, the last so many days ago, and
    // a newcomer met today: which of the two goes. The list comes from memory,
    // or from a file without the file of days beside it, or with one that
    // does not name its lines (lines forged into it).
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("daysAgo");
    QTest::addColumn<bool>("oldGoes");
    QTest::newRow("three mornings three weeks ago") << "memory" << 3 << 21 << true;
    QTest::newRow("three mornings last week") << "memory" << 3 << 7 << false;
    QTest::newRow("a month of days half a year ago") << "memory" << 30 << 182 << false;
    QTest::newRow("once yesterday") << "memory" << 1 << 1 << true;
    QTest::newRow("list without its file of days") << "no days" << 0 << 0 << false;
    QTest::newRow("lines its file of days does not name") << "unnamed" << 0 << 0 << true;
}

void tst_LastUsersBound::namesLongUnheardMakeWayForANewcomer()
{
    QFETCH(QString, source);
    QFETCH(int, days);
    QFETCH(int, daysAgo);
    QFETCH(bool, oldGoes);
    QTemporaryDir root;
    const auto copy = boundCopy(root.path());
    AppContext &ctx = *copy;
    const QDate today = QDate::currentDate();
    for (int i = 0; i < LastUsersBound::kMaxAutomatic; ++i) {
        LastUserEntry entry{QStringLiteral("MALE")};
        entry.daysSeen = days;
        entry.lastSeen = today.addDays(-daysAgo);
        ctx.lvwLastUsers.add(QStringLiteral("OLD%1@PC").arg(i), entry);
    }
    if (source != QLatin1String("memory")) {
        const QString list = root.filePath(QStringLiteral("list"));
        QFile listFile(list);
        QVERIFY(listFile.open(QIODevice::WriteOnly));
        listFile.close();
        if (source == QLatin1String("unnamed")) {
            QFile seen(list + QStringLiteral(".seen"));
            QVERIFY(seen.open(QIODevice::WriteOnly));
            seen.write("SOMEBODY@ELSE\t4\t2026-12-01\t10.0.0.9");
        }
        LastUsersBound::LoadSaved(ctx, list);
    }
    ctx.lvwLastUsers.add(QStringLiteral("NEW@PC"), LastUserEntry{QStringLiteral("MALE")});
    LastUsersBound::Seen(ctx, QStringLiteral("NEW@PC"), QStringLiteral("10.0.0.1"), today);
    QCOMPARE(LastUsersBound::Trim(ctx),
             QStringList{oldGoes ? QStringLiteral("OLD0@PC") : QStringLiteral("NEW@PC")});
}

void tst_LastUsersBound::addressOnlyMovesWhenTheNewOneHeldLonger_data()
{
    // Heard on day d from 10.0.0.h ("d:h"), the user agreeing to 10.0.0.h
    // ("yes:h"), the copy ending and starting again ("|"); then the address
    // the user is known at.
    QTest::addColumn<QString>("story");
    QTest::addColumn<int>("known");
    QTest::newRow("a claim the same day") << "0:1 0:2" << 1;
    QTest::newRow("a claim on as many days") << "0:1 1:1 2:2 3:2" << 1;
    QTest::newRow("the machine moved") << "0:1 1:1 2:2 3:2 4:2" << 2;
    QTest::newRow("the known address back") << "0:1 1:1 2:2 3:2 4:1 5:2 6:2" << 1;
    QTest::newRow("a third address") << "0:1 1:2 2:3" << 1;
    QTest::newRow("the third held longer") << "0:1 1:2 2:3 3:3" << 3;
    QTest::newRow("counted across restarts") << "0:1 1:1 2:2 | 3:2 | 4:2" << 2;
    QTest::newRow("a claim across a restart") << "0:1 1:1 | 2:2 3:2" << 1;
    QTest::newRow("the user agreed") << "0:1 1:1 2:1 3:2 yes:2 4:1 | 5:1" << 2;
}

void tst_LastUsersBound::addressOnlyMovesWhenTheNewOneHeldLonger()
{
    QFETCH(QString, story);
    QFETCH(int, known);
    QTemporaryDir root;
    const auto copy = boundCopy(root.path());
    AppContext &ctx = *copy;
    const QString key = QStringLiteral("BOB@PC5");
    const QString list = root.filePath(QStringLiteral("list"));
    const QDate monday(2026, 11, 30);
    QDate day = monday;
    ctx.lvwLastUsers.add(key, LastUserEntry{QStringLiteral("MALE")});
    for (const QString &step : story.split(QLatin1Char(' '))) {
        if (step == QLatin1String("|")) {
            LastUsersBound::SaveSaved(ctx, list);
            ctx.lvwLastUsers.clear();
            ctx.lvwLastUsers.add(key, LastUserEntry{QStringLiteral("MALE")});
            LastUsersBound::LoadSaved(ctx, list);
            continue;
        }
        const QString when = step.section(QLatin1Char(':'), 0, 0);
        const QString address = QStringLiteral("10.0.0.") + step.section(QLatin1Char(':'), 1);
        if (when == QLatin1String("yes")) {
            LastUsersBound::Trust(ctx, key, address, day);
            continue;
        }
        day = monday.addDays(when.toInt());
        LastUsersBound::Seen(ctx, key, address, day);
    }
    QCOMPARE(LastUsersBound::LastAddress(ctx, key), QStringLiteral("10.0.0.%1").arg(known));
}

VELMORA_TEST(tst_LastUsersBound)
#include "tst_LastUsersBound.moc"
