#include "core/MessageRecord.h"
#include "core/ModPlugin.h"
#include "core/PluginLink.h"
#include "core/ProgramStart.h"
#include "core/clsUser.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"

#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"

#include <QTcpSocket>
#include <QtTest>

#include <sys/socket.h>

// The add-in's side of the link on port 7003: a client of ours connects to a
// running copy, is greeted, asks for the user list and hears of changes.
class tst_PluginLink : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void greetsAndAnswersUserList();
    void oneConnectionAtATime();
    void onlyTheFirstRecordOfAReadIsAnswered();
    void resetConnectionFreesTheLink();
    void socketErrorHoldsTheLinkUntilRestart();
    void restartNoticeWhenAnAddinWasConnected();
    void changesGoOnlyToAConnectedAddin();
    void anAddinThatStopsReadingIsCutOff();
    void aClientThatNeverAsksHoldsNothing();
    void aClientThatComesBackAtOnceCannotKeepTheAddinOut();
    void theFirstToAskGetsTheLinkWhateverElseConnects_data();
    void theFirstToAskGetsTheLinkWhateverElseConnects();

private:
    std::unique_ptr<TestCopy> mCopy;
};

namespace {

// The add-in as a test plays it.
class AddinClient
{
public:
    explicit AddinClient(const QHostAddress &host)
    {
        mSocket.connectToHost(host, PluginLink::kPort);
        QObject::connect(&mSocket, &QTcpSocket::readyRead,
                         [this] { mReceived += mSocket.readAll(); });
    }

