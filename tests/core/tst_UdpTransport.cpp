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
#include <netinet/in.h>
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
    void knownUsersKeepTheirRoomAndTheirOrder();
    void colleagueLinesComeThroughAStrangersFlood_data();
    void colleagueLinesComeThroughAStrangersFlood();
    void readerRunsAheadOfOrdinaryThreads();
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
    DatagramQueue byCount({3, 100 * each}, {3, 100 * each}, {3, 100 * each});
    QCOMPARE(byCount.push(itemOf(100)), P::QueuedAndIdle);
    QCOMPARE(byCount.push(itemOf(100)), P::Queued);
    QCOMPARE(byCount.push(itemOf(100)), P::Queued);
    QCOMPARE(byCount.push(itemOf(100)), P::Dropped);
    QCOMPARE(byCount.dropped(), 1u);

    // Bytes run out first: the big one is dropped, a small one still fits.
    DatagramQueue byBytes({100, 2 * each}, {100, 2 * each}, {100, 2 * each});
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
    // and come out in order, each its own piece of the buffer; the third is
    // dropped and counted.
    DatagramQueue batches({2, 100 * each}, {2, 100 * each}, {2, 100 * each});
    DatagramQueue::Batch read;
    read.bytes = "alphaXXbetaXXXXgamma";
    read.entries = {{0, 5, 5, 1, false}, {7, 4, 4, 2, true}, {15, 5, 5, 3, false}};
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
    const DatagramQueue::Limits limits = UdpTransport::kQueueLimits;
    const qsizetype enough = 4 * limits.bytes / datagram.size();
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

    QVERIFY(transport().queue().peakRecords() <= limits.records);
    QVERIFY(transport().queue().peakBytes() <= limits.bytes);
    QVERIFY(transport().queue().peakBytes() > limits.bytes / 2);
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

} // namespace

void tst_UdpTransport::knownUsersKeepTheirRoomAndTheirOrder()
{
    constexpr qsizetype each = 100;
    constexpr qsizetype kSlot = 60; // an entry's room in the reader's buffer
    // Room for two of everybody's, four of known users'.
    DatagramQueue queue({2, 100 * each}, {4, 100 * each}, {4, 100 * each});
    QCOMPARE(queue.push(from(9, "s1")), DatagramQueue::Pushed::QueuedAndIdle);
    queue.push(from(9, "s2"));
    QCOMPARE(queue.push(from(9, "s3")), DatagramQueue::Pushed::Dropped);
    // The others' room is full; a known user's still has room, and his go first.
    QCOMPARE(queue.push(from(3, "k1"), true), DatagramQueue::Pushed::Queued);
    queue.push(from(3, "k2"), true);
    QCOMPARE(queue.dropped(), 1u);
    QCOMPARE(takeAll(queue), (QByteArrayList{"k1", "k2", "s1", "s2"}));

    // A sender who becomes known while his earlier datagrams wait among the
    // others: what he sends now comes after them.
    queue.push(from(5, "a1"));
    queue.push(from(5, "a2"), true);
    queue.push(from(3, "k3"), true);
    QCOMPARE(takeAll(queue), (QByteArrayList{"k3", "a1", "a2"}));

    // A known user's flood: past his share it is dropped and counted, and
    // takes nothing from another known user's share; the others get a turn
    // every few of his.
    DatagramQueue flood({2, 100 * each}, {40, 100 * each}, {20, 100 * each});
    flood.push(from(9, "s"));
    // Past his share he takes what room the others leave (one here).
    for (int i = 0; i < 25; ++i)
        flood.push(from(3, "k"), true);
    QCOMPARE(flood.push(from(4, "colleague"), true), DatagramQueue::Pushed::Queued);
    QCOMPARE(flood.droppedKnown(), 4u);
    QCOMPARE(flood.dropped(), 0u);
    const QByteArrayList order = takeAll(flood);
    QCOMPARE(order.size(), 23);
    QCOMPARE(order.indexOf("s"), DatagramQueue::kKnownInARow);
    QCOMPARE(order.last(), QByteArray("colleague"));

    // A batch as the reader hands it over: each entry goes to its room.
    DatagramQueue batches({1, 100 * each}, {1, 100 * each}, {1, 100 * each});
    DatagramQueue::Batch read;
    read.bytes = "s1k1s2k2";
    read.entries = {{0, 2, 2, 9, false, false},
                    {2, 2, 2, 3, false, true},
                    {4, 2, 2, 9, false, false},
                    {6, 2, 2, 3, false, true}};
    batches.push(std::move(read));
    QCOMPARE(batches.dropped(), 1u);
    QCOMPARE(batches.droppedKnown(), 1u);
    QCOMPARE(takeAll(batches), (QByteArrayList{"k1", "s1"}));
    // What a taken entry gave back is what it cost: the room stays whole
    // however many come and go.
    DatagramQueue drift({1, 1000}, {1, 1000}, {1, 1000});
    for (int i = 0; i < 100; ++i) {
        DatagramQueue::Batch again;
        again.bytes = QByteArray(kSlot, 'k');
        again.entries = {{0, 2, kSlot, 3, false, true}};
        QVERIFY(drift.push(std::move(again)) != DatagramQueue::Pushed::Dropped);
        QCOMPARE(takeAll(drift).size(), 1);
    }
    QCOMPARE(batches.droppedKnown(), 1u);
}

