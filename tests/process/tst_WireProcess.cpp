#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/VelmoraProcess.h"

#include <QtTest>

class tst_WireProcess : public QObject
{
    Q_OBJECT
private slots:
    void programAnnouncesItselfAndEndsOnTermination();
};

void tst_WireProcess::programAnnouncesItselfAndEndsOnTermination()
{
    RecordSink peer(TestNetwork::hostAddress(32));
    QVERIFY(peer.isBound());
    VelmoraProcess copy(TestNetwork::address(31), TestNetwork::address(32));
    QVERIFY(copy.start({QStringLiteral("/m")}));

    const int login = peer.waitForCommand(QStringLiteral("LGN"), 10000);
    QVERIFY(login >= 0);
    const MessageRecord &r = peer.received.at(login).record;
    QCOMPARE(r.f1, QStringLiteral("TESTHOST"));
    QCOMPARE(r.f2, TestNetwork::address(31));
    QCOMPARE(peer.received.at(login).source, TestNetwork::hostAddress(31));

    copy.terminate();
    QVERIFY(copy.waitForFinished(10000));
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process().exitCode(), 0);
}

VELMORA_TEST(tst_WireProcess)
#include "tst_WireProcess.moc"
