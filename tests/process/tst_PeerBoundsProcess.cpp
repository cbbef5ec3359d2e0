#include "ProcessPeer.h"

#include "core/MessageRecord.h"
#include "core/PluginLink.h"
#include "platform/Cp1252.h"

#include "support/FullDisk.h"
#include "support/RecordSink.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QTcpServer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

// What a peer, a local process or a full disk can make the real program lose
// or hold. Each row names its bound, plays its case against the program from
// plain sockets, and then the bound must hold, a known user's ping must be
// answered within a second, the window's thread must have handled it all and
// answer a message within three, and the program must not have grown by 64 MB.
class tst_PeerBoundsProcess : public QObject
{
    Q_OBJECT
private slots:
    void boundHoldsAndCopyAnswers_data();
    void boundHoldsAndCopyAnswers();
};

namespace {

using namespace ProcessPeer;

const QString kCopy = TestNetwork::address(41);
const QString kKnown = TestNetwork::address(42);
const QString kStranger = TestNetwork::address(43);
const QString kOther = TestNetwork::address(44);
const QString kAlice = TestNetwork::address(45);
constexpr int kRealUsers = 20;

// One running copy, the peers around it and what a row keeps for its end.
struct Office
{
    RecordSink known{QHostAddress(kKnown)};
    RecordSink stranger{QHostAddress(kStranger)};
    RecordSink alice{QHostAddress(kAlice)};
    // The copy's home on a small disk of its own, for the rows that fill it.
    std::unique_ptr<FullDisk::Mount> disk;
    VelmoraProcess copy{kCopy, kKnown};
    // The settings the copy starts with: receipts for offline messages on,
    // so the window's thread answers one (see windowAnswersWithin).
    QByteArray ini = "[Options]\nGenOptAck=1\n";
    // What a row noted before its case: file paths as the copy sees them,
    // with their bytes, or the lines a list must start with.
    QList<std::pair<QString, QByteArray>> kept;
    QStringList realLines;

