#include "core/DatagramQueue.h"
#include "core/DepartureTrim.h"
#include "core/MessageRecord.h"
#include "core/ProgramStart.h"
#include "core/UdpTransport.h"
#include "core/clsEvent.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"
#include "platform/ReaderPriority.h"
#include "support/FakeClock.h"

#include "support/RecordSink.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// A copy on 127.x.0.2 that knows the peer on 127.x.0.3, whose chat records
// it takes in like any other.
class tst_UdpTransport : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void queueKeepsItsBoundsAndWakesOncePerIdle();
    void floodIsDroppedPastTheBoundAndPingIsStillAnswered();
    void eventLoopGetsItsTurnWhileABacklogIsDelivered();
    void datagramsOfEverySizeArriveWholeAndInOrder();
    void exitHandlesTheBacklogThatCameBeforeIt();
    void exitTakesWhatTheReaderLeftOnTheSocket();
    void exitSaysItsLogOutToEveryKnownUser_data();
    void exitSaysItsLogOutToEveryKnownUser();
    void sendersTakeTurnsAndTheHeaviestMakesRoom();
    void eachSenderGetsBackWhatATakeFreed_data();
    void eachSenderGetsBackWhatATakeFreed();
    void colleagueLosesNoneWhateverTheFlooders_data();
    void colleagueLosesNoneWhateverTheFlooders();
    void colleagueLinesComeThroughFloodsFromLoggedInAddresses_data();
    void colleagueLinesComeThroughFloodsFromLoggedInAddresses();
    void readerRunsAheadOfOrdinaryThreads();
    void readerGoesBackToItsPriority();
    void readerGivesBackItsHeapWhenAskedAndReadsOn();
    void readerGivesBackItsHeapOnceACrowdHasLeft();

private:
    const UdpTransport &transport() const { return *mCopy->ctx().startForm->wnsTransfer(); }
    QByteArray chatFromPeer(const QString &text) const;
    // Has the peer send chat records "0", "1", … and waits until the reader
    // has queued them all, without letting a slice run.
    void queueBacklog(int total);

    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<RecordSink> mPeer;
};

namespace {

// The nice values of this process's threads, from /proc.
QList<int> threadNiceValues()
{
    QList<int> values;
    const QStringList tasks =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &task : tasks) {
        QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // After the name in parentheses: state is the first field, nice the 17th.
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        values.append(fields.value(16).toInt());
    }
    return values;
}

DatagramQueue::Item itemOf(qsizetype bytes)
{
    return {QByteArray(bytes, 'x'), QHostAddress(QStringLiteral("127.0.0.9")), false};
}

} // namespace

void tst_UdpTransport::init()
{
    mCopy = std::make_unique<TestCopy>();
    QVERIFY(ModCommon::Main(mCopy->ctx()));
    // The copy hears its own log-in; after that only the peer talks to it.
    QSignalSpy heard(mCopy->ctx().startForm.get(), &frmStart::recordArrived);
    QTRY_COMPARE(heard.size(), 1);
    mPeer = std::make_unique<RecordSink>(TestNetwork::hostAddress(3));
    QVERIFY(mPeer->isBound());
    auto known = std::make_shared<clsUser>();
    known->HostIp = TestNetwork::address(3);
    known->setUsername(QStringLiteral("mallory"));
    known->setHostname(QStringLiteral("PC3"));
    known->Active = true;
    mCopy->ctx().Users.add(known->HostIp, known);
}

void tst_UdpTransport::cleanup()
{
    mPeer.reset();
    mCopy.reset();
}

QByteArray tst_UdpTransport::chatFromPeer(const QString &text) const
{
    MessageRecord chat;
    chat.f0 = QStringLiteral("CHT");
    chat.f1 = text;
    chat.f2 = TestNetwork::address(3);
    chat.f3 = QStringLiteral("PC3");
    chat.f6 = QStringLiteral("end");
    chat.f7 = QStringLiteral("MALLORY");
    return Cp1252::fromUnicode(BuildMessage(chat));
}

void tst_UdpTransport::queueBacklog(int total)
{
    constexpr int chunk = 100; // well inside the socket's buffer
    const QDeadlineTimer deadline(10000);
    for (int sent = 0; sent < total && !deadline.hasExpired();) {
        for (int i = 0; i < chunk; ++i, ++sent)
            mPeer->sendRaw(chatFromPeer(QString::number(sent)), mCopy->address());
        while (transport().queue().size() + qsizetype(transport().queue().dropped()) < sent &&
               !deadline.hasExpired())
            std::this_thread::yield();
    }
}

