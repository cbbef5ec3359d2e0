#include "platform/SettingsStore.h"
#include "support/LockHolder.h"
#include "support/TestRegistry.h"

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
