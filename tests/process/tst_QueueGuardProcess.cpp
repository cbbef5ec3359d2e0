/*
 * Runs the program as a child process and speaks to it from three local sockets, one per peer
 * address, to test its message queue and its list of users met. Each row first writes files into
 * the copy's data folder, starts the copy, and then has the known peer send USR and get a refresh
 * answered. The row then plays its case. Every row ends by requiring a refresh answer within a
 * scaled second. The flood row also stops the copy and reads back the list it left.
 */
#include "ProcessPeer.h"

#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QtTest>

#include <pwd.h>
#include <unistd.h>

// What waits for users who are off line, and the list that remembers them,
// against peers that lie about who they are: each row plays one case against
// the real program from plain sockets, states its bound, and the program must
// then still answer a refresh within a second.
class tst_QueueGuardProcess : public QObject
{
    Q_OBJECT
private slots:
    void queueAndListHoldAgainstOthersNames_data();
    void queueAndListHoldAgainstOthersNames();
};

namespace {

// Each value picks one row of the data table and one branch of the switch in the test.
enum class Case { ImpostorAndQueuedMessage, UserBackWhereHeWas, NameFloodAgainstRealUsers };

const QString kCopy = TestNetwork::address(51);
const QString kKnown = TestNetwork::address(52);
const QString kStranger = TestNetwork::address(53);
const QString kAlice = TestNetwork::address(54);
// Number of users written into the list before the start; the last check compares exactly this
// many leading lines.
constexpr int kRealUsers = 20;

QString dataFolder(const VelmoraProcess &copy)
{
    return copy.home() + QStringLiteral("/Documents/Velmo");
}

// The copy names its offline-user list after its own user.
QString listFile(const VelmoraProcess &copy)
{
    // USER is used when set; otherwise the name comes from the password entry of the running user,
    // or stays empty if there is none.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) {
        const passwd *pw = ::getpwuid(::getuid());
        user = pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
    }
    // The name is upper-cased, so user alice gives a file ALICE@TESTHOST in the data folder.
    return dataFolder(copy) + QLatin1Char('/') + user.toUpper() + QStringLiteral("@TESTHOST");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The parent folder is made first, as the queue folder may not exist yet; if that fails, the
    // open fails and false comes back.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // True only when the file opened and every byte was written, so a short write counts as
    // failure.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

using ProcessPeer::userRecord;

// Sends a refresh and waits for its answer, keeping what came before it: the
// copy answers in order, so whatever it sent before is in by then.
bool answersWithin(RecordSink &peer, const QString &ip, int ms, bool keep = false)
{
    // Without keep, earlier records are dropped, so only what arrives from now on is searched.
    if (!keep)
        peer.received.clear();
    // Only records from index before onward are scanned, so a POG left from an earlier refresh
    // cannot count.
    const qsizetype before = peer.received.size();
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = ip;
    peer.sendRecord(ping, QHostAddress(kCopy));
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        for (qsizetype i = before; i < peer.received.size(); ++i) {
            if (peer.received.at(i).record.f0 == QLatin1String("POG"))
                return true;
        }
        // Waits for one more record, for at most the time left and never under a millisecond, then
        // scans again; with 300 ms gone of 5000 it waits up to 4700 ms.
        peer.waitFor(int(peer.received.size() + 1), int(std::max<qint64>(1, ms - t.elapsed())));
    }
    return false;
}

// Gives the command field of each received record in arrival order, for checks and failure text.
QStringList commands(const RecordSink &peer)
{
    QStringList out;
    for (const RecordSink::Received &r : peer.received)
        out << r.record.f0;
    return out;
}

} // namespace

// Lets Case be held in a test data column.
Q_DECLARE_METATYPE(Case)

void tst_QueueGuardProcess::queueAndListHoldAgainstOthersNames_data()
{
    QTest::addColumn<Case>("which");
    QTest::addColumn<QString>("bound");
    QTest::newRow("impostor and a queued message")
        << Case::ImpostorAndQueuedMessage
        << "a queued message goes unasked only to where its user was last known";
    QTest::newRow("the user back where he was")
        << Case::UserBackWhereHeWas << "the same message reaches him there at once";
    QTest::newRow("a flood of new names against real users")
        << Case::NameFloodAgainstRealUsers
        << "at most 500 users met, and names met once never push out users met on several days";
}

