/*
 * Tests the core's start and exit, its message sending and its window registries, on test copies
 * bound to local test addresses. It covers the log-in broadcast, chat text cut into records,
 * notices about records that cannot be delivered, and a second copy on an address already taken.
 * It also covers the order of main-window calls at start and exit, options read at start, the
 * cascade of new windows, and how chat and transfer windows are registered. addPeer places an
 * active remote user in the context's user list, keyed by its address. Each test that runs
 * ModCommon::Main ends by calling Form_Unload on the start form.
 */
#include "core/ChatWindow.h"
#include "core/ModSend.h"
#include "core/ProgramStart.h"
#include "core/UdpTransport.h"
#include "core/UserOptions.h"
#include "core/WindowFactory.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"

#include "support/FakeChatWindow.h"
#include "support/FakeWindowFactory.h"
#include "support/RecordSink.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>

namespace {

UserPtr addPeer(AppContext &ctx, int host, const QString &user, const QString &nick = QString())
{
    // The host name is "PC" plus the host number. The nickname may be empty, and the user goes in
    // under its address string.
    auto u = std::make_shared<clsUser>();
    u->HostIp = TestNetwork::address(host);
    u->setUsername(user);
    u->setHostname(QStringLiteral("PC%1").arg(host));
    u->setNickName(nick);
    u->Active = true;
    ctx.Users.add(u->HostIp, u);
    return u;
}

// Options of the core's own shape, with no options form behind them.
class StartupOptionsFake : public UserOptions
{
public:
    void Form_Load() override { ++loads; }
    bool IsFilterUser(const QString &, const QString &) const override { return false; }
    bool AllowIncomingMsg(const QString &, const QString &) const override { return true; }
    bool AllowAddCollection(const QString &, const QString &) const override { return true; }
    QString CommittedGroup() const override { return group; }
    void SetCommittedGroup(const QString &g) override { group = g; }
    QString DisplayName() const override { return QStringLiteral("Zed"); }
    QString GenderText() const override { return QStringLiteral("Female"); }
    QString TempFolder() const override { return temp; }
    bool GeneralOption(int) const override { return false; }
    bool PlugInChecked() const override { return false; }
    bool IdleChecked() const override { return true; }
    qint64 IdleThresholdSeconds() const override { return 600; }

    // Counts Form_Load calls, so the test can check the start loads the options exactly once.
    int loads = 0;
    // Holds whatever the core commits through SetCommittedGroup.
    QString group;
    QString temp;
};

} // namespace

class tst_CoreStartup : public QObject
{
    Q_OBJECT
private slots:
    void twoCopiesExchangeTheirLogIn();
    void chatTextArrivesInPiecesWithFlagsOnTheLast_data();
    void chatTextArrivesInPiecesWithFlagsOnTheLast();
    void unreachablePeerIsReportedOnceAfterChatOnly();
    void secondCopyOnTheSameAddressEndsSilently();
    void startAndExitOrders();
    void logInLeavesBeforeTheWindowsAreMade();
    void startReadsTheOptionsItIsHanded();
    void cascade_data();
    void cascade();
    void chatWindowsAreFoundReopenedAndForgotten();
    void transferWindowsEachHaveTheirOwnEntry();
};