void tst_UdpTransport::queueKeepsItsBoundsAndWakesOncePerIdle()
{
    using P = DatagramQueue::Pushed;
    constexpr qsizetype each = 100 + DatagramQueue::kRecordOverhead;

    // Three records fit, the fourth is one too many.
    DatagramQueue byCount({3, 100 * each}, {3, 100 * each});
    QCOMPARE(byCount.push(itemOf(100)), P::QueuedAndIdle);
    QCOMPARE(byCount.push(itemOf(100)), P::Queued);
    QCOMPARE(byCount.push(itemOf(100)), P::Queued);
    QCOMPARE(byCount.push(itemOf(100)), P::Dropped);
    QCOMPARE(byCount.dropped(), 1u);

    // Bytes run out first: the big one is dropped, a small one still fits.
    DatagramQueue byBytes({100, 2 * each}, {100, 2 * each});
    QCOMPARE(byBytes.push(itemOf(100)), P::QueuedAndIdle);
    QCOMPARE(byBytes.push(itemOf(101)), P::Dropped);
    QCOMPARE(byBytes.push(itemOf(100)), P::Queued);
    QCOMPARE(byBytes.peakBytes(), 2 * each);

    // Taking frees room in order; only the take that finds it empty makes
    // the queue idle, and only then does the next push ask for a hand-over.
    QCOMPARE(byCount.take()->datagram.size(), 100);
    QCOMPARE(byCount.push(itemOf(7)), P::Queued);
    for (int i = 0; i < 2; ++i)
        QVERIFY(byCount.take().has_value());
    QCOMPARE(byCount.take()->datagram.size(), 7);
    QCOMPARE(byCount.push(itemOf(1)), P::Queued); // no take has found it empty yet
    QVERIFY(byCount.take().has_value());
    QVERIFY(!byCount.take().has_value());
    QCOMPARE(byCount.push(itemOf(1)), P::QueuedAndIdle);
    QCOMPARE(byCount.peakRecords(), 3);

    // A read of three datagrams meets room for two: the first two are kept
    // and come out in order, each with its sender; the third is dropped and
    // counted.
    DatagramQueue batches({2, 100 * each}, {2, 100 * each});
    DatagramQueue::Batch read;
    read.entries.push_back({"alpha", 1, false});
    read.entries.push_back({"beta", 1, true});
    read.entries.push_back({"gamma", 1, false});
    QCOMPARE(batches.push(std::move(read)), P::QueuedAndIdle);
    QCOMPARE(batches.dropped(), 1u);
    QCOMPARE(batches.size(), 2);
    const auto first = batches.take();
    const auto second = batches.take();
    QCOMPARE(first->datagram, QByteArray("alpha"));
    QCOMPARE(first->source, QHostAddress(quint32(1)));
    QVERIFY(!first->answered);
    QCOMPARE(second->datagram, QByteArray("beta"));
    QVERIFY(second->answered);
    QVERIFY(!batches.take().has_value());
}

// The known peer floods the copy with large chat records. The copy keeps what
// fits, drops and counts the rest, and answers a ping within a second of the
// flood's end.
void tst_UdpTransport::floodIsDroppedPastTheBoundAndPingIsStillAnswered()
{
    const QByteArray datagram = chatFromPeer(QString(8 * 1024, QLatin1Char('a')));

    // Nothing drains while this loop runs, so the reader must stop at the
    // bound. Keep sending until it says it dropped, far past the bound.
    const qsizetype enough = 4 * UdpTransport::kSenderLimits.bytes / datagram.size();
    const QDeadlineTimer deadline(20000);
    QElapsedTimer sinceLast;
    sinceLast.start();
    qsizetype sent = 0;
    while ((sent < enough || transport().queue().dropped() == 0) && !deadline.hasExpired()) {
        // On a busy machine the reader may fall behind and the socket drop
        // the rest; then one more a millisecond until the queue is full.
        if (sent < 10 * enough || sinceLast.nsecsElapsed() > 1000000) {
            mPeer->sendRaw(datagram, mCopy->address());
            ++sent;
            sinceLast.restart();
        } else {
            std::this_thread::yield();
        }
    }
    QVERIFY2(transport().queue().dropped() > 0, qPrintable(QString::number(sent)));

    // What is still on its way when the flood ends meets a full queue and is
    // dropped with it, so the peer pings again until it hears an answer.
    MessageRecord ping;
    ping.f0 = QStringLiteral("PNG");
    ping.f2 = TestNetwork::address(3);
    QTimer pinger;
    connect(&pinger, &QTimer::timeout, this, [&] { mPeer->sendRecord(ping, mCopy->address()); });
    pinger.start(50);
    mPeer->sendRecord(ping, mCopy->address());
    QVERIFY(mPeer->waitForCommand(QStringLiteral("POG"), TestTime::scaled(1000)) >= 0);

    // One sender holds no more than his share, and fills most of it.
    const DatagramQueue::Limits share = UdpTransport::kSenderLimits;
    QVERIFY(transport().queue().peakRecords() <= share.records);
    QVERIFY(transport().queue().peakBytes() <= share.bytes);
    QVERIFY(transport().queue().peakBytes() > share.bytes / 2);
}