void tst_QueueGuardProcess::queueAndListHoldAgainstOthersNames()
{
    QFETCH(Case, which);
    QFETCH(QString, bound);
    qInfo("bound: %s", qPrintable(bound));
    // Each sink binds its own address, so the copy's replies to each peer arrive apart.
    RecordSink known{QHostAddress(kKnown)};
    RecordSink stranger{QHostAddress(kStranger)};
    RecordSink alice{QHostAddress(kAlice)};
    QVERIFY(known.isBound() && stranger.isBound() && alice.isBound());
    VelmoraProcess copy(kCopy, kKnown);
    // The queue folder name matches the name and computer that the LGN records below give.
    const QString queue = dataFolder(copy) + QStringLiteral("/ALICE@PC1");
    const QString message = queue + QStringLiteral("/instant.mes");
    QStringList realLines;
    if (which == Case::NameFloodAgainstRealUsers) {
        // Colleagues the copy has met on several days, as its last run left them.
        QStringList seen;
        for (int i = 0; i < kRealUsers; ++i) {
            const QString key = QStringLiteral("REAL%1@OFFICE").arg(i);
            realLines << key + QStringLiteral("\tMALE\tREAL %1\tSALES").arg(i);
            seen << key + QStringLiteral("\t5\t2026-12-01\t10.0.0.%1").arg(i + 1);
        }
        QVERIFY(writeFile(listFile(copy), realLines.join(QStringLiteral("\r\n")).toLatin1()));
        QVERIFY(writeFile(listFile(copy) + QStringLiteral(".seen"),
                          seen.join(QStringLiteral("\r\n")).toLatin1()));
    } else {
        // Queued while Alice was last known at her own address.
        QVERIFY(writeFile(message, "{\\rtf1 the plan}"));
        QVERIFY(writeFile(queue + QStringLiteral("/last address"), kAlice.toLatin1()));
    }
    QVERIFY(copy.start({QStringLiteral("/m")}));
    // The copy must announce itself to the known peer with LGN before it is spoken to.
    QVERIFY(known.waitForCommand(QStringLiteral("LGN"), 10000) >= 0);
    known.sendRecord(userRecord(QStringLiteral("USR"), kKnown, QStringLiteral("PEERUSER")),
                     QHostAddress(kCopy));
    QVERIFY(answersWithin(known, kKnown, 5000));

    switch (which) {
    case Case::ImpostorAndQueuedMessage:
        stranger.sendRecord(userRecord(QStringLiteral("LGN"), kStranger, QStringLiteral("ALICE"),
                                       QStringLiteral("PC1")),
                            QHostAddress(kCopy));
        QVERIFY(stranger.waitForCommand(QStringLiteral("USR"), 5000) >= 0);
        // keep is true so the USR already received stays, and the CHF check below sees all the
        // stranger got.
        QVERIFY(answersWithin(stranger, kStranger, 5000, true));
        QVERIFY2(!commands(stranger).contains(QStringLiteral("CHF")),
                 qPrintable(commands(stranger).join(' ')));
        // The message must still be on disk, since the stranger used Alice's name from another
        // address.
        QVERIFY(QFile::exists(message));
        break;
    case Case::UserBackWhereHeWas: {
        alice.sendRecord(userRecord(QStringLiteral("LGN"), kAlice, QStringLiteral("ALICE"),
                                    QStringLiteral("PC1")),
                         QHostAddress(kCopy));
        const int chf = alice.waitForCommand(QStringLiteral("CHF"), 5000);
        QVERIFY(chf >= 0);
        QCOMPARE(alice.received.at(chf).record.f1, QStringLiteral("{\\rtf1 the plan}"));
        // Polled, as the file may go a little after CHF is sent.
        QTRY_VERIFY(!QFile::exists(message));
        break;
    }
    case Case::NameFloodAgainstRealUsers:
        // 1400 names, well over 500; after names 99, 199 and so on up to 1399 a refresh must be
        // answered, fourteen checks in all.
        for (int i = 0; i < 1400; ++i) {
            stranger.sendRecord(
                userRecord(QStringLiteral("USR"), kStranger, QStringLiteral("U%1").arg(i)),
                QHostAddress(kCopy));
            if (i % 100 == 99)
                QVERIFY(answersWithin(stranger, kStranger, 5000));
        }
        break;
    }

    QVERIFY2(answersWithin(known, kKnown, TestTime::scaled(1000)),
             "no answer to a refresh within a second");

    if (which == Case::NameFloodAgainstRealUsers) {
        // The list is read only after the copy has exited, so the file is as it left it.
        copy.terminate();
        QVERIFY(copy.waitForFinished(10000));
        QFile list(listFile(copy));
        QVERIFY(list.open(QIODevice::ReadOnly));
        // Split on CRLF as written; a trailing CRLF would add one empty line to the count.
        const QStringList lines = QString::fromLatin1(list.readAll()).split(QStringLiteral("\r\n"));
        QVERIFY2(lines.size() <= 500, qPrintable(QString::number(lines.size())));
        // Every colleague stays, where the list had him.
        QCOMPARE(lines.mid(0, kRealUsers), realLines);
    }
}

VELMORA_TEST(tst_QueueGuardProcess)
#include "tst_QueueGuardProcess.moc"