void tst_CoreStartup::twoCopiesExchangeTheirLogIn()
{
    TestCopy::Options ob;
    ob.hostNumber = 3;
    ob.logOnName = QStringLiteral("bob");
    // B starts first so that it is already listening when A's log-in broadcast, aimed only at host
    // 3, arrives.
    TestCopy b(ob);
    QVERIFY(ModCommon::Main(b.ctx()));
    QSignalSpy arrived(b.ctx().startForm.get(), &frmStart::recordArrived);

    TestCopy::Options oa;
    oa.hostNumber = 2;
    oa.broadcastTargets = {TestNetwork::hostAddress(3)};
    TestCopy a(oa);
    QVERIFY(ModCommon::Main(a.ctx()));

    // B hears its own announcement too; find A's.
    QVERIFY(QTest::qWaitFor(
        [&] {
            // arrived also holds B's own announcement, so only records sent from host 2 count.
            for (const QList<QVariant> &args : arrived) {
                if (args.at(1).value<QHostAddress>() == TestNetwork::hostAddress(2))
                    return true;
            }
            return false;
        },
        5000));
    QList<QVariant> fromA;
    for (const QList<QVariant> &args : arrived) {
        if (args.at(1).value<QHostAddress>() == TestNetwork::hostAddress(2))
            fromA = args;
    }
    MessageRecord r;
    QString separator;
    // Splits the raw text into fields; f0 is the command and the others follow in order.
    ParseMessage(fromA.at(0).toString(), r, separator);
    QCOMPARE(r.f0, QStringLiteral("LGN"));
    QCOMPARE(r.f1, QStringLiteral("PC2"));
    QCOMPARE(r.f2, TestNetwork::address(2));
    QCOMPARE(r.f3, QStringLiteral("ALICE"));
    a.ctx().startForm->Form_Unload();
    b.ctx().startForm->Form_Unload();
}

void tst_CoreStartup::chatTextArrivesInPiecesWithFlagsOnTheLast_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("sealed");
    QTest::addColumn<int>("records");
    QTest::newRow("empty") << 0 << 0 << 1;
    QTest::newRow("4000 sealed") << 4000 << 1 << 1;
    // 8001 characters need three records, while 4000 still fit in one, and even empty text sends
    // one record.
    QTest::newRow("8001") << 8001 << 0 << 3;
}

void tst_CoreStartup::chatTextArrivesInPiecesWithFlagsOnTheLast()
{
    QFETCH(int, length);
    QFETCH(int, sealed);
    QFETCH(int, records);
    TestCopy a;
    QVERIFY(ModCommon::Main(a.ctx()));
    RecordSink peer(TestNetwork::hostAddress(5));
    QVERIFY(peer.isBound());
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(i % 97 == 0 ? QChar(0x20AC) : QChar('a' + i % 26));

    ModSend::SendChatText(a.ctx(), text, TestNetwork::address(5), sealed);
    QVERIFY(peer.waitFor(records));
    QString joined;
    for (int i = 0; i < records; ++i) {
        const MessageRecord &r = peer.received.at(i).record;
        // Only the last piece carries the sealed flag and "end", so the receiver knows when the
        // text is complete.
        const bool last = i == records - 1;
        QCOMPARE(r.f0, QStringLiteral("CHT"));
        QCOMPARE(r.f2, TestNetwork::address(2));
        QCOMPARE(r.f5, last ? QString::number(sealed) : QString());
        QCOMPARE(r.f6, last ? QStringLiteral("end") : QString());
        joined += r.f1;
    }
    // The pieces joined back in order must give the text exactly, with nothing lost or doubled at
    // the cuts.
    QCOMPARE(joined, text);
    a.ctx().startForm->Form_Unload();
}

