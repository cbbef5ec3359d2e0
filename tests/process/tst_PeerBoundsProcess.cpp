#include "ProcessPeer.h"

#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QDirIterator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

// A hostile peer against the real program: each row plays one attack from
// plain sockets, then the program must still answer a refresh within a
// second and the bound of that attack must hold.
class tst_PeerBoundsProcess : public QObject
{
    Q_OBJECT
private slots:
    void attackLeavesCopyAnsweringAndBounded_data();
    void attackLeavesCopyAnsweringAndBounded();
};

namespace {

enum class Attack {
    LongChatWord,
    ItemsFromStranger,
    ContactOfManyRecords,
    OfferAndLeaveLoop,
    HeldConnections,
    EndlessNewNames,
    QueuedFilesClaimedElsewhere,
    StalePartFile,
};

const QString kCopy = TestNetwork::address(41);
const QString kKnown = TestNetwork::address(42);
const QString kStranger = TestNetwork::address(43);
const QString kOther = TestNetwork::address(44);

QString dataFolder(const VelmoraProcess &copy)
{
    return copy.home() + QStringLiteral("/Documents/Velmo");
}

using ProcessPeer::filesUnder;
using ProcessPeer::residentKb;
using ProcessPeer::userRecord;

bool answersWithin(RecordSink &peer, const QString &ip, int ms)
{
    return ProcessPeer::answersWithin(peer, ip, kCopy, ms);
}

class TransferClient : public ProcessPeer::TransferClient
{
public:
    explicit TransferClient(const QString &from)
        : ProcessPeer::TransferClient(from, kCopy)
    {}
};

} // namespace

void tst_PeerBoundsProcess::attackLeavesCopyAnsweringAndBounded_data()
{
    QTest::addColumn<Attack>("attack");
    QTest::newRow("one unbroken word of 500K characters") << Attack::LongChatWord;
    QTest::newRow("items from a sender nobody knows") << Attack::ItemsFromStranger;
    QTest::newRow("one contact item of 2000 records") << Attack::ContactOfManyRecords;
    QTest::newRow("offer a file and leave, again and again") << Attack::OfferAndLeaveLoop;
    QTest::newRow("hold connections open") << Attack::HeldConnections;
    QTest::newRow("a new user name every time") << Attack::EndlessNewNames;
    QTest::newRow("a user's names from another address") << Attack::QueuedFilesClaimedElsewhere;
    QTest::newRow("a part file left by a killed copy") << Attack::StalePartFile;
}

