#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

// The real program with a settings file it cannot read: it runs, leaves the
// file alone, and says on standard error, at its exit, that nothing was saved.
class tst_SettingsProcess : public QObject
{
    Q_OBJECT
private slots:
    void unreadableSettingsAreLeftAloneAndTheExitSaysSo();
};

void tst_SettingsProcess::unreadableSettingsAreLeftAloneAndTheExitSaysSo()
{
    VelmoraProcess copy(TestNetwork::address(41), TestNetwork::address(41));
    // A folder where the settings file should be: nobody, root included, reads it.
    QVERIFY(QDir().mkpath(copy.settingsFile()));
    copy.process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(copy.start());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !QDir(copy.runtimeFolder())
                        .entryList({QStringLiteral("velmora-*.sock")}, QDir::System)
                        .isEmpty();
        },
        TestTime::program(10000)));

    copy.terminate();
    QVERIFY(copy.waitForFinished(TestTime::program(10000)));
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    const QString errors = QString::fromLocal8Bit(copy.process().readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("velmora: The settings could not be saved: ") +
                             copy.settingsFile()),
             qPrintable(errors));
    QVERIFY(QFileInfo(copy.settingsFile()).isDir());
}

VELMORA_TEST(tst_SettingsProcess)
#include "tst_SettingsProcess.moc"