void tst_CoreStartup::unreachablePeerIsReportedOnceAfterChatOnly()
{
    // Nothing listens at host 9 (Bob's address) nor at host 10, which is one
    // of the copy's broadcast targets.
    const QString nobody = TestNetwork::address(9);
    const QHostAddress deadTarget = TestNetwork::hostAddress(10);
    TestCopy::Options options;
    options.broadcastTargets = {TestNetwork::hostAddress(2), deadTarget};
    TestCopy a(options);
    QVERIFY(ModCommon::Main(a.ctx()));
    AppContext &ctx = a.ctx();
    QSignalSpy unreachable(ctx.startForm->wnsTransfer(), &UdpTransport::destinationUnreachable);
    // Counts the transport's unreachable reports for one destination only.
    const auto reportsFor = [&](const QHostAddress &destination) {
        return int(std::count_if(unreachable.cbegin(), unreachable.cend(),
                                 [&](const QList<QVariant> &args) {
                                     return args.at(0).value<QHostAddress>() == destination;
                                 }));
    };
    // The log-in broadcast has already failed once at the dead target before anything else is
    // sent.
    QTRY_COMPARE_WITH_TIMEOUT(reportsFor(deadTarget), 1, 5000); // the log-in broadcast
    addPeer(ctx, 9, QStringLiteral("bob"), QStringLiteral("BOB SMITH"));

    // A status record fails silently.
    ModSend::SendUserStatusMsg(ctx, QStringLiteral("Busy"), nobody);
    // The transport reports the status record as undeliverable, but the user is shown nothing.
    QTRY_COMPARE_WITH_TIMEOUT(reportsFor(QHostAddress(nobody)), 1, 5000);
    QVERIFY(a.prompt().shown().isEmpty());

    // A chat message of two pieces gives one notice.
    ModSend::SendChatText(ctx, QString(4500, QLatin1Char('x')), nobody, 0);
    // 4500 characters go as two records, taking the count from 1 to 3, yet only one notice
    // appears. It names Bob by his nickname, shown as "Bob smith".
    QTRY_COMPARE_WITH_TIMEOUT(reportsFor(QHostAddress(nobody)), 3, 5000);
    QCOMPARE(a.prompt().texts(),
             QStringList{QStringLiteral("Unable to deliver message to [Bob smith]")});
    QCOMPARE(a.prompt().shown().first().title, QStringLiteral("Send error"));

    // A broadcast that fails at one of its targets is charged to nobody.
    ModSend::SendPingMsg(ctx);
    // The ping fails at the dead target again, and the count of prompts stays at 1.
    QTRY_COMPARE_WITH_TIMEOUT(reportsFor(deadTarget), 2, 5000);
    QCOMPARE(a.prompt().shown().size(), 1);
    ctx.startForm->Form_Unload();
}

void tst_CoreStartup::secondCopyOnTheSameAddressEndsSilently()
{
    TestCopy first;
    QVERIFY(ModCommon::Main(first.ctx()));
    TestCopy second; // same address, another user's folders
    // Main returns false with no prompt, and the second copy does not add a user at the shared
    // address.
    QVERIFY(!ModCommon::Main(second.ctx()));
    QVERIFY(second.prompt().shown().isEmpty());
    QVERIFY(!second.ctx().Users.contains(TestNetwork::address(2)));
    first.ctx().startForm->Form_Unload();
}

void tst_CoreStartup::startAndExitOrders()
{
    TestCopy a;
    RecordingMainWindow main;
    FakeWindowFactory windows(a.ctx());
    a.ctx().setMainWindow(&main);
    QVERIFY(ModCommon::Main(a.ctx()));
    // A first start ends by asking for the profile.
    QCOMPARE(main.calls, (QStringList{"ShowTrayIcon Velmora", "LoadUsersWindow", "LoadShortcuts",
                                      "ShowProfileDialog 0"}));

    RecordSink peer(TestNetwork::hostAddress(6));
    // Carl is marked inactive to show that exit still reaches him.
    addPeer(a.ctx(), 6, QStringLiteral("carl"))->Active = false;
    QPointer<FakeChatWindow> chat = static_cast<FakeChatWindow *>(WindowRegistry::OpenChatWindow(
        a.ctx(), QStringLiteral("CARL"), QStringLiteral("PC6"), TestNetwork::address(6)));
    QVERIFY(chat);
    main.calls.clear();

    QSignalSpy ended(a.ctx().startForm.get(), &frmStart::programEnded);
    a.ctx().startForm->Form_Unload();
    QCOMPARE(ended.size(), 1);
    // Exit closes open chat windows, then unloads the users window, then removes the tray icon.
    QVERIFY(chat->calls.contains(QStringLiteral("close End")));
    QCOMPARE(main.calls, (QStringList{"UnloadUsersWindow", "DeleteTrayIcon"}));
    // Exit sets the "Previous" setting to "0".
    QCOMPARE(a.ctx().settings().GetSetting("Previous", "Previous"), QStringLiteral("0"));

    // Inactive users are told too; the local user is not.
    const int quit = peer.waitForCommand(QStringLiteral("QUT"));
    QVERIFY(quit >= 0);
    QCOMPARE(peer.received.at(quit).record.f2, TestNetwork::address(2));
    // The QUT record from address 2 is the only record Carl receives.
    QCOMPARE(peer.received.size(), 1);

    // A second Form_Unload emits no second programEnded.
    a.ctx().startForm->Form_Unload(); // a second exit does nothing
    QCOMPARE(ended.size(), 1);
    a.ctx().setMainWindow(nullptr);
}

