#include "ProcessPeer.h"

#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QDirIterator>
#include <QtTest>

using ProcessPeer::filesUnder;

// What one sender of items can make the real program hold: each row plays a
// sender from plain sockets up to the bound it names, then the bound must
// hold and the program must answer a refresh within a second.
class tst_TransferBoundsProcess : public QObject
{
    Q_OBJECT
private slots:
    void senderStaysWithinItsShare_data();
    void senderStaysWithinItsShare();
};

namespace {

enum class Sender {
    ContactFlood,
    HeldOffers,
    SlowSender,
};

const QString kCopyAt = TestNetwork::address(51);
const QString kSenderAt = TestNetwork::address(52);
const QString kOtherAt = TestNetwork::address(53);

// One contact item of n records.
QByteArray contacts(int n, int from)
{
    QByteArray item;
    for (int i = 0; i < n; ++i)
        item +=
            (i ? "\x81" : "") + QByteArray("|Mr|First") + QByteArray::number(from + i) + "||Last";
    return item;
}

} // namespace

void tst_TransferBoundsProcess::senderStaysWithinItsShare_data()
{
    QTest::addColumn<Sender>("sender");
    // 10,000 cards per connection: two address books of 5,000 arrive whole,
    // the third is broken off.
    QTest::newRow("contacts past one connection's share") << Sender::ContactFlood;
    // 4 connections per sender, offers waiting for the user included: a fifth
    // is turned away, another sender still gets his offer through.
    QTest::newRow("offers held open by one sender") << Sender::HeldOffers;
    // Under 1 KB in 30 s on the sender's turn is silence, however often he
    // sends a byte.
    QTest::newRow("a sender who trickles bytes") << Sender::SlowSender;
}

void tst_TransferBoundsProcess::senderStaysWithinItsShare()
{
    QFETCH(Sender, sender);
    RecordSink known{QHostAddress(kSenderAt)};
    QVERIFY(known.isBound());
    VelmoraProcess copy(kCopyAt, kSenderAt);
    QVERIFY(copy.start({QStringLiteral("/m")}));
    QVERIFY(known.waitForCommand(QStringLiteral("LGN"), 10000) >= 0);
    known.sendRecord(
        ProcessPeer::userRecord(QStringLiteral("USR"), kSenderAt, QStringLiteral("PEERUSER")),
        QHostAddress(kCopyAt));
    QVERIFY(ProcessPeer::answersWithin(known, kSenderAt, kCopyAt, 5000));

    switch (sender) {
    case Sender::ContactFlood: {
        ProcessPeer::TransferClient c(kSenderAt, kCopyAt);
        QVERIFY(c.connected());
        QCOMPARE(c.open(3), QByteArray());
        for (int item = 0; item < 3; ++item) {
            const QByteArray book = contacts(5000, item * 5000);
            const QByteArray answer = c.header("Contact", "book", book.size());
            if (item == 2) {
                // Past the share the item is refused before a byte of it comes.
                QCOMPARE(answer, QByteArray("BRK"));
                break;
            }
            QCOMPARE(answer, QByteArray("RQD"));
            c.send(book);
            QCOMPARE(c.code(TestTime::scaled(60000)), QByteArray("CSE"));
        }
        QVERIFY(c.closedWithin(5000));
        QCOMPARE(filesUnder(copy.home(), QStringLiteral("*.vcf")), 10000);
        break;
    }
    case Sender::HeldOffers: {
        std::vector<std::unique_ptr<ProcessPeer::TransferClient>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<ProcessPeer::TransferClient>(kSenderAt, kCopyAt));
            QVERIFY(held.back()->connected());
            QCOMPARE(held.back()->offer("File", "f" + QByteArray::number(i), 1000), QByteArray());
        }
        ProcessPeer::TransferClient fifth(kSenderAt, kCopyAt);
        QVERIFY(fifth.closedWithin(5000));
        ProcessPeer::TransferClient other(kOtherAt, kCopyAt);
        QVERIFY(other.connected());
        QCOMPARE(other.offer("File", "g", 1000), QByteArray());
        // The held offers are still open: they wait for the user.
        for (auto &c : held)
            QVERIFY(!c->closedWithin(10));
        break;
    }
    case Sender::SlowSender: {
        ProcessPeer::TransferClient c(kSenderAt, kCopyAt);
        QVERIFY(c.connected());
        QCOMPARE(c.offer("Note", "n", 100000), QByteArray("RQD"));
        // 20 bytes every 2 s: a read every time, 300 bytes in 30 s.
        QElapsedTimer t;
        t.start();
        bool closed = false;
        while (!closed && t.elapsed() < 60000) {
            c.send(QByteArray(20, 'n'));
            closed = c.closedWithin(2000);
        }
        QVERIFY2(closed, "the trickle kept its connection");
        QVERIFY2(t.elapsed() >= 29000, qPrintable(QString::number(t.elapsed())));
        break;
    }
    }

    QVERIFY2(ProcessPeer::answersWithin(known, kSenderAt, kCopyAt, TestTime::scaled(1000)),
             "no answer to a refresh within a second");
}

VELMORA_TEST(tst_TransferBoundsProcess)
#include "tst_TransferBoundsProcess.moc"
