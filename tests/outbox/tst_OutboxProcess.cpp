/*
 * Runs the built outbox binary with command lines it must refuse. Each run must exit normally with
 * code 0, print nothing and create no settings folder. XDG_CONFIG_HOME points into a temporary
 * folder, so the place settings would go is known and can be checked. The offscreen platform lets
 * the program start without a display.
 */
#include "support/TestRegistry.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// The real program: a bad command line ends it at once, silently, and leaves
// the settings alone.
class tst_OutboxProcess : public QObject
{
    Q_OBJECT
private slots:
    void badCommandLineEndsSilently_data();
    void badCommandLineEndsSilently();
};

void tst_OutboxProcess::badCommandLineEndsSilently_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("marker alone") << QStringList{"Velmo"};
    QTest::newRow("marker in other case") << QStringList{"velmo||%1||Anna"};
    QTest::newRow("missing folder") << QStringList{"Velmo||%1/none||Anna"};
}

void tst_OutboxProcess::badCommandLineEndsSilently()
{
    QFETCH(QStringList, arguments);
    QTemporaryDir root;
    QVERIFY(QDir().mkpath(root.path() + "/Velmo"));
    // %1 stands for an existing Velmo folder, so "marker in other case" differs only in case and
    // "missing folder" only in the absent /none beneath it.
    for (QString &a : arguments)
        if (a.contains("%1"))
            a = a.arg(root.path() + "/Velmo");
    QProcess outbox;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", root.path() + "/config");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    outbox.setProcessEnvironment(env);
    outbox.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/outbox"), arguments);
    QVERIFY(outbox.waitForStarted(10000));
    QVERIFY(outbox.waitForFinished(20000));
    QCOMPARE(outbox.exitStatus(), QProcess::NormalExit);
    QCOMPARE(outbox.exitCode(), 0);
    QCOMPARE(outbox.readAllStandardOutput(), QByteArray());
    QVERIFY(!QFileInfo::exists(root.path() + "/config"));
}

VELMORA_TEST(tst_OutboxProcess)
#include "tst_OutboxProcess.moc"
