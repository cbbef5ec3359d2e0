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

int filesUnder(const QString &folder, const QString &pattern = QStringLiteral("*"))
{
    int n = 0;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

MessageRecord userRecord(const QString &command, const QString &ip, const QString &user,
                         const QString &host = QStringLiteral("PEER"))
{
    MessageRecord r;
    r.f0 = command;
    r.f1 = host;
    r.f2 = ip;
    r.f3 = user;
    r.f5 = QStringLiteral("SALES");
    return r;
}

// True when the copy answers a refresh from peer within ms.
bool answersWithin(RecordSink &peer, const QString &ip, int ms)
{
    peer.received.clear();
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = ip;
    peer.sendRecord(ping, QHostAddress(kCopy));
    return peer.waitForCommand(QStringLiteral("POG"), ms) >= 0;
}

// One connection to the copy's item-transfer port from a given address.
class TransferClient
{
public:
    explicit TransferClient(const QString &from)
    {
        mSocket.bind(QHostAddress(from));
        mSocket.connectToHost(QHostAddress(kCopy), 7001);
    }
    bool connected() { return mSocket.waitForConnected(5000); }
    // The next code the copy sends; "" when none comes within ms.
    QByteArray code(int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (mSocket.bytesAvailable() < 3 && t.elapsed() < ms &&
               mSocket.state() == QAbstractSocket::ConnectedState)
            mSocket.waitForReadyRead(int(std::max<qint64>(1, ms - t.elapsed())));
        return mSocket.read(3);
    }
    bool closedWithin(int ms)
    {
        return mSocket.state() == QAbstractSocket::UnconnectedState ||
               mSocket.waitForDisconnected(ms);
    }
    void send(const QByteArray &bytes)
    {
        mSocket.write(bytes);
        mSocket.waitForBytesWritten(5000);
    }
    // Says who it is, announces one item and offers its header; the answer to it.
    QByteArray offer(const QByteArray &kind, const QByteArray &name, qint64 size)
    {
        if (code() != "UDT")
            return "no greeting";
        send("UDT^PEERUSER^PEER^SALES^^MALE^");
        if (code() != "ACT")
            return "not accepted";
        send("TRS^" + kCopy.toLatin1() + "^1^" + QByteArray::number(size));
        if (code() != "RQH")
            return "no header asked";
        send("TBT^" + kind + '^' + name + '^' + QByteArray::number(size));
        return kind == "File" ? QByteArray() : code();
    }

private:
    QTcpSocket mSocket;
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
        QFile part(received + QStringLiteral("/big.iso.part"));
        QVERIFY(part.open(QIODevice::WriteOnly) && part.write(QByteArray(1 << 20, 'x')) > 0);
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
        QCOMPARE(filesUnder(copy.home(), QStringLiteral("*.vcf")), 100);
        // The whole item is kept as it came, since not all of it was stored.
        QCOMPARE(filesUnder(received), 1);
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
        QCOMPARE(filesUnder(received), 0);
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