// A backlog far longer than one slice: something posted behind it runs
// before the backlog is through, and the backlog still arrives whole and in
// order.
void tst_UdpTransport::eventLoopGetsItsTurnWhileABacklogIsDelivered()
{
    QSignalSpy arrived(&transport(), &UdpTransport::datagramArrived);
    constexpr int total = 12000;
    queueBacklog(total);
    QCOMPARE(transport().queue().size(), total);

    qsizetype waitingWhenPostedRan = -1;
    QMetaObject::invokeMethod(
        this, [&] { waitingWhenPostedRan = transport().queue().size(); }, Qt::QueuedConnection);
    QTRY_VERIFY(waitingWhenPostedRan >= 0);
    QVERIFY2(waitingWhenPostedRan > 0, "the whole backlog went through in one go");

    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), total, 10000);
    // Counted as they came off the socket, the copy's own log-in with them.
    QCOMPARE(transport().arrivals(), quint64(total) + 1);
    for (int i = 0; i < total; ++i) {
        MessageRecord r;
        QString separator;
        ParseMessage(Cp1252::toUnicode(arrived.at(i).at(0).toByteArray()), r, separator);
        QCOMPARE(r.f1, QString::number(i));
    }
}

// The reader takes what waits in batches, short and long datagrams mixed; each
// comes out byte for byte, in the order sent, with its sender.
void tst_UdpTransport::datagramsOfEverySizeArriveWholeAndInOrder()
{
    QSignalSpy arrived(&transport(), &UdpTransport::datagramArrived);
    QList<QByteArray> sent;
    for (int i = 0; i < 100; ++i) {
        const int letters = QList<int>{1, 400, 600, 3000, 60000}.at(i % 5);
        sent.append(chatFromPeer(QString::number(i) + QString(letters, QChar(u'a' + i % 26))));
    }
    for (const QByteArray &datagram : sent)
        mPeer->sendRaw(datagram, mCopy->address());
    QTRY_COMPARE_WITH_TIMEOUT(arrived.size(), sent.size(), 10000);
    for (qsizetype i = 0; i < sent.size(); ++i) {
        QCOMPARE(arrived.at(i).at(0).toByteArray(), sent.at(i));
        QCOMPARE(arrived.at(i).at(1).value<QHostAddress>(), TestNetwork::hostAddress(3));
    }
}

// The exit order (what SIGTERM runs too) gets its turn in the middle of a
// backlog: what came before it is handled before it, in order, and nothing
// after it.
void tst_UdpTransport::exitHandlesTheBacklogThatCameBeforeIt()
{
    QSignalSpy arrived(&transport(), &UdpTransport::datagramArrived);
    constexpr int total = 3000;
    queueBacklog(total);
    QCOMPARE(transport().queue().size(), total);

    qsizetype handledBeforeExit = -1;
    qsizetype handledByExit = -1;
    QMetaObject::invokeMethod(
        this,
        [&] {
            handledBeforeExit = arrived.size();
            mCopy->ctx().startForm->Form_Unload();
            handledByExit = arrived.size();
        },
        Qt::QueuedConnection);
    QTRY_VERIFY(handledByExit >= 0);
    QVERIFY(handledBeforeExit < total);
    QCOMPARE(handledByExit, total);
    QVERIFY(!transport().isBound());
    QCOMPARE(transport().queue().size(), 0);
    for (int i = 0; i < total; ++i) {
        MessageRecord r;
        QString separator;
        ParseMessage(Cp1252::toUnicode(arrived.at(i).at(0).toByteArray()), r, separator);
        QCOMPARE(r.f1, QString::number(i));
    }

    // Whatever hand-over was still posted has run by the time this has.
    bool later = false;
    QMetaObject::invokeMethod(
        this, [&] { later = true; }, Qt::QueuedConnection);
    QTRY_VERIFY(later);
    QCOMPARE(arrived.size(), total);
}

