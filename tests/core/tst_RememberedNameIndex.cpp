#include "core/RememberedNames.h"
#include "core/UserNickIndex.h"

#include "support/TestRegistry.h"

#include <QtTest>

// The index of remembered names must answer exactly as a walk of the whole
// list would, whatever happened to the list between two look-ups, as long as
// whoever renamed an entry in place said so.
class tst_RememberedNameIndex : public QObject
{
    Q_OBJECT
private slots:
    void answersAsAWalkWouldAfterEveryChange();
    void newcomersPushingOthersOutKeepItBounded_data();
    void newcomersPushingOthersOutKeepItBounded();
};

namespace {

using List = KeyedCollection<LastUserEntry>;

LastUserEntry named(const QString &name)
{
    LastUserEntry e;
    e.displayName = name;
    return e;
}

// An entry holds its display name and its user@host form.
QString walk(const List &list, const QString &name)
{
    const QString wanted = UserNickIndex::keyOf(name);
    for (const auto &entry : list) {
        if ((!entry.value.displayName.isEmpty() &&
             UserNickIndex::keyOf(entry.value.displayName) == wanted) ||
            UserNickIndex::keyOf(entry.key) == wanted)
            return entry.key;
    }
    return {};
}

} // namespace

void tst_RememberedNameIndex::answersAsAWalkWouldAfterEveryChange()
{
    const QStringList names = {"Bob", "B\u043eb", "ANN",      "carl",    "Dora",    "Eve",    "Gus",
                               "Zed", "ann@pc1",  "Carl@Pc3", "gus@pc8", "eve@pc5", "hal@pc9"};
    List list;
    RememberedNames index;
    // The names the index answers for otherwise than a walk does.
    const auto mismatches = [&] {
        QStringList out;
        for (const QString &name : names) {
            if (index.ownerOf(list, UserNickIndex::keyOf(name)) != walk(list, name))
                out << name;
        }
        return out.join(QLatin1Char(','));
    };
    QCOMPARE(mismatches(), QString());

    list.add("ANN@PC1", named("ANN"));
    list.add("BOB@PC2", named("BOB"));
    QCOMPARE(mismatches(), QString());

    // A user met for the first time, as a log-in adds him.
    index.sync(list);
    list.add("CARL@PC3", named("CARL"));
    index.noteEntry(list, "CARL@PC3");
    QCOMPARE(mismatches(), QString());

    // One renamed in place by a log-in or a name change.
    index.sync(list);
    list.find("ANN@PC1")->displayName = "ZED";
    index.noteEntry(list, "ANN@PC1");
    QCOMPARE(mismatches(), QString());

    // A newcomer past the bound: one added, the weakest dropped.
    index.sync(list);
    list.add("DORA@PC4", named("DORA"));
    list.remove("BOB@PC2");
    index.noteEntry(list, "DORA@PC4");
    QCOMPARE(mismatches(), QString());

    // Added and removed by the user's menu, which tells nobody.
    list.add("EVE@PC5", named("EVE"));
    QCOMPARE(mismatches(), QString());
    list.remove("CARL@PC3");
    list.add("VLAD@PC6", named("B\u041eB"));
    QCOMPARE(mismatches(), QString());
    // A display name that copies the user@host form of one met later.
    list.add("MAL@EVIL", named("GUS@PC8"));
    QCOMPARE(mismatches(), QString());
    // ... and one added just before a log-in adds another.
    list.add("FAY@PC7", named("ANN"));
    index.sync(list);
    list.add("GUS@PC8", named("GUS"));
    index.noteEntry(list, "GUS@PC8");
    QCOMPARE(mismatches(), QString());

    // Two share a name: the one listed first owns it, also once he is renamed.
    index.sync(list);
    list.add("BOB@PC2", named("BOB"));
    index.noteEntry(list, "BOB@PC2");
    QCOMPARE(index.ownerOf(list, UserNickIndex::keyOf("Bob")), QStringLiteral("VLAD@PC6"));
    index.sync(list);
    list.find("VLAD@PC6")->displayName = "VLAD";
    index.noteEntry(list, "VLAD@PC6");
    QCOMPARE(mismatches(), QString());

    // One listed before the holder takes the name: the list's order decides,
    // not the order the index met them in.
    index.sync(list);
    list.find("EVE@PC5")->displayName = "GUS";
    index.noteEntry(list, "EVE@PC5");
    QCOMPARE(index.ownerOf(list, UserNickIndex::keyOf("Gus")), QStringLiteral("EVE@PC5"));
    QCOMPARE(mismatches(), QString());

    // Compacted after a crowd left: it answers as before and goes on following.
    index.compact(list);
    QCOMPARE(mismatches(), QString());
    index.sync(list);
    list.add("HAL@PC9", named("DORA"));
    list.remove("DORA@PC4");
    index.noteEntry(list, "HAL@PC9");
    QCOMPARE(mismatches(), QString());

    list.clear();
    QCOMPARE(mismatches(), QString());
}

void tst_RememberedNameIndex::newcomersPushingOthersOutKeepItBounded_data()
{
    QTest::addColumn<int>("listed");
    QTest::newRow("1") << 1;
    QTest::newRow("100") << 100;
    QTest::newRow("10,000") << 10000;
}

void tst_RememberedNameIndex::newcomersPushingOthersOutKeepItBounded()
{
    QFETCH(int, listed);
    const auto key = [](int i) {
        return QStringLiteral("USER%1@PC%1").arg(i);
    };
    const auto name = [](int i) {
        return QStringLiteral("USER %1").arg(i);
    };
    List list;
    RememberedNames index;
    for (int i = 0; i < listed; ++i)
        list.add(key(i), named(name(i)));
    QCOMPARE(index.ownerOf(list, UserNickIndex::keyOf(name(0))), key(0));
    // A stream of strangers, each asking for his name, taken into the list
    // and pushing the one met first out of it.
    const int strangers = 2 * listed + 3000;
    for (int i = listed; i < listed + strangers; ++i) {
        QCOMPARE(index.ownerOf(list, UserNickIndex::keyOf(name(i))), QString());
        list.add(key(i), named(name(i)));
        list.remove(key(i - listed));
        index.noteEntry(list, key(i));
        // Two names an entry: its display name and its user@host form.
        QVERIFY2(index.kept() <= 4 * list.count() + 1026, qPrintable(QString::number(i)));
    }
    const int last = listed + strangers - 1;
    for (const int i : {0, last - listed, last - listed + 1, last})
        QCOMPARE(index.ownerOf(list, UserNickIndex::keyOf(name(i))), walk(list, name(i)));
}

VELMORA_TEST(tst_RememberedNameIndex)
#include "tst_RememberedNameIndex.moc"