void tst_PeerBoundsProcess::attackLeavesCopyAnsweringAndBounded()
{
    QFETCH(Attack, attack);
    RecordSink known{QHostAddress(kKnown)};
    RecordSink stranger{QHostAddress(kStranger)};
    QVERIFY(known.isBound() && stranger.isBound());
    VelmoraProcess copy(kCopy, kKnown);
    const QString received = dataFolder(copy) + QStringLiteral("/Received files");
    const QString queue = dataFolder(copy) + QStringLiteral("/ALICE@PC1");
    if (attack == Attack::StalePartFile) {
        QVERIFY(QDir().mkpath(received));
        QFile part(received + QStringLiteral("/big.iso.velmora-part"));
        QVERIFY(part.open(QIODevice::WriteOnly) && part.write(QByteArray(1 << 20, 'x')) > 0);
        // The user's own file of a like name stays.
        QFile own(received + QStringLiteral("/backup.part"));
        QVERIFY(own.open(QIODevice::WriteOnly) && own.write("mine") == 4);
    }
    if (attack == Attack::QueuedFilesClaimedElsewhere) {
        QVERIFY(QDir().mkpath(queue));
        QFile copyOf(queue + QStringLiteral("/File@D@plan.txt"));
        QVERIFY(copyOf.open(QIODevice::WriteOnly) && copyOf.write("plan") == 4);
        QFile address(queue + QStringLiteral("/last address"));
        QVERIFY(address.open(QIODevice::WriteOnly) && address.write(kOther.toLatin1()) > 0);
    }
    QVERIFY(copy.start({QStringLiteral("/m")}));
    QVERIFY(known.waitForCommand(QStringLiteral("LGN"), 10000) >= 0);
    known.sendRecord(userRecord(QStringLiteral("USR"), kKnown, QStringLiteral("PEERUSER")),
                     QHostAddress(kCopy));
    QVERIFY(answersWithin(known, kKnown, 5000));
    const qint64 pid = copy.process().processId();
    const qint64 rssBefore = residentKb(pid);

    switch (attack) {
    case Attack::LongChatWord: {
        MessageRecord piece = userRecord(QStringLiteral("CHT"), kKnown, QString());
        piece.f3 = QStringLiteral("PEER");
        piece.f7 = QStringLiteral("PEERUSER");
        piece.f8 = QStringLiteral("SALES");
        const QString word(4000, QLatin1Char('w'));
        for (int i = 0; i < 126; ++i) {
            piece.f1 = i == 0 ? QStringLiteral("{\\rtf1 ") + word.mid(7) : word;
            piece.f6 = i == 125 ? QStringLiteral("end") : QString();
            piece.f5 = i == 125 ? QStringLiteral("0") : QString();
            known.sendRecord(piece, QHostAddress(kCopy));
        }
        break;
    }
    case Attack::ItemsFromStranger:
        for (int i = 0; i < 20; ++i) {
            TransferClient c(kStranger);
            QVERIFY(c.connected());
            QCOMPARE(c.offer("Contact", "c", 10), QByteArray("RST"));
        }
        QCOMPARE(filesUnder(received), 0);
        QCOMPARE(filesUnder(copy.home(), QStringLiteral("*.vcf")), 0);
        break;
    case Attack::ContactOfManyRecords: {
        QByteArray item;
        for (int i = 0; i < 2000; ++i)
            item += (i ? "\x81" : "") + QByteArray("|Mr|First") + QByteArray::number(i) + "||Last";
        TransferClient c(kKnown);
        QVERIFY(c.connected());
        QCOMPARE(c.offer("Contact", "c", item.size()), QByteArray("RQD"));
        c.send(item);
        QCOMPARE(c.code(20000), QByteArray("CSE"));
        // An address book of this size arrives whole.
        QCOMPARE(filesUnder(copy.home(), QStringLiteral("*.vcf")), 2000);
        QCOMPARE(filesUnder(received), 0);
        break;
    }
    case Attack::OfferAndLeaveLoop:
        for (int i = 0; i < 60; ++i) {
            TransferClient c(kStranger);
            QVERIFY(c.connected());
            c.offer("File", "f" + QByteArray::number(i), 1000);
        }
        break;
    case Attack::HeldConnections: {
        std::vector<std::unique_ptr<TransferClient>> held;
        for (int i = 0; i < 4; ++i) {
            held.push_back(std::make_unique<TransferClient>(kStranger));
            QVERIFY(held.back()->connected());
            QCOMPARE(held.back()->code(), QByteArray("UDT"));
        }
        TransferClient fifth(kStranger);
        QVERIFY(fifth.closedWithin(5000));
        TransferClient other(kKnown);
        QVERIFY(other.connected());
        QCOMPARE(other.code(), QByteArray("UDT"));
        break;
    }
    case Attack::EndlessNewNames:
        for (int i = 0; i < 1400; ++i) {
            // Answers rather than log-ins: the log-in's pop-up has a bound of its own.
            MessageRecord r =
                userRecord(QStringLiteral("USR"), kStranger, QStringLiteral("U%1").arg(i));
            // Every other one claims a display name of 60,000 characters.
            r.f4 = i % 2 ? QString(60000, QLatin1Char('n')) : QStringLiteral("N%1").arg(i);
            stranger.sendRecord(r, QHostAddress(kCopy));
            if (i % 100 == 99)
                QVERIFY(answersWithin(stranger, kStranger, 5000));
        }
        break;
    case Attack::QueuedFilesClaimedElsewhere: {
        QTcpServer alice;
        QVERIFY(alice.listen(QHostAddress(kStranger), 7001));
        stranger.sendRecord(userRecord(QStringLiteral("LGN"), kStranger, QStringLiteral("ALICE"),
                                       QStringLiteral("PC1")),
                            QHostAddress(kCopy));
        QVERIFY(stranger.waitForCommand(QStringLiteral("USR"), 5000) >= 0);
        QVERIFY(answersWithin(stranger, kStranger, 5000));
        QVERIFY(!alice.waitForNewConnection(500));
        QVERIFY(QFile::exists(queue + QStringLiteral("/File@D@plan.txt")));
        break;
    }
    case Attack::StalePartFile:
        // The copy answers pings from its socket's reader as soon as it has
        // announced itself; the clean-up of its start may still be under way.
        QTRY_COMPARE_WITH_TIMEOUT(QDir(received).entryList(QDir::Files), QStringList{"backup.part"},
                                  5000);
        break;
    }

    QVERIFY2(answersWithin(known, kKnown, TestTime::scaled(1000)),
             "no answer to a refresh within a second");
    // The process keeps its size: a bound, not a growth with the attack.
    const qint64 rssAfter = residentKb(pid);
    QVERIFY2(rssAfter - rssBefore < 64 * 1024,
             qPrintable(QStringLiteral("%1 KB -> %2 KB").arg(rssBefore).arg(rssAfter)));

    if (attack == Attack::EndlessNewNames) {
        copy.terminate();
        QVERIFY(copy.waitForFinished(10000));
        QFile list(
            dataFolder(copy) + QLatin1Char('/') +
            QDir(dataFolder(copy)).entryList({QStringLiteral("*@TESTHOST")}, QDir::Files).value(0));
        QVERIFY(list.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = list.readAll().split('\n');
        QVERIFY2(lines.size() <= 500, qPrintable(QString::number(lines.size())));
        QVERIFY(list.size() < 100 * 1024);
    }
}

VELMORA_TEST(tst_PeerBoundsProcess)
#include "tst_PeerBoundsProcess.moc"