namespace {

DatagramQueue::Item from(quint32 source, const QByteArray &text)
{
    return {text, QHostAddress(source), false};
}

QByteArrayList takeAll(DatagramQueue &queue)
{
    QByteArrayList out;
    while (std::optional<DatagramQueue::Item> item = queue.take())
        out << item->datagram;
    return out;
}

// The bytes waiting in the receive queue of the UDP socket bound to address
// and port, as the kernel counts them; -1 when there is none.
qint64 receiveQueueBytes(const QHostAddress &address, quint16 port)
{
    QFile udp(QStringLiteral("/proc/self/net/udp"));
    if (!udp.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray local =
        QByteArray::number(htonl(address.toIPv4Address()), 16).rightJustified(8, '0').toUpper() +
        ':' + QByteArray::number(port, 16).rightJustified(4, '0').toUpper();
    for (const QByteArray &line : udp.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields.at(1) == local)
            return fields.at(4).split(':').value(1).toLongLong(nullptr, 16);
    }
    return -1;
}

} // namespace

// On a busy machine the reader may not have had its turn when the exit comes:
// what waits on the socket then is read by the exit itself and handled before
// it, in order.
void tst_UdpTransport::exitTakesWhatTheReaderLeftOnTheSocket()
{
    UdpTransport &socket = *mCopy->ctx().startForm->wnsTransfer();
    QSignalSpy arrived(&socket, &UdpTransport::datagramArrived);
    socket.stopReading();
    // All of one size, so the socket's queue tells when every one is in it.
    auto line = [this](int i) {
        return chatFromPeer(QString::number(i).rightJustified(4, QLatin1Char('0')));
    };
    constexpr int total = 200;
    mPeer->sendRaw(line(0), mCopy->address());
    QTRY_VERIFY(receiveQueueBytes(mCopy->address(), UdpTransport::kPort) > 0);
    const qint64 one = receiveQueueBytes(mCopy->address(), UdpTransport::kPort);
    for (int i = 1; i < total; ++i)
        mPeer->sendRaw(line(i), mCopy->address());
    QTRY_COMPARE(receiveQueueBytes(mCopy->address(), UdpTransport::kPort), total * one);
    QCOMPARE(arrived.size(), 0);

    mCopy->ctx().startForm->Form_Unload();
    QCOMPARE(arrived.size(), total);
    for (int i = 0; i < total; ++i)
        QCOMPARE(arrived.at(i).at(0).toByteArray(), line(i));
}

void tst_UdpTransport::exitSaysItsLogOutToEveryKnownUser_data()
{
    QTest::addColumn<int>("users");
    QTest::newRow("one user") << 1;
    QTest::newRow("100 users") << 100;
    QTest::newRow("10,000 users") << 10000;
}

// Each known user, each at an address of his own, hears the exit's log-out
// once, however many they are.
void tst_UdpTransport::exitSaysItsLogOutToEveryKnownUser()
{
    QFETCH(int, users);
    AppContext &ctx = mCopy->ctx();
    const QString net = TestNetwork::address(0).section(QLatin1Char('.'), 0, 1);
    std::vector<int> sockets;
    for (int i = 0; i < users; ++i) {
        const QString address =
            QStringLiteral("%1.%2.%3").arg(net).arg(1 + i / 250).arg(i % 250 + 1);
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_port = htons(UdpTransport::kPort);
        at.sin_addr.s_addr = htonl(QHostAddress(address).toIPv4Address());
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at), 0);
        sockets.push_back(fd);
        auto user = std::make_shared<clsUser>();
        user->HostIp = address;
        user->setUsername(QStringLiteral("U%1").arg(i));
        user->setHostname(QStringLiteral("PC%1").arg(i));
        user->Active = true;
        ctx.Users.add(address, user);
    }
    ctx.startForm->Form_Unload();
    std::vector<int> heard(size_t(users), 0);
    auto count = [&] {
        char buffer[2048];
        int total = 0;
        for (size_t i = 0; i < sockets.size(); ++i) {
            for (ssize_t n; (n = recv(sockets[i], buffer, sizeof buffer, 0)) >= 0;)
                heard[i] += n >= 4 && QByteArray(buffer, 4) == "QUT\x81" ? 1 : 0;
            total += heard[i];
        }
        return total;
    };
    QTRY_COMPARE(count(), users);
    QCOMPARE(std::count(heard.begin(), heard.end(), 1), qsizetype(users));
    QCOMPARE(transport().sendDropped(), 0u);
    for (int fd : sockets)
        ::close(fd);
}

