#include "core/AppContext.h"
#include "core/LastUsersBound.h"

#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

// The bound on remembered users: what it drops, and that trimming from the
// kept tally drops exactly what counting the whole list drops.
class tst_LastUsersBound : public QObject
{
    Q_OBJECT
private slots:
    void tallyDropsWhatACountDrops();
    void namesMetOnceNeverPushOutUsersMetOnSeveralDays();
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

void tst_LastUsersBound::tallyDropsWhatACountDrops()
{
    QTemporaryDir root;
    const auto counted = boundCopy(root.path());
    const auto tallied = boundCopy(root.path());
    LastUsersBound::Tally tally;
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
    };
    for (const auto &change : changes) {
        change();
        for (int i = 0; i < 3; ++i) {
            addBoth(false);
            trimBoth();
        }
    }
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
    ctx.lvwLastUsers.find(colleagues.at(0))->lastAddress.clear();
    LastUsersBound::LoadSaved(ctx, list);
    QCOMPARE(ctx.lvwLastUsers.find(colleagues.at(0))->daysSeen, 4);
    QCOMPARE(ctx.lvwLastUsers.find(colleagues.at(0))->lastSeen, monday.addDays(3));
    QCOMPARE(LastUsersBound::LastAddress(ctx, colleagues.at(0)), QStringLiteral("10.0.0.1"));
}

VELMORA_TEST(tst_LastUsersBound)
#include "tst_LastUsersBound.moc"