    bool waitGreeted()
    {
        const QByteArray greeting = Cp1252::fromUnicode(PluginLink::Greeting());
        return QTest::qWaitFor([&] { return mReceived.startsWith(greeting); }, 5000);
    }
    bool waitClosed(int ms = 5000)
    {
        return QTest::qWaitFor([&] { return mSocket.state() == QAbstractSocket::UnconnectedState; },
                               ms);
    }
    // Every whole record received after the greeting.
    QList<MessageRecord> records() const
    {
        const QStringList fields = Cp1252::toUnicode(mReceived)
                                       .mid(PluginLink::Greeting().size())
                                       .split(kMessageSeparator);
        QList<MessageRecord> result;
        for (qsizetype at = 0; at + kMessageFields < fields.size(); at += kMessageFields) {
            MessageRecord r;
            for (int i = 0; i < kMessageFields; ++i)
                r.field(i) = fields.at(at + i);
            result.append(r);
        }
        return result;
    }
    bool waitRecords(int count)
    {
        return QTest::qWaitFor([&] { return records().size() >= count; }, 5000);
    }
    void send(const QByteArray &bytes)
    {
        mSocket.write(bytes);
        mSocket.flush();
    }
    // Closes with a reset rather than an orderly end.
    void reset()
    {
        const linger hard{1, 0};
        ::setsockopt(int(mSocket.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        mSocket.abort();
    }
    QTcpSocket &socket() { return mSocket; }
    QByteArray mReceived;

private:
    QTcpSocket mSocket;
};

// A local program that holds the add-in's port and says nothing: closed, it
// connects again at once.
class Squatter
{
public:
    explicit Squatter(const QHostAddress &host)
    {
        QObject::connect(&mSocket, &QTcpSocket::readyRead, [this] {
            if (mSocket.readAll().startsWith("HLO;"))
                ++greeted;
        });
        QObject::connect(&mSocket, &QTcpSocket::disconnected, [this, host] {
            QMetaObject::invokeMethod(
                &mSocket, [this, host] { mSocket.connectToHost(host, PluginLink::kPort); },
                Qt::QueuedConnection);
        });
        mSocket.connectToHost(host, PluginLink::kPort);
    }
    int greeted = 0;

private:
    QTcpSocket mSocket;
};

// A local program that connects, is greeted and then sends a byte now and
// then, never a whole record.
class Dripper
{
public:
    Dripper(const QHostAddress &host, int dripMs)
    {
        QObject::connect(&mSocket, &QTcpSocket::readyRead, [this] {
            if (mSocket.readAll().startsWith("HLO;"))
                greeted = true;
        });
        QObject::connect(&mSocket, &QTcpSocket::disconnected, [this] { closed = true; });
        QObject::connect(&mSocket, &QTcpSocket::errorOccurred, [this] { closed = true; });
        QObject::connect(&mDrip, &QTimer::timeout, [this] { mSocket.write("x"); });
        mDrip.start(dripMs);
        mSocket.connectToHost(host, PluginLink::kPort);
    }
    bool greeted = false;
    bool closed = false;

private:
    QTcpSocket mSocket;
    QTimer mDrip;
};

QByteArray ult(const QString &f2 = QString(), const QString &f8 = QString())
{
    MessageRecord r;
    r.f0 = QStringLiteral("ult");
    r.f2 = f2;
    r.f8 = f8;
    return Cp1252::fromUnicode(BuildMessage(r));
}

} // namespace

void tst_PluginLink::init()
{
    TestCopy::Options o;
    o.hostNumber = 2;
    o.logOnName = QStringLiteral("alice");
    mCopy = std::make_unique<TestCopy>(o);
    mCopy->ctx().settings().SaveSetting("Options", "PlugIn", "1");
    mCopy->ctx().settings().SaveSetting("Options", "DisplayName", "Alice");
    QVERIFY(ModCommon::Main(mCopy->ctx()));
    QVERIFY(mCopy->ctx().wnsPlugIn->isListening());
}

void tst_PluginLink::cleanup()
{
    if (mCopy && mCopy->ctx().startForm)
        mCopy->ctx().startForm->Form_Unload();
    mCopy.reset();
}

void tst_PluginLink::greetsAndAnswersUserList()
{
    AppContext &ctx = mCopy->ctx();
    auto peer = std::make_shared<clsUser>();
    peer->setUsername("BOB");
    peer->setHostname("PC3");
    peer->setNickName("BOB");
    peer->HostIp = TestNetwork::address(3);
    peer->GroupName = "SALES";
    peer->UserStatus = "Lunch";
    peer->UserGender = "Female";
    peer->setFilterUser(true);
    ctx.Users.add(peer->HostIp, peer);

    AddinClient addin(mCopy->address());
    QVERIFY(addin.waitGreeted());
    // Greeted, it is a connection; asking makes it the add-in.
    QVERIFY(!ctx.PluginConnected);

    addin.send(ult("kept", "also kept"));
    QVERIFY(addin.waitRecords(1));
    QVERIFY(ctx.PluginConnected);
    const MessageRecord answer = addin.records().first();
    QCOMPARE(answer.f0, QStringLiteral("ULT"));
    QCOMPARE(answer.f1, QStringLiteral(";ULT|PC2|%1|ALICE|ALICE|OTHERS||Male|False"
                                       ";ULT|PC3|%2|BOB|BOB|SALES|Lunch|Female|True")
                            .arg(TestNetwork::address(2), TestNetwork::address(3)));
    QCOMPARE(answer.f2, QStringLiteral("kept"));
    QCOMPARE(answer.f8, QStringLiteral("also kept"));

    // Anything else the add-in sends is ignored.
    MessageRecord other;
    other.f0 = "XYZ";
    addin.send(Cp1252::fromUnicode(BuildMessage(other)));
    // The link reads everything before it sees the end of the connection.
    addin.socket().disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!ctx.PluginConnected, 5000);
    QCOMPARE(addin.records().size(), 1);
}

void tst_PluginLink::oneConnectionAtATime()
{
    AddinClient first(mCopy->address());
    QVERIFY(first.waitGreeted());
    first.send(ult());
    QVERIFY(first.waitRecords(1));

    AddinClient second(mCopy->address());
    QVERIFY(second.waitClosed());
    QVERIFY(second.mReceived.isEmpty());

    first.socket().disconnectFromHost();
    QTRY_VERIFY_WITH_TIMEOUT(!mCopy->ctx().PluginConnected, 5000);
    AddinClient third(mCopy->address());
    QVERIFY(third.waitGreeted());
    third.send(ult());
    QVERIFY(third.waitRecords(1));
    QVERIFY(mCopy->ctx().PluginConnected);
}

void tst_PluginLink::onlyTheFirstRecordOfAReadIsAnswered()
{
    AddinClient addin(mCopy->address());
    QVERIFY(addin.waitGreeted());

    // Two whole records in one piece: the second is not used.
    addin.send(ult("one") + ult("two"));
    QVERIFY(addin.waitRecords(1));

    // A record split over two pieces is answered once it is whole.
    const QByteArray split = ult("split");
    const qsizetype half = split.indexOf(char(0x81), split.indexOf(char(0x81)) + 1) + 3;
    addin.send(split.left(half));
    addin.send(split.mid(half));
    QVERIFY(addin.waitRecords(2));
    addin.send(ult("three"));
    QVERIFY(addin.waitRecords(3));

    QStringList echoed;
    for (const MessageRecord &r : addin.records())
        echoed << r.f2;
    QCOMPARE(echoed, (QStringList{"one", "split", "three"}));
}

void tst_PluginLink::resetConnectionFreesTheLink()
{
    {
        AddinClient broken(mCopy->address());
        QVERIFY(broken.waitGreeted());
        broken.send(ult());
        QVERIFY(broken.waitRecords(1));
        broken.reset();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!mCopy->ctx().PluginConnected, 5000);

    AddinClient next(mCopy->address());
    QVERIFY(next.waitGreeted());
    next.send(ult());
    QVERIFY(next.waitRecords(1));
}

void tst_PluginLink::socketErrorHoldsTheLinkUntilRestart()
{
    AppContext &ctx = mCopy->ctx();
    AddinClient first(mCopy->address());
    QVERIFY(first.waitGreeted());
    first.send(ult());
    QVERIFY(first.waitRecords(1));
    emit ctx.wnsPlugIn->connection()->errorOccurred(QAbstractSocket::NetworkError);
    // The connection is closed, but its place stays taken.
    QVERIFY(first.waitClosed());
    QVERIFY(ctx.PluginConnected);
    AddinClient refused(mCopy->address());
    QVERIFY(refused.waitClosed());
    QVERIFY(refused.mReceived.isEmpty());

    ctx.wnsPlugIn->StartPlugin(false);
    AddinClient next(mCopy->address());
    QVERIFY(next.waitGreeted());
    next.send(ult());
    QVERIFY(next.waitRecords(1));
    QVERIFY(mCopy->prompt().texts().isEmpty());
}

void tst_PluginLink::restartNoticeWhenAnAddinWasConnected()
{
    AppContext &ctx = mCopy->ctx();
    // No add-in, so no sign of a running mail program: no notice.
    ctx.wnsPlugIn->StartPlugin(true);
    QVERIFY(mCopy->prompt().texts().isEmpty());

    AddinClient addin(mCopy->address());
    QVERIFY(addin.waitGreeted());
    addin.send(ult());
    QVERIFY(addin.waitRecords(1));
    ctx.wnsPlugIn->StartPlugin(true);
    QVERIFY(addin.waitClosed());
    QCOMPARE(mCopy->prompt().texts(),
             QStringList{"Please restart Microsoft Outlook for Velmora plugin functioning!"});
    QVERIFY(ctx.wnsPlugIn->isListening());
}

void tst_PluginLink::changesGoOnlyToAConnectedAddin()
{
    AppContext &ctx = mCopy->ctx();
    MessageRecord early;
    early.f0 = "AOF";
    early.f1 = "EARLY@PC9";
    ModPlugin::SendPluginMsg(ctx, early);

    AddinClient addin(mCopy->address());
    QVERIFY(addin.waitGreeted());
    // Until it has asked for the list, the connection hears of no change.
    ctx.startForm->mnuRefresh_Click();
    addin.send(ult());
    QVERIFY(addin.waitRecords(1));
    ctx.startForm->mnuRefresh_Click();
    QVERIFY(addin.waitRecords(2));
    // The records sent before the add-in came or asked are not among them.
    QCOMPARE(addin.records().at(0).f0, QStringLiteral("ULT"));
    QCOMPARE(addin.records().at(1).f0, QStringLiteral("REF"));
    QCOMPARE(addin.records().size(), 2);

    // Stopping the link ends the connection and the listening.
    ModPlugin::StopPlugin(ctx);
    QVERIFY(addin.waitClosed());
    QVERIFY(!ctx.PluginConnected);
    QVERIFY(!ctx.wnsPlugIn->isListening());
}

// A program that connects again the moment it is closed would hold the one
// place for good if it kept it until its time to ask ran out: while it has
// asked nothing, the add-in that comes takes its place, and keeps it.
void tst_PluginLink::aClientThatComesBackAtOnceCannotKeepTheAddinOut()
{
    AppContext &ctx = mCopy->ctx();
    Squatter squatter(mCopy->address());
    QTRY_COMPARE_WITH_TIMEOUT(squatter.greeted, 1, 5000);
    constexpr int kTries = 10;
    int listed = 0;
    for (int i = 0; i < kTries; ++i) {
        AddinClient addin(mCopy->address());
        const QByteArray greeting = Cp1252::fromUnicode(PluginLink::Greeting());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return addin.mReceived.startsWith(greeting) ||
                       addin.socket().state() == QAbstractSocket::UnconnectedState;
            },
            5000));
        if (!addin.mReceived.startsWith(greeting))
            continue;
        addin.send(ult());
        if (!addin.waitRecords(1))
            continue;
        ++listed;
        // Asked, it is the add-in: the squatter, back at once, does not
        // take the place from it.
        QVERIFY(ctx.PluginConnected);
        if (i == 0) {
            QVERIFY(!addin.waitClosed(1500));
            QCOMPARE(addin.records().size(), 1);
        }
        addin.socket().disconnectFromHost();
        QTRY_VERIFY_WITH_TIMEOUT(!ctx.PluginConnected, 5000);
    }
    QCOMPARE(listed, kTries);
    // The squatter held the place again after each add-in had gone. It comes
    // back in a tight loop of refusals beside the test's own event loop: on a
    // loaded machine the last greeting has taken over five seconds.
    QTRY_VERIFY_WITH_TIMEOUT(squatter.greeted > kTries, 20000);
}

