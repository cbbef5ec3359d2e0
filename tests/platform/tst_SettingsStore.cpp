#include "platform/FileWriteQueue.h"
#include "platform/SettingsKept.h"
#include "platform/SettingsStore.h"
#include "support/LockHolder.h"
#include "support/TestRegistry.h"

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The settings file: what is written reads back as it was, what a person
// types in an editor is read as typed, and a file that cannot be read is
// never overwritten.
class tst_SettingsStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void valuesReadBackAsWritten_data();
    void valuesReadBackAsWritten();
    void handEditedFileReadsAsTyped();
    void aLineNotInUtf8CostsNothingElse();
    void lineBreaksCannotBeStored();
    void writesKeepWhatAnotherProgramWrote();
    void heldChangesReachTheFileTogetherAtSync();
    void exitKeepsWhatAHeldFileKeepsOut();
    void exitsUnderAHeldFileKeepEachKeyOnce_data();
    void exitsUnderAHeldFileKeepEachKeyOnce();
    void aHeldFileNeverHoldsTheCaller();
    void keptSettingsAreNeverReachedThroughALink();
    void keptSettingsOfAnOlderBuildAreTakenUpOnce();
    void unreadableFileIsNeverWritten_data();
    void unreadableFileIsNeverWritten();

private:
    QString ini() const { return mDir->filePath(QStringLiteral("Velmora.ini")); }
    QByteArray raw() const;
    void writeRaw(const QByteArray &bytes);

    std::unique_ptr<QTemporaryDir> mDir;
};

void tst_SettingsStore::init()
{
    mDir = std::make_unique<QTemporaryDir>();
    QVERIFY(mDir->isValid());
}