// The tray icon, the first start's files and the main window with its fonts
// are the dearest part of a start; the log-in does not wait for them.
void tst_CoreStartup::logInLeavesBeforeTheWindowsAreMade()
{
    QUdpSocket office;
    QVERIFY(office.bind(TestNetwork::hostAddress(7), 7000));
    TestCopy::Options options;
    options.broadcastTargets = {TestNetwork::hostAddress(7)};
    TestCopy a(options);
    // At each of the two main-window calls, records whether the office socket already holds a
    // datagram.
    struct Watching : RecordingMainWindow
    {
        QUdpSocket *office = nullptr;
        void ShowTrayIcon(const QString &tip) override
        {
            RecordingMainWindow::ShowTrayIcon(tip);
            heard << office->hasPendingDatagrams();
        }
        void LoadUsersWindow() override
        {
            RecordingMainWindow::LoadUsersWindow();
            heard << office->hasPendingDatagrams();
        }
        QList<bool> heard;
    } main;
    main.office = &office;
    a.ctx().setMainWindow(&main);
    QVERIFY(ModCommon::Main(a.ctx()));
    // Both are true, so the log-in was sent before the tray icon and the users window were made.
    QCOMPARE(main.heard, (QList<bool>{true, true}));
    const QNetworkDatagram logIn = office.receiveDatagram();
    // The record starts with the log-in command and this copy's host name.
    QVERIFY(logIn.data().startsWith("LGN\x81PC2\x81"));
    a.ctx().startForm->Form_Unload();
    a.ctx().setMainWindow(nullptr);
}

void tst_CoreStartup::startReadsTheOptionsItIsHanded()
{
    TestCopy a;
    StartupOptionsFake *options = nullptr;
    // Main builds the options through this factory. The test keeps a raw pointer to check it is
    // the one the context holds.
    a.ctx().CreateUserOpt = [&](AppContext &) {
        auto made = std::make_unique<StartupOptionsFake>();
        made->temp = a.root() + QStringLiteral("/temp");
        options = made.get();
        return made;
    };
    QVERIFY(QDir().mkpath(a.root() + QStringLiteral("/temp")));
    QVERIFY(ModCommon::Main(a.ctx()));
    QVERIFY(options);
    QCOMPARE(a.ctx().UserOpt.get(), options);
    QCOMPARE(options->loads, 1);

    // No department chosen yet: the user starts in "OTHERS", and the options
    // remember it as the committed one.
    const clsUser &me = *a.ctx().CurrentUser;
    // With no group committed, the user's group is "OTHERS", and the options receive "Others".
    QCOMPARE(me.GroupName, QStringLiteral("OTHERS"));
    QCOMPARE(options->group, QStringLiteral("Others"));
    // The display name "Zed" is stored as the nickname in capitals.
    QCOMPARE(me.NickName(), QStringLiteral("ZED"));
    QCOMPARE(me.UserGender, QStringLiteral("Female"));
    // The mail item folder is made under the options' temp folder, which is why the test creates
    // that folder first.
    QCOMPARE(a.ctx().MailItemFolder, a.root() + QStringLiteral("/temp/Mailitem"));
    QVERIFY(QFileInfo(a.ctx().MailItemFolder).isDir());
    // IdleSeconds takes the threshold of 600 from the options.
    QCOMPARE(a.ctx().IdleSeconds, 600);
    a.ctx().startForm->Form_Unload();
}