void tst_UdpTransport::sendersTakeTurnsAndTheHeaviestMakesRoom()
{
    using P = DatagramQueue::Pushed;
    constexpr qsizetype each = 2 + DatagramQueue::kRecordOverhead;
    // One of each sender in the order they came, round after round; each
    // sender's own in the order sent.
    DatagramQueue turns({100, 100 * each}, {100, 100 * each});
    for (const QByteArray d : {"a1", "a2", "a3", "b1", "c1", "c2"})
        turns.push(from(quint32(d.at(0)), d));
    QCOMPARE(takeAll(turns), (QByteArrayList{"a1", "b1", "c1", "a2", "c2", "a3"}));

    // The room is full of a flooder's: a colleague's line goes in and the
    // flooder's newest makes room; the flooder's next is his own to lose.
    DatagramQueue full({4, 100 * each}, {4, 100 * each});
    for (const QByteArray d : {"f1", "f2", "f3", "f4"})
        full.push(from(9, d));
    QCOMPARE(full.push(from(3, "b1"), true), P::Queued);
    QCOMPARE(full.push(from(9, "f5")), P::Dropped);
    QCOMPARE(full.push(from(4, "c1"), true), P::Queued);
    QCOMPARE(full.dropped(), 3u);
    QCOMPARE(full.droppedKnown(), 0u);
    QCOMPARE(takeAll(full), (QByteArrayList{"f1", "b1", "c1", "f2"}));

    // When nobody holds more than the one who comes, he is the one dropped;
    // and one sender holds no more than his share, whatever room is left.
    DatagramQueue even({2, 100 * each}, {2, 100 * each});
    even.push(from(5, "x"));
    even.push(from(6, "y"));
    QCOMPARE(even.push(from(7, "z"), true), P::Dropped);
    QCOMPARE(even.droppedKnown(), 1u);
    DatagramQueue share({100, 100 * each}, {2, 100 * each});
    share.push(from(5, "s1"));
    share.push(from(5, "s2"));
    QCOMPARE(share.push(from(5, "s3")), P::Dropped);
    QCOMPARE(share.push(from(6, "t1")), P::Queued);
    QCOMPARE(takeAll(share), (QByteArrayList{"s1", "t1", "s2"}));

    // A known user who loses datagrams is named once until the queue has
    // been empty again; a stranger is not named.
    DatagramQueue lost({1, 100 * each}, {1, 100 * each});
    lost.push(from(5, "k1"), true);
    lost.push(from(5, "k2"), true);
    lost.push(from(5, "k3"), true);
    lost.push(from(6, "s1"));
    QCOMPARE(lost.takeLostKnown(), QList<QHostAddress>{QHostAddress(quint32(5))});
    lost.push(from(5, "k4"), true);
    QVERIFY(lost.takeLostKnown().isEmpty());
    QCOMPARE(takeAll(lost), QByteArrayList{"k1"});
    lost.push(from(5, "k5"), true);
    lost.push(from(5, "k6"), true);
    QCOMPARE(lost.takeLostKnown(), QList<QHostAddress>{QHostAddress(quint32(5))});
}

void tst_UdpTransport::eachSenderGetsBackWhatATakeFreed_data()
{
    QTest::addColumn<int>("senders");
    QTest::newRow("one sender") << 1;
    QTest::newRow("100 senders") << 100;
    QTest::newRow("10,000 senders") << 10000;
}

// Every sender keeps two datagrams waiting while one of his is taken and
// another comes, round after round: what a take frees is his again, so his
// share never shrinks, and the room is whole again at the end.
void tst_UdpTransport::eachSenderGetsBackWhatATakeFreed()
{
    QFETCH(int, senders);
    constexpr qsizetype each = 100 + DatagramQueue::kRecordOverhead;
    DatagramQueue queue({3 * qsizetype(senders), 3 * senders * each}, {3, 3 * each});
    const QByteArray datagram(100, 'x');
    for (int s = 0; s < senders; ++s) {
        queue.push(from(quint32(s + 1), datagram), true);
        queue.push(from(quint32(s + 1), datagram), true);
    }
    for (int round = 0; round < 20; ++round) {
        for (int s = 0; s < senders; ++s)
            QVERIFY(queue.take().has_value());
        for (int s = 0; s < senders; ++s)
            QCOMPARE(queue.push(from(quint32(s + 1), datagram), true),
                     DatagramQueue::Pushed::Queued);
    }
    QCOMPARE(queue.dropped() + queue.droppedKnown(), 0u);
    QCOMPARE(takeAll(queue).size(), 2 * senders);
    QCOMPARE(queue.size(), 0);
    QCOMPARE(queue.senders(), 0);
    // The room is whole: every sender may fill his share again.
    for (int s = 0; s < senders; ++s) {
        for (int i = 0; i < 3; ++i)
            QVERIFY(queue.push(from(quint32(s + 1), datagram), true) !=
                    DatagramQueue::Pushed::Dropped);
    }
}

