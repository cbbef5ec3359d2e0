#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/VelmoraProcess.h"

#include <QDir>
#include <QSettings>
#include <QtTest>

class tst_SingleInstanceProcess : public QObject
{
    Q_OBJECT
private slots:
    void secondStartHandsOverAndEnds();
    void terminationRunsTheExitOrder();
};

namespace {
bool socketOf(const VelmoraProcess &p)
{
    return !QDir(p.runtimeFolder())
                .entryList({QStringLiteral("velmora-*.sock")}, QDir::System)
                .isEmpty();
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

void tst_SingleInstanceProcess::secondStartHandsOverAndEnds()
{
    VelmoraProcess first(TestNetwork::address(21), TestNetwork::address(21));
    QVERIFY(first.start());
    QVERIFY(QTest::qWaitFor([&] { return socketOf(first); }, 10000));
    // The running copy has stored its main window once its settings reach the disk.
    QVERIFY(QTest::qWaitFor([&] { return contentOf(first.settingsFile()).contains("[Previous]"); },
                            10000));
    const QByteArray settingsBefore = contentOf(first.settingsFile());

    VelmoraProcess second(TestNetwork::address(21), TestNetwork::address(21), &first);
    QVERIFY(second.start());
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(first.process().state(), QProcess::Running);
    QCOMPARE(contentOf(first.settingsFile()), settingsBefore);

    first.terminate();
    QVERIFY(first.waitForFinished(10000));
}

void tst_SingleInstanceProcess::terminationRunsTheExitOrder()
{
    VelmoraProcess copy(TestNetwork::address(22), TestNetwork::address(22));
    QVERIFY(copy.start());
    QVERIFY(QTest::qWaitFor([&] { return socketOf(copy); }, 10000));
    copy.terminate();
    QVERIFY(copy.waitForFinished(10000));
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process().exitCode(), 0);
    QSettings settings(copy.settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Previous/Previous")).toString(), QStringLiteral("0"));
    QCOMPARE(settings.value(QStringLiteral("Installation/Started")).toString(),
             QStringLiteral("1"));
}

VELMORA_TEST(tst_SingleInstanceProcess)
#include "tst_SingleInstanceProcess.moc"