QByteArray tst_SettingsStore::raw() const
{
    QFile f(ini());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void tst_SettingsStore::writeRaw(const QByteArray &bytes)
{
    QFile f(ini());
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

void tst_SettingsStore::valuesReadBackAsWritten_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("comma and space") << "Smith, John";
    QTest::newRow("commas") << "Busy,At lunch,Away";
    QTest::newRow("quoted") << "\"quoted\"";
    QTest::newRow("one quote") << "6\" screen";
    QTest::newRow("backslashes") << "C:\\Temp\\x41\\\\";
    QTest::newRow("leading and trailing spaces") << "  padded  ";
    QTest::newRow("only spaces") << "   ";
    QTest::newRow("empty") << "";
    QTest::newRow("equals signs") << "a=b=c";
    QTest::newRow("comment signs") << "; #not a comment";
    QTest::newRow("brackets") << "[Section]";
    QTest::newRow("tab") << "a\tb";
    QTest::newRow("percent and at") << "%41 @Variant(x)";
    QTest::newRow("non-ASCII") << QString::fromUtf8("José Ñandú 日本 😀");
}

void tst_SettingsStore::valuesReadBackAsWritten()
{
    QFETCH(QString, value);
    {
        SettingsStore s(ini());
        QVERIFY(s.SaveSetting(QStringLiteral("Options"), QStringLiteral("DisplayName"), value));
        QCOMPARE(s.GetSetting(QStringLiteral("Options"), QStringLiteral("DisplayName")), value);
    }
    SettingsStore reopened(ini());
    QCOMPARE(reopened.GetSetting(QStringLiteral("Options"), QStringLiteral("DisplayName"),
                                 QStringLiteral("<missing>")),
             value);
    // The line holds the value as it is, so a person reads in the file what
    // the program meant.
    QCOMPARE(raw(), "[Options]\nDisplayName=" + value.toUtf8() + "\n");
}

void tst_SettingsStore::handEditedFileReadsAsTyped()
{
    writeRaw("; written by hand\r\n"
             "[options]\r\n"
             "DisplayName=Smith, John\r\n"
             "Quoted=\"x, y\"\n"
             "  Spaced = value \n"
             "\n"
             "# another comment\n"
             "not a setting\n"
             "Twice=first\n"
             "twice=second\r"
             "[ Settings ]\r"
             "FirstRun=Ok");
    SettingsStore s(ini());
    QCOMPARE(s.readError(), QString());
    QCOMPARE(s.GetSetting("Options", "DISPLAYNAME"), QStringLiteral("Smith, John"));
    QCOMPARE(s.GetSetting("OPTIONS", "quoted"), QStringLiteral("\"x, y\""));
    QCOMPARE(s.GetSetting("Options", "Spaced"), QStringLiteral(" value "));
    QCOMPARE(s.GetSetting("Options", "Twice"), QStringLiteral("second"));
    QCOMPARE(s.GetSetting("settings", "firstrun"), QStringLiteral("Ok"));
    QVERIFY(!s.find("Options", "not a setting"));

    // A write in other letter case changes the key the file has.
    QVERIFY(s.SaveSetting("OPTIONS", "displayname", "Jones, Ann"));
    SettingsStore reopened(ini());
    QCOMPARE(reopened.GetSetting("Options", "DisplayName"), QStringLiteral("Jones, Ann"));
    QVERIFY(raw().contains("[options]\nDisplayName=Jones, Ann\n"));
    QCOMPARE(raw().count("isplay"), 1);
}

// A name typed in an 8-bit editor is one byte that is not UTF-8: that line is
// read as Windows-1252, every other line as it is, and the next write stores
// the whole file as UTF-8.
void tst_SettingsStore::aLineNotInUtf8CostsNothingElse()
{
    writeRaw("[Options]\r\nDispName=Jos\xe9\r\nGroup=Ventes \xc3\xa9t\xc3\xa9\r\n"
             "[Settings]\rFirstRun=Ok\r");
    SettingsStore s(ini());
    QVERIFY2(s.readError().isEmpty(), qPrintable(s.readError()));
    QCOMPARE(s.GetSetting("Options", "DispName"), QStringLiteral("Jos\u00e9"));
    QCOMPARE(s.GetSetting("Options", "Group"), QStringLiteral("Ventes \u00e9t\u00e9"));
    QCOMPARE(s.GetSetting("Settings", "FirstRun"), QStringLiteral("Ok"));
    QVERIFY(s.SaveSetting("Previous", "Previous", "0"));
    QCOMPARE(raw(), QByteArray("[Options]\nDispName=Jos\xc3\xa9\nGroup=Ventes \xc3\xa9t\xc3\xa9\n\n"
                               "[Settings]\nFirstRun=Ok\n\n[Previous]\nPrevious=0\n"));
}

void tst_SettingsStore::lineBreaksCannotBeStored()
{
    SettingsStore s(ini());
    QVERIFY(s.SaveSetting("Options", "DisplayName", "Ann"));
    for (const char *value : {"two\nlines", "two\r\nlines", "two\rlines"})
        QVERIFY(!s.SaveSetting("Options", "DisplayName", QString::fromLatin1(value)));
    for (const char *key : {"", "a=b", "[x]", " padded", "line\nbreak"})
        QVERIFY(!s.SaveSetting("Options", QString::fromLatin1(key), "x"));
    QCOMPARE(s.GetSetting("Options", "DisplayName"), QStringLiteral("Ann"));
    QCOMPARE(raw(), QByteArray("[Options]\nDisplayName=Ann\n"));
}

void tst_SettingsStore::writesKeepWhatAnotherProgramWrote()
{
    SettingsStore mine(ini());
    SettingsStore other(ini());
    QVERIFY(mine.SaveSetting("Settings", "FirstRun", "Ok"));
    QVERIFY(other.SaveSetting("Outbox", "Left", "120"));
    QVERIFY(mine.SaveSetting("Previous", "Previous", "0"));
    QVERIFY(mine.DeleteSetting("Settings", "FirstRun"));

    SettingsStore reopened(ini());
    QVERIFY(!reopened.find("Settings", "FirstRun"));
    QCOMPARE(reopened.GetSetting("Outbox", "Left"), QStringLiteral("120"));
    QCOMPARE(reopened.GetSetting("Previous", "Previous"), QStringLiteral("0"));
    QCOMPARE(raw(), QByteArray("[Outbox]\nLeft=120\n\n[Previous]\nPrevious=0\n"));
}

void tst_SettingsStore::heldChangesReachTheFileTogetherAtSync()
{
    SettingsStore store(ini());
    QVERIFY(store.SaveSetting("Settings", "FirstRun", "Ok"));
    SettingsStore other(ini());
    store.holdWrites(true);
    QVERIFY(store.SaveSetting("Previous", "Previous", "0"));
    QVERIFY(store.DeleteSetting("Settings", "FirstRun"));
    // Nothing changed and nothing deleted: still no write while held.
    QVERIFY(store.SaveSetting("Previous", "Previous", "0"));
    QVERIFY(store.DeleteSection("Outbox"));
    QCOMPARE(store.GetSetting("Previous", "Previous"), QStringLiteral("0"));
    QCOMPARE(raw(), QByteArray("[Settings]\nFirstRun=Ok\n"));
    // Another program's key written meanwhile stays.
    QVERIFY(other.SaveSetting("Outbox", "Left", "120"));

    store.holdWrites(false);
    QVERIFY(store.sync());
    QCOMPARE(raw(), QByteArray("[Outbox]\nLeft=120\n\n[Previous]\nPrevious=0\n"));
    // Released, each change goes to the file at once again.
    QVERIFY(store.SaveSetting("Previous", "Previous", "1"));
    QCOMPARE(SettingsStore(ini()).GetSetting("Previous", "Previous"), QStringLiteral("1"));
}

void tst_SettingsStore::exitKeepsWhatAHeldFileKeepsOut()
{
    // Two desks end while a backup tool holds the file: neither waits long,
    // and the next start has every change of both.
    writeRaw("[Notes]\nStartup=|/n/a.nte|\n");
    SettingsStore desk1(ini());
    SettingsStore desk2(ini());
    for (SettingsStore *desk : {&desk1, &desk2})
        desk->holdWrites(true);
    QVERIFY(desk1.SaveSetting("Previous", "Previous", "0"));
    QVERIFY(desk1.UpdateSetting("Notes", "Startup",
                                [](const QString &now) { return now + "/n/b.nte|"; }));
    QVERIFY(desk2.SaveSetting("Outbox", "Left", "120"));
    auto holder = std::make_unique<LockHolder>(ini());
    QVERIFY(holder->held());
    for (SettingsStore *desk : {&desk1, &desk2}) {
        desk->holdWrites(false);
        QElapsedTimer took;
        took.start();
        QVERIFY(desk->syncOrKeep(std::chrono::milliseconds(100)));
        QVERIFY2(took.elapsed() < 2000, qPrintable(QString::number(took.elapsed())));
    }
    QCOMPARE(raw(), QByteArray("[Notes]\nStartup=|/n/a.nte|\n"));
    QCOMPARE(QDir(mDir->path()).entryList({".Velmora.ini.*"}, QDir::Files | QDir::Hidden),
             QStringList{".Velmora.ini.kept"});

    // Still held at the next start: what was kept reads as set.
    {
        SettingsStore held(ini());
        QCOMPARE(held.GetSetting("Outbox", "Left"), QStringLiteral("120"));
        QCOMPARE(held.GetSetting("Notes", "Startup"), QStringLiteral("|/n/a.nte|/n/b.nte|"));
    }
    holder.reset();
    SettingsStore next(ini());
    QVERIFY(next.SaveSetting("Settings", "FirstRun", "Ok"));
    QCOMPARE(raw(), QByteArray("[Notes]\nStartup=|/n/a.nte|/n/b.nte|\n\n[Previous]\nPrevious=0\n\n"
                               "[Outbox]\nLeft=120\n\n[Settings]\nFirstRun=Ok\n"));
    QVERIFY(QDir(mDir->path()).entryList({".Velmora.ini.*"}, QDir::Files | QDir::Hidden).isEmpty());
}

void tst_SettingsStore::exitsUnderAHeldFileKeepEachKeyOnce_data()
{
    QTest::addColumn<int>("exits");
    QTest::newRow("1") << 1;
    QTest::newRow("100") << 100;
    QTest::newRow("10,000") << 10000;
}

// A sync tool holds the settings through many exits: what is kept beside
// them stays as large as the keys changed, each holding its latest value,
// and the first write once the file is free takes it in.
void tst_SettingsStore::exitsUnderAHeldFileKeepEachKeyOnce()
{
    QFETCH(int, exits);
    // What is measured is what is kept, not the disk: where the machine has a
    // folder in memory the exits take their turns there.
    std::unique_ptr<QTemporaryDir> inMemory;
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable()) {
        inMemory = std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/VelmoraTests-XXXXXX"));
        if (inMemory->isValid())
            std::swap(mDir, inMemory);
    }
    writeRaw("[Settings]\nFirstRun=Ok\n");
    auto holder = std::make_unique<LockHolder>(ini());
    QVERIFY(holder->held());
    const QString kept = SettingsKept::PathFor(ini());
    // Whatever files the exits keep beside the settings, all together.
    const auto keptBytes = [this] {
        qint64 bytes = 0;
        for (const QFileInfo &f : QDir(mDir->path()).entryInfoList({".Velmora.ini.*"},
                                                                   QDir::Files | QDir::Hidden))
            bytes += f.size();
        return bytes;
    };
    qint64 keptAfterOne = 0;
    for (int exit = 1; exit <= exits; ++exit) {
        SettingsStore store(ini());
        store.holdWrites(true);
        for (const char *key : {"Left", "Top", "Width", "Height"})
            QVERIFY(store.SaveSetting("UserForm", key, QString::number(10000 + exit)));
        QVERIFY(store.SaveSetting("Previous", "Previous", "0"));
        if (exit == 1)
            QVERIFY(store.DeleteSetting("Settings", "FirstRun"));
        store.holdWrites(false);
        QVERIFY(store.syncOrKeep(std::chrono::milliseconds(0)));
        if (exit == 1)
            keptAfterOne = keptBytes();
        // Checked at each exit: kept files that grow do so without end.
        QCOMPARE(keptBytes(), keptAfterOne);
    }
    QCOMPARE(raw(), QByteArray("[Settings]\nFirstRun=Ok\n"));

    holder.reset();
    const QByteArray last = QByteArray::number(10000 + exits);
    SettingsStore next(ini());
    QCOMPARE(next.GetSetting("UserForm", "Width"), QString::fromLatin1(last));
    QVERIFY(next.SaveSetting("Previous", "Previous", "1"));
    QCOMPARE(raw(), "[UserForm]\nLeft=" + last + "\nTop=" + last + "\nWidth=" + last +
                        "\nHeight=" + last + "\n\n[Previous]\nPrevious=1\n");
    QVERIFY(!QFile::exists(kept));
}