void tst_UdpTransport::colleagueLosesNoneWhateverTheFlooders_data()
{
    QTest::addColumn<int>("flooders");
    QTest::newRow("one flooder") << 1;
    QTest::newRow("100 flooders") << 100;
    QTest::newRow("10,000 flooders") << 10000;
}

// Flooders who each logged in once (known, like any user) send twice what
// the window takes; a colleague sends a line now and then. With the room the
// program has, he loses none, and each line waits behind at most a round of
// the others' turns.
void tst_UdpTransport::colleagueLosesNoneWhateverTheFlooders()
{
    QFETCH(int, flooders);
    DatagramQueue queue(UdpTransport::kQueueLimits, UdpTransport::kSenderLimits);
    const QByteArray flood(150, 'f');
    constexpr quint32 colleague = 0x0a000001;
    constexpr int perRound = 20000;
    constexpr int rounds = 40;
    QList<QByteArray> lines;
    qint64 taken = 0;
    qint64 longestWait = 0;
    QHash<QByteArray, qint64> pushedAt;
    auto takeSome = [&](int count) {
        for (int i = 0; i < count; ++i) {
            const std::optional<DatagramQueue::Item> item = queue.take();
            if (!item)
                return;
            ++taken;
            if (item->source.toIPv4Address() == colleague) {
                lines << item->datagram;
                longestWait = std::max(longestWait, taken - pushedAt.value(item->datagram));
            }
        }
    };
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < perRound; ++i)
            queue.push(from(quint32(0x0b000000 + i % flooders), flood), true);
        const QByteArray line = "line " + QByteArray::number(round);
        pushedAt.insert(line, taken);
        QCOMPARE(queue.push(from(colleague, line), true) == DatagramQueue::Pushed::Dropped, false);
        takeSome(perRound / 2);
    }
    QVERIFY(queue.droppedKnown() > quint64(perRound));
    takeSome(std::numeric_limits<int>::max());
    QCOMPARE(lines.size(), rounds);
    for (int round = 0; round < rounds; ++round)
        QCOMPARE(lines.at(round), "line " + QByteArray::number(round));
    QVERIFY2(longestWait <= 2 * qint64(flooders) + 2, qPrintable(QString::number(longestWait)));
    QVERIFY(!queue.takeLostKnown().contains(QHostAddress(colleague)));
    QVERIFY(queue.peakBytes() <= UdpTransport::kQueueLimits.bytes);
}

void tst_UdpTransport::colleagueLinesComeThroughFloodsFromLoggedInAddresses_data()
{
    QTest::addColumn<int>("flooders");
    QTest::newRow("one address floods") << 1;
    QTest::newRow("48 addresses flood") << 48;
}