    // Where this test finds path, a path as the copy sees it.
    QString at(const QString &path) const { return disk ? disk->outside(path) : path; }
    QString data() const { return copy.home() + QStringLiteral("/Documents/Velmo"); }
    QString received() const { return data() + QStringLiteral("/Received files"); }
    QString queue() const { return data() + QStringLiteral("/ALICE@PC1"); }
    QString config() const { return copy.home() + QStringLiteral("/.config/Velmora"); }
    // The copy names its offline-user list after its own user.
    QString list() const
    {
        QString user = qEnvironmentVariable("USER");
        if (user.isEmpty()) {
            const passwd *pw = ::getpwuid(::getuid());
            user = pw ? QString::fromLocal8Bit(pw->pw_name) : QString();
        }
        return data() + QLatin1Char('/') + user.toUpper() + QStringLiteral("@TESTHOST");
    }
    bool put(const QString &path, const QByteArray &bytes) const
    {
        QDir().mkpath(QFileInfo(at(path)).path());
        QFile file(at(path));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    QByteArray bytesOf(const QString &path) const
    {
        QFile file(at(path));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
};

using Step = void (*)(Office &);
struct Case
{
    Step play = nullptr;
    // Before the copy starts, and once it answered after its case.
    Step prepare = nullptr;
    Step after = nullptr;
    // The copy's home on a tmpfs of this size.
    qint64 diskBytes = 0;
};

// True when the window's thread answers an offline message from the known
// user with its receipt within ms. The socket's reader answers pings by
// itself, but this receipt comes only once the window's thread has handled
// every record that came before the message.
bool windowAnswersWithin(RecordSink &known, int ms)
{
    known.received.clear();
    MessageRecord message = userRecord(QStringLiteral("CHF"), kKnown, QStringLiteral("PEERUSER"));
    message.f1 = QStringLiteral("{\\rtf1 are you there?}");
    message.f4 = QStringLiteral("PEER");
    message.f6 = QStringLiteral("end");
    message.f8 = QStringLiteral("SALES");
    known.sendRecord(message, QHostAddress(kCopy));
    return known.waitForCommand(QStringLiteral("MOP"), ms) >= 0;
}

QStringList commands(const RecordSink &peer)
{
    QStringList out;
    for (const RecordSink::Received &r : peer.received)
        out << r.record.f0;
    return out;
}

// One contact item of n records.
QByteArray contacts(int n, int from = 0)
{
    QByteArray item;
    for (int i = 0; i < n; ++i)
        item +=
            (i ? "\x81" : "") + QByteArray("|Mr|First") + QByteArray::number(from + i) + "||Last";
    return item;
}

// Sends one datagram from a plain socket bound to address; false when the
// address cannot be taken.
bool sendFrom(const QString &address, const QByteArray &datagram)
{
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, address.toLatin1().constData(), &local.sin_addr);
    sockaddr_in to = local;
    to.sin_port = htons(7000);
    inet_pton(AF_INET, kCopy.toLatin1().constData(), &to.sin_addr);
    const bool ok = fd >= 0 &&
                    bind(fd, reinterpret_cast<const sockaddr *>(&local), sizeof local) == 0 &&
                    sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                           reinterpret_cast<const sockaddr *>(&to), sizeof to) == datagram.size();
    if (fd >= 0)
        close(fd);
    return ok;
}

void longChatWord(Office &o)
{
    MessageRecord piece = userRecord(QStringLiteral("CHT"), kKnown, QString());
    piece.f3 = QStringLiteral("PEER");
    piece.f7 = QStringLiteral("PEERUSER");
    piece.f8 = QStringLiteral("SALES");
    const QString word(4000, QLatin1Char('w'));
    for (int i = 0; i < 126; ++i) {
        piece.f1 = i == 0 ? QStringLiteral("{\\rtf1 ") + word.mid(7) : word;
        piece.f6 = i == 125 ? QStringLiteral("end") : QString();
        piece.f5 = i == 125 ? QStringLiteral("0") : QString();
        o.known.sendRecord(piece, QHostAddress(kCopy));
    }
}

void itemsFromStranger(Office &o)
{
    for (int i = 0; i < 20; ++i) {
        TransferClient c(kStranger, kCopy);
        QVERIFY(c.connected());
        QCOMPARE(c.offer("Contact", "c", 10), QByteArray("RST"));
    }
    QCOMPARE(filesUnder(o.received()), 0);
    QCOMPARE(filesUnder(o.copy.home(), QStringLiteral("*.vcf")), 0);
}

void contactOfManyRecords(Office &o)
{
    const QByteArray item = contacts(2000);
    TransferClient c(kKnown, kCopy);
    QVERIFY(c.connected());
    QCOMPARE(c.offer("Contact", "c", item.size()), QByteArray("RQD"));
    c.send(item);
    QCOMPARE(c.code(TestTime::program(20000)), QByteArray("CSE"));
    QCOMPARE(filesUnder(o.copy.home(), QStringLiteral("*.vcf")), 2000);
    QCOMPARE(filesUnder(o.received()), 0);
}

void offerAndLeave(Office &)
{
    for (int i = 0; i < 60; ++i) {
        TransferClient c(kStranger, kCopy);
        QVERIFY(c.connected());
        c.offer("File", "f" + QByteArray::number(i), 1000);
    }
}

void heldConnections(Office &)
{
    std::vector<std::unique_ptr<TransferClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<TransferClient>(kStranger, kCopy));
        QVERIFY(held.back()->connected());
        QCOMPARE(held.back()->code(), QByteArray("UDT"));
    }
    TransferClient fifth(kStranger, kCopy);
    QVERIFY(fifth.closedWithin(TestTime::program(5000)));
    TransferClient other(kKnown, kCopy);
    QVERIFY(other.connected());
    QCOMPARE(other.code(), QByteArray("UDT"));
}

void heldOffers(Office &)
{
    std::vector<std::unique_ptr<TransferClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<TransferClient>(kKnown, kCopy));
        QVERIFY(held.back()->connected());
        QCOMPARE(held.back()->offer("File", "f" + QByteArray::number(i), 1000), QByteArray());
    }
    TransferClient fifth(kKnown, kCopy);
    QVERIFY(fifth.closedWithin(TestTime::program(5000)));
    TransferClient other(kOther, kCopy);
    QVERIFY(other.connected());
    QCOMPARE(other.offer("File", "g", 1000), QByteArray());
    // The held offers are still open: they wait for the user.
    for (auto &c : held)
        QVERIFY(!c->closedWithin(10));
}

