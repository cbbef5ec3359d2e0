#include "support/TestRegistry.h"
#include "support/WireScript.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// Replays the wire fuzzer's inputs: the seeds it starts from and every input
// that once broke a copy. Each must be taken in soundly by a fresh copy.
class tst_WireRecordInputs : public QObject
{
    Q_OBJECT
private slots:
    void replay_data();
    void replay();
};

void tst_WireRecordInputs::replay_data()
{
    QTest::addColumn<QString>("path");
    const QDir root(QStringLiteral(VELMORA_SOURCE_DIR "/fuzz/wire_record"));
    for (const QString &folder : {QStringLiteral("seeds"), QStringLiteral("findings")}) {
        const QDir dir(root.filePath(folder));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        QVERIFY2(!names.isEmpty(), qPrintable(dir.path() + " has no inputs"));
        for (const QString &name : names)
            QTest::newRow(qPrintable(folder + '/' + name)) << dir.filePath(name);
    }
}

void tst_WireRecordInputs::replay()
{
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    WireScript script;
    const QString fault = script.play(input);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

VELMORA_TEST(tst_WireRecordInputs)
#include "tst_WireRecordInputs.moc"
