#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

// The real program: a good notice stays for its three seconds and the program
// then ends by itself; a bad one ends it at once.
class tst_ShimraProcess : public QObject
{
    Q_OBJECT
private slots:
    void endsByItself_data();
    void endsByItself();
};

void tst_ShimraProcess::endsByItself_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("shown");
    QTest::newRow("notice") << QStringList{"Velmo<DE>User<DE>Anna<DE>logged in."} << true;
    QTest::newRow("no command line") << QStringList{} << false;
    QTest::newRow("wrong marker") << QStringList{"velmo<DE>Files<DE>Message"} << false;
}

void tst_ShimraProcess::endsByItself()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, shown);

    QProcess shimra;
    shimra.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer elapsed;
    elapsed.start();
    shimra.start(QStringLiteral(VELMORA_BINARY_DIR "/bin/shimra"), arguments);
    QVERIFY(shimra.waitForStarted(10000));
    QVERIFY(shimra.waitForFinished(20000));
    QCOMPARE(shimra.exitStatus(), QProcess::NormalExit);
    QCOMPARE(shimra.exitCode(), 0);
    // A shown notice cannot go before its timer (allowing for a coarse timer's
    // slack); one that is never shown does not wait for it.
    if (shown)
        QVERIFY2(elapsed.elapsed() >= 2800, qPrintable(QString::number(elapsed.elapsed())));
    else
        QVERIFY2(elapsed.elapsed() < 2800, qPrintable(QString::number(elapsed.elapsed())));
}

VELMORA_TEST(tst_ShimraProcess)
#include "tst_ShimraProcess.moc"