void tst_CoreStartup::cascade_data()
{
    QTest::addColumn<bool>("hasLast");
    QTest::addColumn<QPoint>("last");
    QTest::addColumn<QPoint>("next");
    // The first window goes to (2000, 2000), and each next one steps 500 twips down and right.
    QTest::newRow("first window") << false << QPoint() << QPoint(2000, 2000);
    QTest::newRow("second window") << true << QPoint(2000, 2000) << QPoint(2500, 2500);
    // Past the right edge, x goes back to 2000 while y still steps; past the bottom, y goes back
    // to 2000 while x steps.
    QTest::newRow("right edge") << true << QPoint(13600, 3000) << QPoint(2000, 3500);
    QTest::newRow("bottom edge") << true << QPoint(3000, 9600) << QPoint(3500, 2000);
    // A window left of the screen is treated like one past the right edge: x goes back to 2000.
    QTest::newRow("off screen left") << true << QPoint(-900, 3000) << QPoint(2000, 3500);
}

void tst_CoreStartup::cascade()
{
    QFETCH(bool, hasLast);
    QFETCH(QPoint, last);
    QFETCH(QPoint, next);
    const QSize screen(15600, 11600); // 1040 x 773 pixels
    QCOMPARE(WindowRegistry::CascadePosition(hasLast ? &last : nullptr, screen), next);
}

void tst_CoreStartup::chatWindowsAreFoundReopenedAndForgotten()
{
    TestCopy a;
    AppContext &ctx = a.ctx();
    FakeWindowFactory windows(ctx);
    // Only the globals are set up, with no start, so window registration is tested alone.
    ModCommon::InitGlobals(ctx);
    addPeer(ctx, 6, QStringLiteral("carl"));

    ChatWindow *first = WindowRegistry::OpenChatWindow(
        ctx, QStringLiteral("CARL"), QStringLiteral("PC6"), TestNetwork::address(6));
    QVERIFY(first);
    // The title puts the name and host in capitals and lower case, while the key uses capitals for
    // both.
    QCOMPARE(windows.titles, QStringList{QStringLiteral("Carl@pc6")});
    QCOMPARE(first->mChatKey, QStringLiteral("CARL@PC6"));
    auto *fake = static_cast<FakeChatWindow *>(first);
    const QPoint placed = fake->pos();

    // The peer logged off: a new message brings the same window back on line, unmoved.
    fake->inputEnabled = false;
    fake->calls.clear();
    // Asking in lower case finds the same window, so the key match ignores case.
    QCOMPARE(WindowRegistry::OpenChatWindow(ctx, QStringLiteral("carl"), QStringLiteral("pc6"),
                                            TestNetwork::address(6)),
             first);
    // Reopening clears the input and calls MakeOnline, and the window keeps its place.
    QCOMPARE(fake->calls, (QStringList{"clearInput", "MakeOnline 1 0"}));
    QCOMPARE(fake->pos(), placed);

    delete fake;
    // Deleting the window removes its registry entry, so the next open makes a second window.
    QCOMPARE(ctx.ChatWindows.count(), 0);
    QVERIFY(WindowRegistry::OpenChatWindow(ctx, QStringLiteral("CARL"), QStringLiteral("PC6"),
                                           TestNetwork::address(6)));
    QCOMPARE(windows.chats.size(), 2);
}

void tst_CoreStartup::transferWindowsEachHaveTheirOwnEntry()
{
    TestCopy a;
    RecordingMainWindow main;
    a.ctx().setMainWindow(&main);
    QWidget one;
    QWidget two;
    const QString k1 = WindowRegistry::AddPopWindow(a.ctx(), &one);
    const QString k2 = WindowRegistry::AddPopWindow(a.ctx(), &two);
    // Each pop window gets its own key, even when two are added back to back.
    QVERIFY(k1 != k2);
    QCOMPARE(a.ctx().PopWindows.count(), 2);
    WindowRegistry::RemovePopWindow(a.ctx(), k1);
    WindowRegistry::RemovePopWindow(a.ctx(), k2);
    // The main window blinks on once and off once for the two windows together, not once per
    // window.
    QCOMPARE(main.calls, (QStringList{"Blink on", "Blink off"}));
    a.ctx().setMainWindow(nullptr);
}

VELMORA_TEST(tst_CoreStartup)
#include "tst_CoreStartup.moc"