void tst_PluginLink::theFirstToAskGetsTheLinkWhateverElseConnects_data()
{
    QTest::addColumn<int>("clients");
    QTest::addColumn<int>("apartMs");
    QTest::newRow("one") << 1 << 50;
    // As an office desk met it: one every 50 ms, each dripping a byte every 4 s.
    QTest::newRow("a hundred") << 100 << 50;
    QTest::newRow("ten thousand") << 10000 << 0;
}

// Local programs that connect and never ask, however many and however fast,
// are each greeted and wait side by side: the add-in that comes among them
// asks, gets the user list at once and keeps the link; the others are let go.
void tst_PluginLink::theFirstToAskGetsTheLinkWhateverElseConnects()
{
    QFETCH(int, clients);
    QFETCH(int, apartMs);
    AppContext &ctx = mCopy->ctx();
    const QHostAddress host = mCopy->address();
    std::list<Dripper> drippers;
    int made = 0;
    int mostOpen = 0;
    std::unique_ptr<AddinClient> addin;
    bool asked = false;
    // A burst comes a few at each turn of the event loop.
    const int perTurn = apartMs > 0 ? 1 : 20;
    QTimer pace;
    QObject::connect(&pace, &QTimer::timeout, [&] {
        for (int i = 0; i < perTurn && made < clients; ++i, ++made) {
            drippers.emplace_back(host, 4000);
            if (made == clients / 2)
                addin = std::make_unique<AddinClient>(host);
        }
        std::erase_if(drippers, [](const Dripper &d) { return d.closed; });
        mostOpen = std::max(mostOpen, int(drippers.size()));
        if (addin && !asked && addin->mReceived.startsWith("HLO;")) {
            addin->send(ult("asked"));
            asked = true;
        }
        if (made == clients && asked)
            pace.stop();
    });
    pace.start(apartMs);

    QTRY_VERIFY_WITH_TIMEOUT(addin && addin->records().size() == 1,
                             TestTime::scaled(clients / 20 + 15000 + clients * apartMs));
    QCOMPARE(addin->records().first().f0, QStringLiteral("ULT"));
    QCOMPARE(addin->records().first().f2, QStringLiteral("asked"));
    QVERIFY(ctx.PluginConnected);
    QTRY_VERIFY_WITH_TIMEOUT(!pace.isActive(), TestTime::scaled(30000 + clients * apartMs));
    // Those that never asked are let go; those that come after are turned
    // away, and the add-in keeps the link.
    QTRY_VERIFY_WITH_TIMEOUT(
        std::all_of(drippers.begin(), drippers.end(), [](const Dripper &d) { return d.closed; }),
        TestTime::scaled(10000));
    QCOMPARE(addin->socket().state(), QAbstractSocket::ConnectedState);
    QVERIFY(ctx.PluginConnected);
    // What waits to ask is bounded, whoever connects: a few more than the
    // bound are open on this side before the copy's closing reaches them.
    QVERIFY2(mostOpen <= PluginLink::kMaxWaiting + 2 * perTurn + 2,
             qPrintable(QString::number(mostOpen)));
}