void slowSender(Office &)
{
    TransferClient c(kKnown, kCopy);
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
}

void contactFlood(Office &o)
{
    TransferClient c(kKnown, kCopy);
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
        QCOMPARE(c.code(TestTime::program(60000)), QByteArray("CSE"));
    }
    QVERIFY(c.closedWithin(TestTime::program(5000)));
    QCOMPARE(filesUnder(o.copy.home(), QStringLiteral("*.vcf")), 10000);
}

// Colleagues the copy has met on several days, as its last run left them.
void realUsers(Office &o)
{
    QStringList seen;
    for (int i = 0; i < kRealUsers; ++i) {
        const QString key = QStringLiteral("REAL%1@OFFICE").arg(i);
        o.realLines << key + QStringLiteral("\tMALE\tREAL %1\tSALES").arg(i);
        seen << key + QStringLiteral("\t5\t%1\t10.0.0.%2")
                          .arg(QDate::currentDate().addDays(-14).toString(Qt::ISODate))
                          .arg(i + 1);
    }
    QVERIFY(o.put(o.list(), o.realLines.join(QStringLiteral("\r\n")).toLatin1()));
    QVERIFY(
        o.put(o.list() + QStringLiteral(".seen"), seen.join(QStringLiteral("\r\n")).toLatin1()));
}

void nameFlood(Office &o)
{
    for (int i = 0; i < 1400; ++i) {
        // Answers rather than log-ins: the log-in's pop-up has a bound of its own.
        MessageRecord r =
            userRecord(QStringLiteral("USR"), kStranger, QStringLiteral("U%1").arg(i));
        // Every other one claims a display name of 60,000 characters.
        r.f4 = i % 2 ? QString(60000, QLatin1Char('n')) : QStringLiteral("N%1").arg(i);
        o.stranger.sendRecord(r, QHostAddress(kCopy));
        if (i % 100 == 99)
            QVERIFY(answersWithin(o.stranger, kStranger, kCopy, TestTime::program(5000)));
    }
}

// The copy still ends when asked, and in time.
void endsWhenAsked(Office &o)
{
    o.copy.terminate();
    QVERIFY(o.copy.waitForFinished(TestTime::program(10000)));
}

void listKeptRealUsers(Office &o)
{
    endsWhenAsked(o);
    if (QTest::currentTestFailed())
        return;
    const QByteArray list = o.bytesOf(o.list());
    const QStringList lines = QString::fromLatin1(list).split(QStringLiteral("\r\n"));
    QVERIFY2(lines.size() <= 500, qPrintable(QString::number(lines.size())));
    QVERIFY(list.size() < 100 * 1024);
    // Every colleague stays, where the list had him.
    QCOMPARE(lines.mid(0, kRealUsers), o.realLines);
}

void queuedFiles(Office &o)
{
    QVERIFY(o.put(o.queue() + QStringLiteral("/File@D@plan.txt"), "plan"));
    QVERIFY(o.put(o.queue() + QStringLiteral("/last address"), kOther.toLatin1()));
}

void filesClaimedElsewhere(Office &o)
{
    QTcpServer alice;
    QVERIFY(alice.listen(QHostAddress(kStranger), 7001));
    o.stranger.sendRecord(userRecord(QStringLiteral("LGN"), kStranger, QStringLiteral("ALICE"),
                                     QStringLiteral("PC1")),
                          QHostAddress(kCopy));
    QVERIFY(o.stranger.waitForCommand(QStringLiteral("USR"), TestTime::program(5000)) >= 0);
    QVERIFY(answersWithin(o.stranger, kStranger, kCopy, TestTime::program(5000)));
    QVERIFY(!alice.waitForNewConnection(500));
    QVERIFY(QFile::exists(o.queue() + QStringLiteral("/File@D@plan.txt")));
}

// Queued while Alice was last known at her own address.
void queuedMessage(Office &o)
{
    QVERIFY(o.put(o.queue() + QStringLiteral("/instant.mes"), "{\\rtf1 the plan}"));
    QVERIFY(o.put(o.queue() + QStringLiteral("/last address"), kAlice.toLatin1()));
}

