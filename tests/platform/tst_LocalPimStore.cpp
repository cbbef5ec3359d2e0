/*
 * Tests the store of received items kept as folders on disk under a root, each in its own
 * temporary directory. The six standard folders are made on first use, and their ids hold across
 * stores over the same root. Folders are found by id alone, and folders that are damaged or
 * reached through a link are left out. A batch of items, given one by one or made by index, is
 * written whole under final names. A staged batch that cannot write one file fails but leaves the
 * rest in place.
 */
#include "platform/pim/LocalPimStore.h"
#include "platform/pim/StagedFiles.h"

#include "support/FakePimPicker.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

// The folders of the local store of received items.
class tst_LocalPimStore : public QObject
{
    Q_OBJECT
private slots:
    void standardFoldersAreMadeOnFirstUse();
    void subfoldersAreFoundByIdOnly();
    void damagedAndOutsideFoldersAreLeftOut();
    void aBatchLandsWholeUnderItsNames_data();
    void aBatchLandsWholeUnderItsNames();
    void aFileThatCannotBeWrittenFailsTheBatch();
};

void tst_LocalPimStore::standardFoldersAreMadeOnFirstUse()
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Outlook"));
    // The root does not exist yet; listing makes the six standard folders, which must come back in
    // this order, sorted by name.
    LocalPimStore store(root);
    QStringList names;
    for (const PimFolder &folder : store.listFolders())
        names << folder.name + QLatin1Char('=') + LocalPimStore::kindName(folder.kind);
    QCOMPARE(names, (QStringList{"Calendar=Appointment", "Contacts=Contact", "Inbox=Mail",
                                 "Journal=Journal", "Notes=Note", "Tasks=Task"}));

    // The ids last: a second store over the same folder finds the same ones.
    const std::optional<PimFolder> inbox = store.defaultFolder(PimItemKind::Mail);
    QVERIFY(inbox);
    // A second store over the same root finds the first store's ids, so ids are read back from
    // disk rather than made for each store.
    LocalPimStore again(root);
    const std::optional<PimFolder> found = again.folderFromId(inbox->id);
    QVERIFY(found);
    QCOMPARE(found->name, QStringLiteral("Inbox"));
    QCOMPARE(again.defaultFolder(PimItemKind::Mail)->id, inbox->id);

    // A standard folder removed is made again, under a new id.
    QVERIFY(QDir(inbox->path).removeRecursively());
    const std::optional<PimFolder> remade = again.defaultFolder(PimItemKind::Mail);
    QVERIFY(remade && remade->id != inbox->id);
    QVERIFY(!again.folderFromId(inbox->id));
}

void tst_LocalPimStore::subfoldersAreFoundByIdOnly()
{
    QTemporaryDir dir;
    // makeFolder returns the new folder's id, and a path under Inbox makes Inbox's id the parent
    // id.
    FakePimPicker store(dir.filePath(QStringLiteral("Outlook")));
    const QString projects =
        store.makeFolder(QStringLiteral("Inbox/Projects"), PimItemKind::Mail, "Projects");
    const QString people =
        store.makeFolder(QStringLiteral("Contacts/Team"), PimItemKind::Contact, "Team");

    const std::optional<PimFolder> folder = store.folderFromId(projects);
    QVERIFY(folder);
    QCOMPARE(folder->name, QStringLiteral("Projects"));
    QCOMPARE(folder->parentId, store.defaultFolder(PimItemKind::Mail)->id);
    QCOMPARE(store.folderFromId(people)->kind, PimItemKind::Contact);

    // Paths and made-up ids name nothing.
    for (const QString &id : {QStringLiteral("Inbox/Projects"), QStringLiteral("../Outlook"),
                              QStringLiteral(""), QUuid::createUuid().toString()})
        QVERIFY2(!store.folderFromId(id), qPrintable(id));
    // An id written with braces or in capitals is still the same id.
    QVERIFY(store.folderFromId(QLatin1Char('{') + projects.toUpper() + QLatin1Char('}')));

    // nextPick scripts what pickFolder answers; with it reset, pickFolder gives nothing.
    store.nextPick = projects;
    QCOMPARE(store.pickFolder(nullptr)->id, projects);
    store.nextPick.reset();
    QVERIFY(!store.pickFolder(nullptr));
}

void tst_LocalPimStore::damagedAndOutsideFoldersAreLeftOut()
{
    QTemporaryDir dir;
    FakePimPicker store(dir.filePath(QStringLiteral("Outlook")));
    // The standard folders are made first, so the count checked at the end is theirs alone.
    store.listFolders();

    const QString broken = store.makeFolder(QStringLiteral("Broken"), PimItemKind::Mail, "Broken");
    // An unknown kind written into the folder's marker file makes the folder unreadable to the
    // store.
    QSettings(QDir(store.root()).filePath(QStringLiteral("Broken/.velmora-folder")),
              QSettings::IniFormat)
        .setValue(QStringLiteral("Kind"), QStringLiteral("Spaceship"));
    // A directory with no marker file is not taken as a folder.
    QDir().mkpath(store.root() + QStringLiteral("/Plain/Inner"));

    // A folder outside the root, reached through a link, is not the store's.
    QTemporaryDir outside;
    FakePimPicker elsewhere(outside.path());
    const QString stranger =
        elsewhere.makeFolder(QStringLiteral("Stranger"), PimItemKind::Mail, "Stranger");
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("Stranger")),
                        QDir(store.root()).filePath(QStringLiteral("Linked"))));

    QVERIFY(!store.folderFromId(broken));
    QVERIFY(!store.folderFromId(stranger));
    // Six is the standard folders only; Broken, Plain and Linked add nothing.
    QCOMPARE(store.listFolders().size(), 6);
}