// With its writer, a store never waits for a file another program holds:
// what it reads is what it was given, and the file gets all of it, in one
// write, once it is free.
void tst_SettingsStore::aHeldFileNeverHoldsTheCaller()
{
    writeRaw("[Settings]\nFirstRun=Ok\n");
    FileWriteQueue writer;
    SettingsStore store(ini());
    store.setWriter(&writer);
    QStringList watched;
    store.setWriteWatch([&](const QString &error) { watched << error; });
    auto holder = std::make_unique<LockHolder>(ini());
    QVERIFY(holder->held());
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < 12; ++i)
        QVERIFY(store.SaveSetting("UserForm", QStringLiteral("Key%1").arg(i), QString::number(i)));
    QVERIFY(store.UpdateSetting("Notes", "Startup", [](const QString &now) { return now + "|a|"; }));
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    QCOMPARE(store.GetSetting("UserForm", "Key11"), QStringLiteral("11"));
    QCOMPARE(store.GetSetting("Notes", "Startup"), QStringLiteral("|a|"));
    QVERIFY(!writer.idle());
    QCOMPARE(raw(), QByteArray("[Settings]\nFirstRun=Ok\n"));

    // A person edited the file meanwhile: his keys stay, and the change made
    // from a value is made from his.
    writeRaw("[Settings]\nFirstRun=Ok\n[Notes]\nStartup=|b|\n");
    holder.reset();
    QTRY_VERIFY(writer.idle());
    QTRY_COMPARE(watched, QStringList{QString()});
    SettingsStore reread(ini());
    QCOMPARE(reread.GetSetting("UserForm", "Key11"), QStringLiteral("11"));
    QCOMPARE(reread.GetSetting("Notes", "Startup"), QStringLiteral("|b||a|"));
    QCOMPARE(reread.GetSetting("Settings", "FirstRun"), QStringLiteral("Ok"));
    QCOMPARE(store.GetSetting("Notes", "Startup"), QStringLiteral("|b||a|"));
}