void impostorThenAlice(Office &o)
{
    const QString message = o.queue() + QStringLiteral("/instant.mes");
    o.stranger.sendRecord(userRecord(QStringLiteral("LGN"), kStranger, QStringLiteral("ALICE"),
                                     QStringLiteral("PC1")),
                          QHostAddress(kCopy));
    QVERIFY(o.stranger.waitForCommand(QStringLiteral("USR"), TestTime::program(5000)) >= 0);
    // The copy takes records in the order they came: once Alice has her
    // message, the impostor's log-in was handled before it.
    o.alice.sendRecord(
        userRecord(QStringLiteral("LGN"), kAlice, QStringLiteral("ALICE"), QStringLiteral("PC1")),
        QHostAddress(kCopy));
    const int chf = o.alice.waitForCommand(QStringLiteral("CHF"), TestTime::program(5000));
    QVERIFY2(chf >= 0, "Alice at her own address did not get her message at once");
    QCOMPARE(o.alice.received.at(chf).record.f1, QStringLiteral("{\\rtf1 the plan}"));
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(message), TestTime::program(5000));
    QVERIFY2(!commands(o.stranger).contains(QStringLiteral("CHF")),
             qPrintable(commands(o.stranger).join(' ')));
}

// The copy starts again on the same home, and the known user is met again.
void startAgain(Office &o)
{
    o.known.received.clear();
    QVERIFY(o.copy.start({QStringLiteral("/m")}));
    QVERIFY(o.known.waitForCommand(QStringLiteral("LGN"), TestTime::program(10000)) >= 0);
    o.known.sendRecord(userRecord(QStringLiteral("USR"), kKnown, QStringLiteral("PEERUSER")),
                       QHostAddress(kCopy));
    QVERIFY(answersWithin(o.known, kKnown, kCopy, TestTime::program(5000)));
}

// The copy ends as at night and starts again.
void restart(Office &o)
{
    o.copy.terminate();
    QVERIFY(o.copy.waitForFinished(TestTime::program(10000)));
    startAgain(o);
}

// What the copy keeps of a user beside its list: his line of the file of days.
QStringList seenLine(const Office &o, const QString &key)
{
    const QString seen = QString::fromLatin1(o.bytesOf(o.list() + QStringLiteral(".seen")));
    for (const QString &line : seen.split(QStringLiteral("\r\n"))) {
        if (line.startsWith(key + QLatin1Char('\t')))
            return line.split(QLatin1Char('\t'));
    }
    return {};
}

void impostorComesGoesAndComesBack(Office &o)
{
    auto alice = [](const QString &command, const QString &ip) {
        return userRecord(command, ip, QStringLiteral("ALICE"), QStringLiteral("PC1"));
    };
    // Alice is met at her own address and leaves; then another copy comes
    // and goes under her names.
    o.alice.sendRecord(alice(QStringLiteral("LGN"), kAlice), QHostAddress(kCopy));
    QVERIFY(o.alice.waitForCommand(QStringLiteral("USR"), TestTime::program(5000)) >= 0);
    o.alice.sendRecord(alice(QStringLiteral("QUT"), kAlice), QHostAddress(kCopy));
    o.stranger.sendRecord(alice(QStringLiteral("LGN"), kStranger), QHostAddress(kCopy));
    QVERIFY(o.stranger.waitForCommand(QStringLiteral("USR"), TestTime::program(5000)) >= 0);
    o.stranger.sendRecord(alice(QStringLiteral("QUT"), kStranger), QHostAddress(kCopy));
    QVERIFY(answersWithin(o.stranger, kStranger, kCopy, TestTime::program(5000)));

    // The next morning a message and a file wait for her, noted with the
    // address the copy knows her at, as the instant-message window notes it
    // when she is off line.
    o.copy.terminate();
    QVERIFY(o.copy.waitForFinished(TestTime::program(10000)));
    const QStringList line = seenLine(o, QStringLiteral("ALICE@PC1"));
    QVERIFY2(line.size() >= 4, qPrintable(line.join(' ')));
    QVERIFY(o.put(o.queue() + QStringLiteral("/instant.mes"), "{\\rtf1 the plan}"));
    QVERIFY(o.put(o.queue() + QStringLiteral("/File@D@plan.txt"), "plan"));
    QVERIFY(o.put(o.queue() + QStringLiteral("/last address"), line.at(3).toLatin1()));
    startAgain(o);
    if (QTest::currentTestFailed())
        return;

    // The other copy announces itself as Alice again: it gets nothing.
    QTcpServer impostorFiles;
    QVERIFY(impostorFiles.listen(QHostAddress(kStranger), 7001));
    o.stranger.received.clear();
    o.stranger.sendRecord(alice(QStringLiteral("LGN"), kStranger), QHostAddress(kCopy));
    QVERIFY(o.stranger.waitForCommand(QStringLiteral("USR"), TestTime::program(5000)) >= 0);
    QVERIFY(answersWithin(o.stranger, kStranger, kCopy, TestTime::program(5000)));
    QVERIFY2(!impostorFiles.waitForNewConnection(500), "a queued file went to the impostor");
    QVERIFY2(!commands(o.stranger).contains(QStringLiteral("CHF")),
             qPrintable(commands(o.stranger).join(' ')));

    // Alice at her own address gets her message at once.
    o.alice.received.clear();
    o.alice.sendRecord(alice(QStringLiteral("LGN"), kAlice), QHostAddress(kCopy));
    const int chf = o.alice.waitForCommand(QStringLiteral("CHF"), TestTime::program(5000));
    QVERIFY2(chf >= 0, "Alice at her own address did not get her message at once");
    QCOMPARE(o.alice.received.at(chf).record.f1, QStringLiteral("{\\rtf1 the plan}"));
}