VELMORA_TEST(tst_PluginLink)

#include "tst_PluginLink.moc"

void tst_PluginLink::anAddinThatStopsReadingIsCutOff()
{
    AppContext &ctx = mCopy->ctx();
    // A large office makes every answer large.
    for (int i = 0; i < 2000; ++i) {
        auto user = std::make_shared<clsUser>();
        user->HostIp = QStringLiteral("127.98.%1.%2").arg(i / 200).arg(i % 200 + 1);
        user->setUsername(QStringLiteral("USER%1").arg(i));
        user->setHostname(QStringLiteral("PC%1").arg(i));
        user->setNickName(QStringLiteral("A rather long display name %1").arg(i));
        ctx.Users.add(user->HostIp, user);
    }
    AddinClient addin(mCopy->address());
    QVERIFY(addin.waitGreeted());
    addin.send(ult());
    QTRY_VERIFY_WITH_TIMEOUT(ctx.PluginConnected, 5000);
    // From here on the add-in reads nothing more.
    QObject::disconnect(&addin.socket(), &QTcpSocket::readyRead, nullptr, nullptr);
    addin.socket().setReadBufferSize(1);
    QTRY_VERIFY_WITH_TIMEOUT(ctx.wnsPlugIn->connection(), 5000);

    qint64 mostWaiting = 0;
    for (int i = 0; i < 400 && ctx.PluginConnected; ++i) {
        addin.send(ult());
        // Each request in a read of its own, as a slow add-in sends them.
        (void)QTest::qWaitFor([&] { return !ctx.PluginConnected; }, 20);
        if (QTcpSocket *link = ctx.wnsPlugIn->connection())
            mostWaiting = std::max(mostWaiting, link->bytesToWrite());
    }
    QVERIFY2(!ctx.PluginConnected, "the link still holds an add-in that reads nothing");
    QVERIFY(mostWaiting <= PluginLink::kMaxUnwritten);
    QVERIFY(mostWaiting > PluginLink::kMaxUnwritten / 2);
    QVERIFY(!ctx.wnsPlugIn->connection());

    // The link takes the next add-in.
    AddinClient next(mCopy->address());
    QVERIFY(next.waitGreeted());
}