void tst_UdpTransport::colleagueLinesComeThroughAStrangersFlood_data()
{
    QTest::addColumn<bool>("flooderKnown");
    QTest::newRow("a stranger floods") << false;
    // His first log-in made him a known user like any other.
    QTest::newRow("a known address floods") << true;
}

// A stranger on 127.x.0.4 logs in under a new name again and again, faster
// than the window's thread takes them in (here it takes none until the end),
// so the queue fills and stays full. The colleague on 127.x.0.3, known to
// the copy, sends chat lines in the middle of it: every one arrives, in order.
void tst_UdpTransport::colleagueLinesComeThroughAStrangersFlood()
{
    QFETCH(bool, flooderKnown);
    AppContext &ctx = mCopy->ctx();
    ctx.gEvent->RaiseUsermodify(ctx.Users.value(TestNetwork::address(3)), clsEvent::UserAdded);
    if (flooderKnown) {
        auto flooder = std::make_shared<clsUser>();
        flooder->HostIp = TestNetwork::address(4);
        flooder->setUsername(QStringLiteral("U0"));
        flooder->setHostname(QStringLiteral("PC4"));
        flooder->Active = true;
        ctx.Users.add(flooder->HostIp, flooder);
        ctx.gEvent->RaiseUsermodify(flooder, clsEvent::UserAdded);
    }
    QSignalSpy arrived(&transport(), &UdpTransport::datagramArrived);

    // The stranger's socket: bound where the copy's answers go, never read.
    const int stranger = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(UdpTransport::kPort);
    at.sin_addr.s_addr = htonl(TestNetwork::hostAddress(4).toIPv4Address());
    QCOMPARE(::bind(stranger, reinterpret_cast<const sockaddr *>(&at), sizeof at), 0);
    sockaddr_in to = at;
    to.sin_addr.s_addr = htonl(mCopy->address().toIPv4Address());
    quint64 sent = transport().arrivals();
    int names = 0;
    const QDeadlineTimer deadline(30000);
    auto flood = [&](int count) {
        for (int i = 0; i < count; ++i, ++names) {
            MessageRecord logIn;
            logIn.f0 = QStringLiteral("LGN");
            logIn.f1 = QStringLiteral("PC4");
            logIn.f2 = TestNetwork::address(4);
            logIn.f3 = QStringLiteral("U%1").arg(names);
            const QByteArray datagram = Cp1252::fromUnicode(BuildMessage(logIn));
            sendto(stranger, datagram.constData(), size_t(datagram.size()), 0,
                   reinterpret_cast<const sockaddr *>(&to), sizeof to);
            ++sent;
            // A few at a time, so the socket's buffer never drops any: the
            // queue is what must hold up.
            if (sent % 100 == 0) {
                while (transport().arrivals() < sent && !deadline.hasExpired())
                    std::this_thread::yield();
            }
        }
    };
    const DatagramQueue &queue = transport().queue();
    auto dropped = [&] {
        return flooderKnown ? queue.droppedKnown() : queue.dropped();
    };
    while (dropped() == 0 && !deadline.hasExpired())
        flood(100);
    QVERIFY(dropped() > 0);
    constexpr int lines = 40;
    for (int i = 0; i < lines; ++i) {
        mPeer->sendRaw(chatFromPeer(QStringLiteral("line %1").arg(i)), mCopy->address());
        ++sent;
        flood(499);
    }
    while (transport().arrivals() < sent && !deadline.hasExpired())
        std::this_thread::yield();
    ::close(stranger);
    QVERIFY(dropped() > quint64(lines) * 400);

    QStringList colleague;
    QTRY_COMPARE_WITH_TIMEOUT(
        [&] {
            colleague.clear();
            for (const QList<QVariant> &a : arrived) {
                if (a.at(1).value<QHostAddress>() != TestNetwork::hostAddress(3))
                    continue;
                MessageRecord r;
                QString separator;
                ParseMessage(Cp1252::toUnicode(a.at(0).toByteArray()), r, separator);
                colleague << r.f1;
            }
            return colleague.size();
        }(),
        // The window's thread works through the stranger's share of the queue
        // first: over 10 s beside a full build and busy workers (load 25).
        lines, 30000);
    for (int i = 0; i < lines; ++i)
        QCOMPARE(colleague.at(i), QStringLiteral("line %1").arg(i));
    if (!flooderKnown)
        QCOMPARE(queue.droppedKnown(), 0u);
}

VELMORA_TEST(tst_UdpTransport)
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
    QCOMPARE(threadNiceValues().count(0) > 0, true);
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

#include "tst_UdpTransport.moc"
