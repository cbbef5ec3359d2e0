#include "core/AppContext.h"
#include "core/LastUsersBound.h"

#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <vector>

// Trimming from the kept tally must drop exactly what counting the whole list
// drops, whatever happened to the list between two trims.
class tst_LastUsersBound : public QObject
{
    Q_OBJECT
private slots:
    void tallyDropsWhatACountDrops();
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
        LastUsersBound::Seen(*counted, key);
        LastUsersBound::Seen(*tallied, key);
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

VELMORA_TEST(tst_LastUsersBound)
#include "tst_LastUsersBound.moc"