// Any local program may connect to the port and say nothing: it is not the
// add-in, so it holds back neither the Exit command nor, for longer than the
// add-in takes to ask, the place of the add-in.
void tst_PluginLink::aClientThatNeverAsksHoldsNothing()
{
    AppContext &ctx = mCopy->ctx();
    // The closing leaves a line to read afterwards.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^add-in connection closed: it asked "
                                                           "for nothing in time \\(from .*\\)$")));
    AddinClient silent(mCopy->address());
    QVERIFY(silent.waitGreeted());
    QVERIFY(!ctx.PluginConnected);
    // Bytes that are no request do not count either.
    silent.send("\r\n");
    QElapsedTimer waited;
    waited.start();
    QVERIFY(QTest::qWaitFor(
        [&] { return silent.socket().state() == QAbstractSocket::UnconnectedState; },
        PluginLink::kFirstRequestMs + 5000));
    QVERIFY2(waited.elapsed() >= PluginLink::kFirstRequestMs - 1000,
             qPrintable(QString::number(waited.elapsed())));
    QVERIFY(!ctx.PluginConnected);

    AddinClient addin(mCopy->address());
    QVERIFY(addin.waitGreeted());
    addin.send(ult());
    QVERIFY(addin.waitRecords(1));
    QVERIFY(ctx.PluginConnected);
    // The add-in that asked stays past the time a silent one is given.
    QVERIFY(!addin.waitClosed(PluginLink::kFirstRequestMs + 1000));
    QVERIFY(ctx.PluginConnected);
}