// A stranger whose display names carry a TAB and line breaks, as if to write
// lines of his own into the list of offline users.
void forgedNamesThenRestart(Office &o)
{
    for (int i = 0; i < 70; ++i) {
        MessageRecord r =
            userRecord(QStringLiteral("USR"), kStranger, QStringLiteral("EVE%1").arg(i));
        QString name = QStringLiteral("Eve");
        for (int line = 0; line < 7; ++line)
            name += QStringLiteral("\tSALES\r\nBOSS%1X%2@HQ\tMALE\tThe Boss").arg(i).arg(line);
        r.f4 = name;
        o.stranger.sendRecord(r, QHostAddress(kCopy));
    }
    QVERIFY(answersWithin(o.stranger, kStranger, kCopy, TestTime::program(5000)));
    restart(o);
    if (QTest::currentTestFailed())
        return;
    // Users met after the restart are remembered.
    for (int i = 0; i < 5; ++i)
        o.stranger.sendRecord(
            userRecord(QStringLiteral("USR"), kStranger, QStringLiteral("NEWCOMER%1").arg(i)),
            QHostAddress(kCopy));
    QVERIFY(answersWithin(o.stranger, kStranger, kCopy, TestTime::program(5000)));
}

void listKeptRealUsersAndNewcomers(Office &o)
{
    listKeptRealUsers(o);
    const QString list = QString::fromLatin1(o.bytesOf(o.list()));
    QVERIFY2(!list.contains(QStringLiteral("BOSS")) && !list.contains(QStringLiteral("EVE")),
             qPrintable(list.left(2000)));
    for (int i = 0; i < 5; ++i)
        QVERIFY2(list.contains(QStringLiteral("NEWCOMER%1@PEER\t").arg(i)),
                 qPrintable(list.right(2000)));
}

// Files of the user's own that look like ours, and one of ours.
void partFiles(Office &o)
{
    QVERIFY(
        o.put(o.received() + QStringLiteral("/big.iso.velmora-part"), QByteArray(1 << 20, 'x')));
    QVERIFY(o.put(o.received() + QStringLiteral("/backup.part"), "mine"));
}

void startRemovesOnlyOurParts(Office &o)
{
    // The copy answers pings from its socket's reader as soon as it has
    // announced itself; the clean-up of its start may still be under way.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(o.received()).entryList(QDir::Files), QStringList{"backup.part"},
                              5000);
    QCOMPARE(o.bytesOf(o.received() + QStringLiteral("/backup.part")), QByteArray("mine"));
}

void addinOn(Office &o)
{
    o.ini += "PlugIn=1\nGenOptUser=0\n";
}