// Strangers on 127.x.0.10 and up each log in once, which makes them users
// like any other, and then flood the copy with large chat records, faster
// than the window's thread takes them in (here it takes none until the end).
// Bob on 127.x.0.3 and Carol on 127.x.0.5 each send a line between the
// rounds: every one arrives, in order, and the user is told whose records
// were lost, which are not theirs.
void tst_UdpTransport::colleagueLinesComeThroughFloodsFromLoggedInAddresses()
{
    QFETCH(int, flooders);
    AppContext &ctx = mCopy->ctx();
    auto logIn = [&ctx](int host, const QString &name) {
        auto user = std::make_shared<clsUser>();
        user->HostIp = TestNetwork::address(host);
        user->setUsername(name);
        user->setHostname(QStringLiteral("PC%1").arg(host));
        user->Active = true;
        ctx.Users.add(user->HostIp, user);
        ctx.gEvent->RaiseUsermodify(user, clsEvent::UserAdded);
    };
    ctx.gEvent->RaiseUsermodify(ctx.Users.value(TestNetwork::address(3)), clsEvent::UserAdded);
    logIn(5, QStringLiteral("carol"));
    RecordSink carol(TestNetwork::hostAddress(5));
    QVERIFY(carol.isBound());
    std::vector<int> strangers;
    for (int f = 0; f < flooders; ++f) {
        logIn(10 + f, QStringLiteral("FLOODER%1").arg(f));
        const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(TestNetwork::hostAddress(10 + f).toIPv4Address());
        QCOMPARE(::bind(fd, reinterpret_cast<const sockaddr *>(&at), sizeof at), 0);
        strangers.push_back(fd);
    }
    QSignalSpy arrived(&transport(), &UdpTransport::datagramArrived);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(UdpTransport::kPort);
    to.sin_addr.s_addr = htonl(mCopy->address().toIPv4Address());
    const QByteArray big = chatFromPeer(QString(4000, QLatin1Char('x')));
    quint64 sent = transport().arrivals();
    const QDeadlineTimer deadline(TestTime::scaled(60000));
    // A few at a time, so the socket's buffer never drops any: the queue is
    // what must hold up.
    auto caughtUp = [&] {
        while (transport().arrivals() < sent && !deadline.hasExpired())
            std::this_thread::yield();
    };
    auto floodRound = [&] {
        for (int i = 0; i < 480; ++i) {
            sendto(strangers[size_t(i % flooders)], big.constData(), size_t(big.size()), 0,
                   reinterpret_cast<const sockaddr *>(&to), sizeof to);
            if (++sent % 100 == 0)
                caughtUp();
        }
    };
    const DatagramQueue &queue = transport().queue();
    // Until the room is full, or one flooder has filled his share.
    while (queue.droppedKnown() == 0 && !deadline.hasExpired())
        floodRound();
    constexpr int lines = 10;
    for (int i = 0; i < lines; ++i) {
        mPeer->sendRaw(chatFromPeer(QStringLiteral("bob %1").arg(i)), mCopy->address());
        carol.sendRaw(chatFromPeer(QStringLiteral("carol %1").arg(i)), mCopy->address());
        sent += 2;
        floodRound();
    }
    caughtUp();
    for (int fd : strangers)
        ::close(fd);
    QVERIFY(queue.droppedKnown() > quint64(lines) * 400);

    auto heard = [&](int host) {
        QStringList texts;
        for (const QList<QVariant> &a : arrived) {
            if (a.at(1).value<QHostAddress>() != TestNetwork::hostAddress(host))
                continue;
            MessageRecord r;
            QString separator;
            ParseMessage(Cp1252::toUnicode(a.at(0).toByteArray()), r, separator);
            texts << r.f1;
        }
        return texts;
    };
    QTRY_COMPARE_WITH_TIMEOUT(heard(5).size(), lines, TestTime::scaled(30000));
    QTRY_COMPARE_WITH_TIMEOUT(heard(3).size(), lines, TestTime::scaled(30000));
    for (int i = 0; i < lines; ++i) {
        QCOMPARE(heard(3).at(i), QStringLiteral("bob %1").arg(i));
        QCOMPARE(heard(5).at(i), QStringLiteral("carol %1").arg(i));
    }
    // The user is told whose records were lost, each once: the flooders,
    // never Bob or Carol.
    QTRY_VERIFY(!mCopy->prompt().texts().filter(QStringLiteral("may be missing")).isEmpty());
    const QString told =
        mCopy->prompt().texts().filter(QStringLiteral("may be missing")).join(QLatin1Char('\n'));
    QVERIFY(told.contains(QStringLiteral("Flooder")));
    QVERIFY(!told.contains(QStringLiteral("Mallory")));
    QVERIFY(!told.contains(QStringLiteral("Carol")));
    for (int f = 0; f < flooders; ++f)
        QVERIFY(told.count(QStringLiteral("Flooder%1@").arg(f)) <= 1);
}

void tst_UdpTransport::readerRunsAheadOfOrdinaryThreads()
{
    // Only a user the system lets raise a thread sees a difference.
    bool allowed = false;
    std::thread([&] { allowed = ReaderPriority().raise(); }).join();
    if (!allowed)
        QSKIP("this user may not raise a thread's priority");
    const qsizetype raisedBefore = threadNiceValues().count(-10);
    UdpTransport transport;
    QVERIFY(transport.bind(TestNetwork::hostAddress(4), 0));
    // The reader has started by the time it answers; it runs ahead of the
    // window's thread and of ordinary programs, and not of the system's own.
    QTRY_COMPARE(threadNiceValues().count(-10), raisedBefore + 1);
    // The window's thread (this one) keeps the priority the program was
    // started with, whatever that is (a desk may start it niced).
    QVERIFY(threadNiceValues().count(getpriority(PRIO_PROCESS, id_t(gettid()))) > 0);
}

