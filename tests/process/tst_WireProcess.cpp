/*
 * Starts the real program against a RecordSink bound at test address 32 and follows the exchange
 * from announce to goodbye. The program's LGN must carry its host name and its own address and
 * must come from that address. A USR answer followed by a PNG that gets a POG shows the program
 * has taken the peer in. On terminate it must send QUT with its address and exit normally with
 * code 0.
 */
#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QtTest>

class tst_WireProcess : public QObject
{
    Q_OBJECT
private slots:
    void programAnnouncesItselfAndSaysGoodbyeOnTermination();
};

void tst_WireProcess::programAnnouncesItselfAndSaysGoodbyeOnTermination()
{
    RecordSink peer(TestNetwork::hostAddress(32));
    QVERIFY(peer.isBound());
    VelmoraProcess copy(TestNetwork::address(31), TestNetwork::address(32));
    QVERIFY(copy.start({QStringLiteral("/m")}));

    const int login = peer.waitForCommand(QStringLiteral("LGN"), TestTime::program(10000));
    QVERIFY(login >= 0);
    // r refers into peer.received and is read before any later wait adds to that list.
    const MessageRecord &r = peer.received.at(login).record;
    QCOMPARE(r.f1, QStringLiteral("TESTHOST"));
    QCOMPARE(r.f2, TestNetwork::address(31));
    // The datagram's source must be the program's own address, not merely its stated one.
    QCOMPARE(peer.received.at(login).source, TestNetwork::hostAddress(31));

    // Answer as a peer would, so the program knows us and says goodbye on exit.
    MessageRecord answer;
    answer.f0 = QStringLiteral("USR");
    answer.f1 = QStringLiteral("PEER");
    answer.f2 = TestNetwork::address(32);
    answer.f3 = QStringLiteral("PEERUSER");
    answer.f5 = QStringLiteral("SALES");
    peer.sendRecord(answer, TestNetwork::hostAddress(31));
    // A refresh ping shows the answer was taken: the program answers it.
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = TestNetwork::address(32);
    peer.sendRecord(ping, TestNetwork::hostAddress(31));
    QVERIFY(peer.waitForCommand(QStringLiteral("POG"), TestTime::program(10000)) >= 0);

    copy.terminate();
    QVERIFY(copy.waitForFinished(TestTime::program(10000)));
    // The goodbye is looked for after the process has finished, so it must have been sent before
    // the exit.
    const int quit = peer.waitForCommand(QStringLiteral("QUT"), TestTime::program(5000));
    QVERIFY(quit >= 0);
    QCOMPARE(peer.received.at(quit).record.f2, TestNetwork::address(31));
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process().exitCode(), 0);
}

VELMORA_TEST(tst_WireProcess)
#include "tst_WireProcess.moc"
