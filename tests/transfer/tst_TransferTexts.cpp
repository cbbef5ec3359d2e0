/*
 * Checks the receive side's helpers one by one: how frmReceive::SizeText words a byte count, which
 * files ReceivedFile::IsProgram takes for programs, how ReceivedFile::PlainName cuts a long name
 * to kMaxNameBytes, and which files RemoveStaleParts deletes. Data functions give each case's
 * input and expected result, and each test builds its files in a fresh QTemporaryDir, which
 * removes them when it goes.
 */
#include "transfer/ReceivedFile.h"
#include "transfer/frmReceive.h"

#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

// What the receive window shows of an offer, and which received files it
// refuses to start.
class tst_TransferTexts : public QObject
{
    Q_OBJECT
private slots:
    void sizeText_data();
    void sizeText();
    void programsAreRecognised_data();
    void programsAreRecognised();
    void longNamesAreCutToWhatTheFileSystemTakes_data();
    void longNamesAreCutToWhatTheFileSystemTakes();
    void partFilesOfAnEarlyEndAreRemoved();
};

void tst_TransferTexts::sizeText_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << qint64(0) << "0 bytes";
    // Below 1024 a count is shown whole in bytes; from 1024 on it is kilobytes with one decimal.
    QTest::newRow("below a kilobyte") << qint64(1023) << "1023 bytes";
    // A whole number of kilobytes shows the dot with no digit after it.
    QTest::newRow("one kilobyte") << qint64(1024) << "1. KB";
    QTest::newRow("one and a half") << qint64(1536) << "1.5 KB";
    QTest::newRow("two") << qint64(2048) << "2. KB";
    // 1100 / 1024 is 1.074, shown as 1.1.
    QTest::newRow("rounded up") << qint64(1100) << "1.1 KB";
    // 5 MiB plus 512 bytes is 5120.5 KB: no larger unit is used.
    QTest::newRow("megabytes") << qint64(5 * 1024 * 1024 + 512) << "5120.5 KB";
}

void tst_TransferTexts::sizeText()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(frmReceive::SizeText(bytes), text);
}

void tst_TransferTexts::programsAreRecognised_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("program");
    // The rows vary the suffix, its case and the first bytes; a "#!" start is a program even with
    // no suffix.
    QTest::newRow("shell script") << "setup.sh" << QByteArray("#!/bin/sh\n") << true;
    QTest::newRow("script without suffix") << "setup" << QByteArray("#!/bin/sh\necho\n") << true;
    QTest::newRow("python") << "tool.py" << QByteArray("print(1)\n") << true;
    QTest::newRow("desktop entry") << "x.desktop" << QByteArray("[Desktop Entry]\n") << true;
    QTest::newRow("windows program") << "game.EXE" << QByteArray("MZ") << true;
    QTest::newRow("text") << "notes.txt" << QByteArray("hello\n") << false;
    QTest::newRow("picture") << "photo.png" << QByteArray("\x89PNG\r\n\x1a\n") << false;
}

void tst_TransferTexts::programsAreRecognised()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, program);
    QTemporaryDir dir;
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    QCOMPARE(ReceivedFile::IsProgram(file.fileName()), program);
}

void tst_TransferTexts::longNamesAreCutToWhatTheFileSystemTakes_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("suffix"); // what the cut name still ends with
    // 200 letters of two bytes each and ".txt" make 404 bytes, and the cut still keeps ".txt".
    QTest::newRow("200 two-byte letters") << QString(200, QChar(0xe9)) + ".txt"
                                          << ".txt";
    QTest::newRow("100 four-byte letters")
        << QString::fromStdU32String(std::u32string(100, U'\U0001F600')) << QString();
    // 341 bytes in all; the expected suffix is empty, so the 40-letter extension is not kept.
    QTest::newRow("300 plain letters, an extension too long to keep")
        << QString(300, QLatin1Char('a')) + "." + QString(40, QLatin1Char('x')) << QString();
}

void tst_TransferTexts::longNamesAreCutToWhatTheFileSystemTakes()
{
    QFETCH(QString, sent);
    QFETCH(QString, suffix);
    const QString name = ReceivedFile::PlainName(sent);
    QVERIFY(!name.isEmpty());
    QVERIFY(name.endsWith(suffix));
    // The name ends no more than 3 bytes short of the limit, so at most part of one four-byte
    // letter was dropped.
    QVERIFY(QFile::encodeName(name).size() <= ReceivedFile::kMaxNameBytes);
    QVERIFY(QFile::encodeName(name).size() > ReceivedFile::kMaxNameBytes - 4);
    QCOMPARE(name.toUcs4().contains(0xfffd), false); // no letter cut in half
    // The file system takes it, part file and numbering included.
    QTemporaryDir dir;
    // The second file opens under the same name, so it is stored under another name; both must
    // fit.
    for (int i = 0; i < 2; ++i) {
        ReceivedFile file;
        QVERIFY(file.open(dir.path(), name));
        QVERIFY(file.write("x"));
        QVERIFY(file.commit());
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

void tst_TransferTexts::partFilesOfAnEarlyEndAreRemoved()
{
    QTemporaryDir dir;
    // A receive cut off by an abrupt end, beside files of the user and a
    // finished file a peer named like a part file.
    ReceivedFile cutOff;
    // Left open and never committed, so its part file stays in the folder.
    QVERIFY(cutOff.open(dir.path(), "movie.iso"));
    QVERIFY(cutOff.write("half"));
    ReceivedFile finished;
    // The final list shows this finished file under a name that RemoveStaleParts leaves alone.
    const QString peerName = ReceivedFile::PlainName("backup" + ReceivedFile::PartSuffix());
    QVERIFY(finished.open(dir.path(), peerName));
    QVERIFY(finished.commit());
    for (const char *name : {"backup.part", "notes.txt", "part"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    // The cut-off part, the finished file and the three files of the user.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 5);
    // Only the cut-off part goes; "backup.part" and "part" stay.
    ReceivedFile::RemoveStaleParts(dir.path());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
             QStringList({"backup.part", "backup.velmora-par_", "notes.txt", "part"}));
    cutOff.discard();
}

VELMORA_TEST(tst_TransferTexts)
#include "tst_TransferTexts.moc"