// Raised for a burst, the reader goes back to the priority it had when a
// flood keeps it busy, so the window's thread keeps its core, and is raised
// again once it has caught up.
void tst_UdpTransport::readerGoesBackToItsPriority()
{
    bool allowed = false;
    int before = 0;
    QList<int> seen;
    std::thread([&] {
        ReaderPriority priority;
        before = getpriority(PRIO_PROCESS, id_t(gettid()));
        allowed = priority.raise();
        seen << getpriority(PRIO_PROCESS, id_t(gettid()));
        priority.restore();
        seen << getpriority(PRIO_PROCESS, id_t(gettid()));
        priority.raise();
        seen << getpriority(PRIO_PROCESS, id_t(gettid()));
    }).join();
    if (!allowed)
        QSKIP("this user may not raise a thread's priority");
    QCOMPARE(seen, (QList<int>{-10, before, -10}));

    // The copy's reader, in a flood that keeps it busy past a burst.
    auto readerNice = [] {
        const QStringList tasks =
            QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &task : tasks) {
            QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "velmora-udp")
                continue;
            QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(task));
            if (!stat.open(QIODevice::ReadOnly))
                return 1;
            const QByteArray line = stat.readAll();
            return line.mid(line.lastIndexOf(')') + 2).split(' ').value(16).toInt();
        }
        return 1;
    };
    QTRY_COMPARE(readerNice(), -10);
    // Two senders ahead of everything else on the machine keep the reader busy.
    const QByteArray datagram = chatFromPeer(QStringLiteral("flood"));
    const QHostAddress to = mCopy->address();
    struct Flood
    {
        std::atomic<bool> stop{false};
        std::vector<std::thread> threads;
        ~Flood()
        {
            stop = true;
            for (std::thread &t : threads)
                t.join();
        }
    };
    auto flood = std::make_unique<Flood>();
    for (int i = 0; i < 2; ++i) {
        flood->threads.emplace_back([&datagram, &to, &stop = flood->stop] {
            if (setpriority(PRIO_PROCESS, id_t(gettid()), -20) != 0)
                ReaderPriority().raise();
            const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            sockaddr_in target{};
            target.sin_family = AF_INET;
            target.sin_port = htons(UdpTransport::kPort);
            target.sin_addr.s_addr = htonl(to.toIPv4Address());
            while (!stop)
                sendto(fd, datagram.constData(), size_t(datagram.size()), 0,
                       reinterpret_cast<const sockaddr *>(&target), sizeof target);
            ::close(fd);
        });
    }
    // The copy's clock stands still, so the busy spell lasts past a burst only
    // when the test moves it on: the reader must go back at its next batch.
    // On a crowded machine the senders can lose their cores long enough for
    // the reader to find the socket quiet and begin a new spell; the clock
    // then moves on again.
    const auto wentBack = [&] {
        mCopy->clock().advanceMSecs(1000);
        QElapsedTimer looked;
        looked.start();
        while (looked.elapsed() < 50) {
            if (readerNice() == before)
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(wentBack(), TestTime::scaled(10000));
    flood.reset();
    // Caught up: the next datagram after a pause finds it raised again.
    QTimer ping;
    connect(&ping, &QTimer::timeout, this, [&] { mPeer->sendRaw(datagram, to); });
    ping.start(20);
    QTRY_COMPARE_WITH_TIMEOUT(readerNice(), -10, TestTime::scaled(10000));
}

void tst_UdpTransport::readerGivesBackItsHeapWhenAskedAndReadsOn()
{
    UdpTransport &socket = *mCopy->ctx().startForm->wnsTransfer();
    QCOMPARE(socket.readerGiveBacks(), 0);
    socket.giveBackMemory();
    QTRY_COMPARE(socket.readerGiveBacks(), 1);
    // The wake was taken: the reader waits for datagrams again, and for the
    // next request.
    QSignalSpy arrived(&socket, &UdpTransport::datagramArrived);
    mPeer->sendRaw(chatFromPeer(QStringLiteral("after")), mCopy->address());
    QTRY_COMPARE(arrived.size(), 1);
    socket.giveBackMemory();
    QTRY_COMPARE(socket.readerGiveBacks(), 2);
}

void tst_UdpTransport::readerGivesBackItsHeapOnceACrowdHasLeft()
{
    frmStart &start = *mCopy->ctx().startForm;
    const UdpTransport &socket = *start.wnsTransfer();
    for (int i = 0; i < DepartureTrim::kCrowd; ++i)
        start.presence().departures().left();
    mCopy->clock().advanceMSecs(DepartureTrim::kQuietMilliseconds);
    start.presence().departures().checkQuiet();
    QTRY_COMPARE(socket.readerGiveBacks(), 1);
    QCOMPARE(start.presence().departures().trims(), 1);
}

VELMORA_TEST(tst_UdpTransport)
#include "tst_UdpTransport.moc"