// A link in the place of the kept settings leads somewhere the user did not
// choose: it is not read at the start, and an exit keeps its settings in a
// file of its own in the link's place.
void tst_SettingsStore::keptSettingsAreNeverReachedThroughALink()
{
    const QString victim = mDir->filePath(QStringLiteral("victim"));
    {
        SettingsKept planted;
        planted.add({QStringLiteral("Options"), QStringLiteral("LogPath"),
                     QStringLiteral("/elsewhere"), {}, 0},
                    {});
        QCOMPARE(SettingsKept::Keep(mDir->filePath(QStringLiteral("bait")), planted,
                                    std::chrono::milliseconds(1000)),
                 QString());
        QVERIFY(QFile::rename(SettingsKept::PathFor(mDir->filePath(QStringLiteral("bait"))),
                              victim));
    }
    QFile v(victim);
    QVERIFY(v.open(QIODevice::ReadOnly));
    const QByteArray before = v.readAll();
    v.close();
    QVERIFY(QFile::link(victim, SettingsKept::PathFor(ini())));
    LockHolder holder(ini());
    QVERIFY(holder.held());
    {
        SettingsStore store(ini());
        QVERIFY(!store.find("Options", "LogPath"));
        store.holdWrites(true);
        QVERIFY(store.SaveSetting("Previous", "Previous", "0"));
        store.holdWrites(false);
        QVERIFY(store.syncOrKeep(std::chrono::milliseconds(0)));
    }
    QVERIFY(v.open(QIODevice::ReadOnly));
    QCOMPARE(v.readAll(), before);
    QVERIFY(!QFileInfo(SettingsKept::PathFor(ini())).isSymLink());
    QCOMPARE(SettingsStore(ini()).GetSetting("Previous", "Previous"), QStringLiteral("0"));
}