void addinThatNeverReads(Office &o)
{
    // An office of 1500 users makes each answer large; they send from this
    // test's own loopback network.
    const QString net = kCopy.section(QLatin1Char('.'), 0, 1);
    for (int i = 0; i < 1500; ++i) {
        const QString ip = QStringLiteral("%1.%2.%3").arg(net).arg(i / 250 + 1).arg(i % 250 + 2);
        MessageRecord r = userRecord(QStringLiteral("USR"), ip, QStringLiteral("U%1").arg(i));
        r.f4 = QStringLiteral("Display name of U%1").arg(i);
        QVERIFY(sendFrom(ip, Cp1252::fromUnicode(BuildMessage(r))));
    }
    QVERIFY(answersWithin(o.known, kKnown, kCopy, TestTime::program(5000)));
    // The socket's reader answers as soon as the copy has sent its log-in;
    // the window's thread opens the add-in's port after it, once the rest of
    // the start (the first start's files among it) is done.
    QTRY_VERIFY_WITH_TIMEOUT(listensOn(kCopy, PluginLink::kPort), TestTime::program(10000));
    // The add-in: a plain socket that never reads and keeps little room for
    // what is sent to it.
    const int addin = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int small = 4096;
    setsockopt(addin, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(PluginLink::kPort);
    inet_pton(AF_INET, kCopy.toLatin1().constData(), &to.sin_addr);
    QVERIFY(::connect(addin, reinterpret_cast<const sockaddr *>(&to), sizeof to) == 0);
    MessageRecord ult;
    ult.f0 = QStringLiteral("ULT");
    const QByteArray request = Cp1252::fromUnicode(BuildMessage(ult));
    bool closed = false;
    for (int i = 0; i < 2000 && !closed; ++i) {
        closed = send(addin, request.constData(), size_t(request.size()), MSG_NOSIGNAL) < 0;
        // One request per read of the copy, as a slow add-in sends them; the
        // wait ends at once when the copy cuts the link.
        pollfd cut{addin, POLLRDHUP, 0};
        closed = closed || (poll(&cut, 1, 10) > 0 && (cut.revents & (POLLHUP | POLLERR)));
    }
    close(addin);
    QVERIFY2(closed, "the copy kept the link of an add-in that reads nothing");
}

void reminders(Office &o, const QString &text, int count)
{
    // RMD: f1 the text, f2 the sender's user name, f3 his host, f5 his group.
    MessageRecord reminder;
    reminder.f0 = QStringLiteral("RMD");
    reminder.f1 = text;
    reminder.f2 = QStringLiteral("PEERUSER");
    reminder.f3 = QStringLiteral("PEER");
    reminder.f4 = QStringLiteral("Peer");
    reminder.f5 = QStringLiteral("SALES");
    for (int i = 0; i < count; ++i)
        o.known.sendRecord(reminder, QHostAddress(kCopy));
}

void remindersOfOneLongWord(Office &o)
{
    QString word;
    for (int i = 0; i < 60000; ++i)
        word += QChar(u'a' + i % 26);
    reminders(o, word, 20);
}

void remindersOfShortWords(Office &o)
{
    QString words;
    while (words.size() < 16384)
        words += QStringLiteral("remind me ");
    reminders(o, words.left(16384), 40);
}

// The files the copy writes at exit, with 20 offline users and 40 reminders.
void userFiles(Office &o)
{
    o.copy.process().setChildProcessModifier(o.disk->enter());
    o.copy.process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(QDir().mkpath(o.at(o.copy.runtimeFolder())));
    QVERIFY(QFile::setPermissions(o.at(o.copy.runtimeFolder()),
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QByteArray users;
    for (int i = 0; i < 20; ++i)
        users += "USER" + QByteArray::number(i) + "@PC" + QByteArray::number(i) + "\tMALE\tUser " +
                 QByteArray::number(i) + "\tSALES\r\n";
    QByteArray rows;
    for (int i = 0; i < 40; ++i)
        rows += QStringLiteral("03/02/2030 %1:%2:00 AM\x81Title %3\x81"
                               "Details\x81\x81\x81"
                               "0\x81\x81"
                               "0\r\n")
                    .arg(1 + i / 6, 2, 10, QLatin1Char('0'))
                    .arg(i % 6 * 10, 2, 10, QLatin1Char('0'))
                    .arg(i)
                    .toLatin1();
    o.kept = {{o.list(), users},
              {o.copy.home() + QStringLiteral("/.local/share/Velmora/VL004.dat"), rows},
              {o.copy.settingsFile(), {}}};
    o.ini = "[Settings]\nFirstRun=Ok\n[Options]\nDispName=Ann\nGenOptAck=1\n";
    QVERIFY(o.put(o.list(), users));
    QVERIFY(o.put(o.kept[1].first, rows));
}

QString exitNotices(const Office &o)
{
    return o.config() + QStringLiteral("/ExitNotices.txt");
}

void diskFillsDuringAReceive(Office &o)
{
    // The start takes room for the notices of its exit once it runs on.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(o.at(exitNotices(o))).size() >= 16 * 1024,
                             TestTime::program(20000));
    for (auto &[path, bytes] : o.kept)
        bytes = o.bytesOf(path);
    QCOMPARE(o.kept[1].second.count('\n'), 40);

    // 256 KB left, and a mail of 1 MB from a known user.
    QVERIFY(FullDisk::Fill(o.at(o.copy.home()), 256 * 1024));
    const QByteArray mail(1 << 20, 'm');
    TransferClient c(kKnown, kCopy);
    QVERIFY(c.connected());
    QCOMPARE(c.offer("Message", "mail.msg", mail.size()), QByteArray("RQD"));
    c.send(mail);
    QCOMPARE(c.code(TestTime::program(10000)), QByteArray("BRK"));
    QVERIFY(c.closedWithin(TestTime::program(5000)));
    QCOMPARE(filesUnder(o.at(o.copy.home()), QStringLiteral("*.velmora-part")), 0);
    QVERIFY(FullDisk::Fill(o.at(o.copy.home())));
}

void fullDiskAtExit(Office &o)
{
    o.copy.terminate();
    QVERIFY(o.copy.waitForFinished(TestTime::program(20000)));
    for (const auto &[path, before] : o.kept)
        QVERIFY2(
            o.bytesOf(path) == before,
            qPrintable(
                QStringLiteral("%1 changed to %2 bytes").arg(path).arg(o.bytesOf(path).size())));
    const QByteArray errors = o.copy.process().readAllStandardError();
    QVERIFY2(errors.contains("The list of offline users could not be saved") &&
                 errors.contains("No space left"),
             errors.constData());
    QVERIFY2(o.bytesOf(exitNotices(o)).contains("The list of offline users could not be saved"),
             o.bytesOf(exitNotices(o)).constData());

    // With room again, the next start takes the notice (and shows it).
    QVERIFY(QFile::remove(o.at(o.copy.home() + QStringLiteral("/filler"))));
    VelmoraProcess again(kCopy, kKnown, &o.copy);
    again.process().setChildProcessModifier(o.disk->enter());
    QVERIFY(again.start({QStringLiteral("/m")}));
    QTRY_VERIFY_WITH_TIMEOUT(o.bytesOf(exitNotices(o)).trimmed().isEmpty(),
                             TestTime::program(20000));
    again.terminate();
    QVERIFY(again.waitForFinished(TestTime::program(20000)));
}

} // namespace

Q_DECLARE_METATYPE(Case)

void tst_PeerBoundsProcess::boundHoldsAndCopyAnswers_data()
{
    QTest::addColumn<Case>("which");
    QTest::addColumn<QString>("bound");
    QTest::newRow("chat word") << Case{longChatWord}
                               << "one unbroken word of 500K characters in one chat message";
    QTest::newRow("stranger items")
        << Case{itemsFromStranger} << "items from a sender nobody knows are refused, none stored";
    QTest::newRow("big contact") << Case{contactOfManyRecords}
                                 << "an address book of 2,000 cards arrives whole";
    QTest::newRow("offer and leave")
        << Case{offerAndLeave} << "60 files offered and left at once hold nothing";
    QTest::newRow("held connections")
        << Case{heldConnections}
        << "4 connections per address: the fifth is closed, another sender is still greeted";
    QTest::newRow("name flood") << Case{nameFlood, realUsers, listKeptRealUsers}
                                << "1,400 new names, half with 60,000-letter display names: at "
                                   "most 500 users and 100 KB kept, and users met on several days "
                                   "stay first, in order";
    QTest::newRow("queued files")
        << Case{filesClaimedElsewhere, queuedFiles}
        << "queued files go unasked only to the address their user was last known at";
    QTest::newRow("impostor") << Case{impostorThenAlice, queuedMessage}
                              << "a queued message goes unasked only to the address its user "
                                 "was last known at, and reaches him there at once";
    QTest::newRow("impostor comes back")
        << Case{impostorComesGoesAndComesBack}
        << "another address that came and went under a user's names is not where what is "
           "queued for him goes unasked: the address he was first met at is";
    QTest::newRow("forged names")
        << Case{forgedNamesThenRestart, realUsers, listKeptRealUsersAndNewcomers}
        << "display names with a TAB and line breaks write no lines into the list of offline "
           "users, and after a restart the users met are still remembered";
    QTest::newRow("kept part") << Case{startRemovesOnlyOurParts, partFiles}
                               << "start removes only its own unfinished receives";
    QTest::newRow("contact flood") << Case{contactFlood}
                                   << "10,000 cards per connection: two address books of 5,000 "
                                      "arrive, the third is refused";
    QTest::newRow("held offers")
        << Case{heldOffers}
        << "4 connections per sender, offers waiting for the user included: the fifth is closed, "
           "another sender's offer comes through";
    QTest::newRow("slow sender") << Case{slowSender}
                                 << "under 1 KB in 30 s is idle however often a byte comes";
    QTest::newRow("add-in") << Case{addinThatNeverReads, addinOn}
                            << "more than 8 MB waiting for an add-in that never reads cuts "
                               "its link";
    QTest::newRow("reminder word")
        << Case{remindersOfOneLongWord, nullptr, endsWhenAsked}
        << "20 reminders of one 60,000-letter word are cut and broken anywhere";
    QTest::newRow("long reminders") << Case{remindersOfShortWords, nullptr, endsWhenAsked}
                                    << "40 reminders of 16,384 characters in short words";
    QTest::newRow("full disk") << Case{diskFillsDuringAReceive, userFiles, fullDiskAtExit, 4 << 20}
                               << "a disk that fills during a receive or before the exit: the "
                                  "part goes, the sender hears BRK, every file keeps its bytes "
                                  "and the next start tells the user";
}

void tst_PeerBoundsProcess::boundHoldsAndCopyAnswers()
{
    QFETCH(Case, which);
    QFETCH(QString, bound);
    qInfo("bound: %s", qPrintable(bound));
    Office o;
    QVERIFY(o.known.isBound() && o.stranger.isBound() && o.alice.isBound());
    if (which.diskBytes > 0) {
        o.disk = std::make_unique<FullDisk::Mount>(o.copy.home(), which.diskBytes);
        if (!o.disk->refused().isEmpty())
            QSKIP(qPrintable(QStringLiteral("no tmpfs in a mount namespace here: ") +
                             o.disk->refused()));
    }
    if (which.prepare) {
        which.prepare(o);
        if (QTest::currentTestFailed())
            return;
    }
    QVERIFY(o.put(o.copy.settingsFile(), o.ini));
    QVERIFY(o.copy.start({QStringLiteral("/m")}));
    QVERIFY(o.known.waitForCommand(QStringLiteral("LGN"), TestTime::program(10000)) >= 0);
    o.known.sendRecord(userRecord(QStringLiteral("USR"), kKnown, QStringLiteral("PEERUSER")),
                       QHostAddress(kCopy));
    QVERIFY(answersWithin(o.known, kKnown, kCopy, TestTime::program(5000)));
    const qint64 pid = o.copy.processId();
    const qint64 rssBefore = residentKb(pid);

    which.play(o);
    if (QTest::currentTestFailed())
        return;

    QVERIFY2(answersWithin(o.known, kKnown, kCopy, TestTime::scaled(1000)),
             "no answer to a known user's ping within 1 s");
    // Forty reminder windows of 16 KB each take the window's thread most of a
    // second at rest and more than 3 s beside eight busy workers with other
    // tests running; a reminder laid out the slow way took it ten at rest.
    QVERIFY2(windowAnswersWithin(o.known, TestTime::program(6000)),
             "the window's thread did not answer an offline message within 6 s");
    // The process keeps its size: a bound, not a growth with the attack.
    const qint64 rssAfter = residentKb(pid);
    QVERIFY2(rssAfter - rssBefore < 64 * 1024,
             qPrintable(QStringLiteral("%1 KB -> %2 KB").arg(rssBefore).arg(rssAfter)));
    if (which.after)
        which.after(o);
}

VELMORA_TEST(tst_PeerBoundsProcess)
#include "tst_PeerBoundsProcess.moc"