void tst_LocalPimStore::aBatchLandsWholeUnderItsNames_data()
{
    QTest::addColumn<bool>("byIndex");
    QTest::newRow("given one by one") << false;
    QTest::newRow("made by index on several threads") << true;
}

void tst_LocalPimStore::aBatchLandsWholeUnderItsNames()
{
    QFETCH(bool, byIndex);
    QTemporaryDir dir;
    LocalPimStore store(dir.filePath(QStringLiteral("Outlook")));
    const std::optional<PimFolder> contacts = store.defaultFolder(PimItemKind::Contact);
    const std::optional<PimFolder> tasks = store.defaultFolder(PimItemKind::Task);
    QVERIFY(contacts && tasks);
    // A copy of the contacts folder with a path outside the root, which the store must refuse to
    // write to.
    PimFolder outside = *contacts;
    outside.path = dir.filePath(QStringLiteral("elsewhere"));
    // Cards and a task, and one card bound for a folder outside the store;
    // more cards than the store makes in one go.
    constexpr int kCards = 700;
    const auto itemAt = [&](qsizetype n) {
        // Indexes 0 to 699 are cards, 700 is the task and 701 goes outside, so 702 items in all.
        // The one-by-one generator ends when given reaches 702.
        PimItem item = store.add(n == kCards ? *tasks : n == kCards + 1 ? outside : *contacts);
        item.set(n == kCards ? QStringLiteral("Subject") : QStringLiteral("FullName"),
                 QStringLiteral("Name %1").arg(n));
        return item;
    };
    int given = 0;
    const bool saved = byIndex ? store.saveEach(kCards + 2, itemAt)
                               : store.saveAll([&]() -> std::optional<PimItem> {
                                     if (given > kCards + 1)
                                         return std::nullopt;
                                     return itemAt(given++);
                                 });
    // The whole save reports failure, yet the checks below find all 700 cards and the task
    // written: one refused item does not undo the rest.
    QVERIFY(!saved); // the one outside was refused
    QCOMPARE(QDir(outside.path).entryList(QDir::Files | QDir::Hidden).size(), 0);

    // Every other one whole under its final name, only the user's, and no
    // staged part left behind.
    const QDir cards(contacts->path);
    const QStringList names = cards.entryList({QStringLiteral("*.vcf")}, QDir::Files);
    QCOMPARE(names.size(), kCards);
    QCOMPARE(cards.entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden).size(), 0);
    QSet<QString> fullNames;
    for (const QString &name : names) {
        const QString path = cards.filePath(name);
        // The user bits are masked off so that only the owner's read and write remain, and no
        // group or other bits may be set.
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        const std::optional<PimItem> item = LocalPimStore::readItem(path);
        QVERIFY(item);
        fullNames.insert(item->properties.value(QStringLiteral("FullName")).toString());
    }
    // 700 distinct names means no card overwrote another, even when several threads made them.
    QCOMPARE(fullNames.size(), kCards);
    QVERIFY(fullNames.contains(QStringLiteral("Name 0")) &&
            fullNames.contains(QStringLiteral("Name %1").arg(kCards - 1)));
    QCOMPARE(QDir(tasks->path).entryList({QStringLiteral("*.ics")}, QDir::Files).size(), 1);
}

void tst_LocalPimStore::aFileThatCannotBeWrittenFailsTheBatch()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    {
        StagedFiles files;
        files.add(folder.filePath(QStringLiteral("a.vcf")), "first");
        // The directory "missing" does not exist, so this file cannot be written and commit fails.
        files.add(folder.filePath(QStringLiteral("missing/b.vcf")), "nowhere to go");
        files.add(folder.filePath(QStringLiteral("c.vcf")), "third");
        QVERIFY(!files.commit());
    }
    // The others are still in place, whole, and nothing hidden is left.
    QCOMPARE(folder.entryList(QDir::Files | QDir::Hidden), (QStringList{"a.vcf", "c.vcf"}));
    // The file after the failing one is still written with its full contents.
    QFile third(folder.filePath(QStringLiteral("c.vcf")));
    QVERIFY(third.open(QIODevice::ReadOnly));
    QCOMPARE(third.readAll(), QByteArray("third"));
}

VELMORA_TEST(tst_LocalPimStore)
#include "tst_LocalPimStore.moc"
