/*
 * Drives one running copy of the program from a peer socket: the peer waits for the copy's log-in,
 * sends it an offline message and then a ping, ends the process, and reads back every LOG@*.rtf
 * day log as plain text. The ping's POG answer is the only sign the test gets that the message was
 * handled, because records are taken in the order they come. The day logs together must hold the
 * message's header line and its body exactly once each.
 */
#include "platform/richtext/RtfReader.h"

#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QDir>
#include <QTextDocument>
#include <QtTest>

// What a window holds when the program is ended reaches the day log.
class tst_ExitLogProcess : public QObject
{
    Q_OBJECT
private slots:
    void offlineMessageOpenAtTerminationIsLogged();
};

void tst_ExitLogProcess::offlineMessageOpenAtTerminationIsLogged()
{
    RecordSink peer(TestNetwork::hostAddress(36));
    QVERIFY(peer.isBound());
    VelmoraProcess copy(TestNetwork::address(35), TestNetwork::address(36));
    QVERIFY(copy.start({QStringLiteral("/m")}));
    QVERIFY(peer.waitForCommand(QStringLiteral("LGN"), TestTime::scaled(10000)) >= 0);

    MessageRecord offline;
    offline.f0 = QStringLiteral("CHF");
    offline.f1 =
        QStringLiteral("{\\rtf1\\ansi Posted Date : 01/03/2026\\par read me at the end\\par}");
    offline.f2 = TestNetwork::address(36);
    offline.f3 = QStringLiteral("PEERUSER");
    offline.f4 = QStringLiteral("PEER");
    offline.f6 = QStringLiteral("end");
    offline.f8 = QStringLiteral("SALES");
    peer.sendRecord(offline, TestNetwork::hostAddress(35));
    // Records are handled in their order: once the ping behind it is answered,
    // the viewer shows the message.
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = TestNetwork::address(36);
    peer.sendRecord(ping, TestNetwork::hostAddress(35));
    QVERIFY(peer.waitForCommand(QStringLiteral("POG"), TestTime::scaled(10000)) >= 0);

    copy.terminate();
    QVERIFY(copy.waitForFinished(TestTime::scaled(10000)));
    const QDir logs(copy.home() + QStringLiteral("/Documents/Velmo/logFile"));
    QString logged;
    // The text of all the day logs is joined, so an entry written into two files, or twice into
    // one, is counted twice.
    for (const QString &name : logs.entryList({QStringLiteral("LOG@*.rtf")}, QDir::Files)) {
        QFile file(logs.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTextDocument doc;
        RtfReader::read(doc, file.readAll());
        logged += doc.toPlainText();
    }
    // The header shows the sender as "Peeruser", though f3 was sent as "PEERUSER". A count of 2
    // would mean the message was logged once while open and again at termination.
    QCOMPARE(logged.count(QStringLiteral("Offline Message from : Peeruser@")), 1);
    QCOMPARE(logged.count(QStringLiteral("read me at the end")), 1);
}

VELMORA_TEST(tst_ExitLogProcess)
#include "tst_ExitLogProcess.moc"