// Builds before this one kept one file per exit, each holding all the ones
// before it again: the start takes them in once, each key's latest value.
void tst_SettingsStore::keptSettingsOfAnOlderBuildAreTakenUpOnce()
{
    writeRaw("[Settings]\nFirstRun=Ok\n");
    for (int exit = 1; exit <= 3; ++exit) {
        QFile f(mDir->filePath(QStringLiteral(".Velmora.ini.unwritten-%1-%2").arg(100 + exit).arg(exit)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QDataStream out(&f);
        const quint32 edits = quint32(exit * 2);
        out << edits;
        for (int e = 1; e <= exit * 2; ++e)
            out << QStringLiteral("UserForm") << QStringLiteral("Left") << true
                << QString::number(exit * 100 + e);
        // Oldest first, as the exits came.
        QVERIFY(f.flush());
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(exit - 10),
                              QFileDevice::FileModificationTime));
    }
    LockHolder holder(ini());
    QVERIFY(holder.held());
    {
        SettingsStore store(ini());
        QCOMPARE(store.GetSetting("UserForm", "Left"), QStringLiteral("306"));
    }
    QCOMPARE(QDir(mDir->path()).entryList({".Velmora.ini.*"}, QDir::Files | QDir::Hidden),
             QStringList{".Velmora.ini.kept"});
    holder.release();
    SettingsStore store(ini());
    QCOMPARE(store.GetSetting("UserForm", "Left"), QStringLiteral("306"));
    QVERIFY(store.SaveSetting("Previous", "Previous", "0"));
    QCOMPARE(raw(), QByteArray("[Settings]\nFirstRun=Ok\n\n[UserForm]\nLeft=306\n\n[Previous]\n"
                               "Previous=0\n"));
}

void tst_SettingsStore::unreadableFileIsNeverWritten_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a folder where the file should be
    QTest::newRow("folder") << QByteArray();
    QTest::newRow("not text") << QByteArray("[Options]\nDisplayName=Ann\n") + QByteArray(1, '\0') +
                                     QByteArray("\x89PNG");
}

void tst_SettingsStore::unreadableFileIsNeverWritten()
{
    QFETCH(QByteArray, content);
    if (content.isEmpty())
        QVERIFY(QDir().mkpath(ini()));
    else
        writeRaw(content);

    SettingsStore s(ini());
    QVERIFY2(s.readError().startsWith(QDir::toNativeSeparators(ini())), qPrintable(s.readError()));
    QVERIFY(!s.SaveSetting("Previous", "Previous", "0"));
    QVERIFY(!s.sync());
    QVERIFY(!s.writeError().isEmpty());
    // The run goes on with what it was given.
    QCOMPARE(s.GetSetting("Previous", "Previous"), QStringLiteral("0"));
    if (content.isEmpty())
        QVERIFY(QFileInfo(ini()).isDir());
    else
        QCOMPARE(raw(), content);
}

VELMORA_TEST(tst_SettingsStore)
#include "tst_SettingsStore.moc"
