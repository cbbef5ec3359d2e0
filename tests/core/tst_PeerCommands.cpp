/*
 * Drives copy A's message dispatcher with peer records, built by BuildMessage or given as raw text
 * and sent from an address, then checks what reaches the fake group and reminder windows, the main
 * window, the launcher and the sound player. init starts the copy and makes BOB known by
 * dispatching a USR record. It then takes away BOB's answers and the main window's calls, so each
 * test sees only its own effects. cleanup unloads the start form first and drops the copy last,
 * after the fakes that were given its context.
 */
#include "core/GroupCommands.h"
#include "core/MessageRecord.h"
#include "core/ModNotices.h"
#include "core/NetworkLull.h"
#include "core/ProgramStart.h"
#include "core/ReminderCommand.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"
#include "settings/frmUserOpt.h"

#include "support/FakeClock.h"
#include "support/FakeSound.h"
#include "support/FakeWindowFactory.h"
#include "support/RecordSink.h"
#include "support/RecordingLauncher.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Host number of BOB; TestNetwork::address turns it into the address that dispatched records come
// from.
constexpr int kPeerBobHost = 5;
// Group key carried in field f4 of the group records.
const QString kGroup = QStringLiteral("10.0.0.9-1f2e");

QString ip(int host)
{
    return TestNetwork::address(host);
}

} // namespace

// Group-chat records, reminders, blinking, item-transfer connections and the
// notices of copy A (host 2), with BOB (PC5, host 5) as the known peer.
class tst_PeerCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void removalFromAGroup_data();
    void removalFromAGroup();
    void groupRecordsReachTheirWindow();
    void reminderFromAPeer();
    void blinkFollowsOnAndOff_data();
    void blinkFollowsOnAndOff();
    void everyTransferConnectionGetsItsOwnWindow();
    void greetingCommandLines_data();
    void greetingCommandLines();
    void greetingNeedsTheProgramAndSoundNeedsTheFile();

private:
    void dispatch(const MessageRecord &r, int fromHost = kPeerBobHost);
    void dispatchRaw(const QString &text, int fromHost = kPeerBobHost);

    std::unique_ptr<TestCopy> mA;
    std::unique_ptr<FakeWindowFactory> mWindows;
    std::unique_ptr<RecordingMainWindow> mMainWindow;
    std::unique_ptr<RecordSink> mBob;
};

void tst_PeerCommands::dispatch(const MessageRecord &r, int fromHost)
{
    dispatchRaw(BuildMessage(r), fromHost);
}

void tst_PeerCommands::dispatchRaw(const QString &text, int fromHost)
{
    // The sender address goes beside the text, so a record can arrive from an address where nobody
    // is known, as blinkFollowsOnAndOff does with host 9.
    mA->ctx().startForm->dispatcher().DispatchLanMessage(text, ip(fromHost));
}

void tst_PeerCommands::init()
{
    mA = std::make_unique<TestCopy>();
    mWindows = std::make_unique<FakeWindowFactory>(mA->ctx());
    mMainWindow = std::make_unique<RecordingMainWindow>();
    mA->ctx().setMainWindow(mMainWindow.get());
    mBob = std::make_unique<RecordSink>(TestNetwork::hostAddress(kPeerBobHost));
    QVERIFY(ModCommon::Main(mA->ctx()));
    MessageRecord usr;
    // A USR record carries host name, address, user name, display name and group, in that order
    // from f1.
    usr.f0 = "USR";
    usr.f1 = "PC5";
    usr.f2 = ip(kPeerBobHost);
    usr.f3 = "BOB";
    usr.f4 = "Bob";
    usr.f5 = "SALES";
    dispatch(usr);
    QVERIFY(mA->ctx().Users.contains(ip(kPeerBobHost)));
    // BOB's replies to the USR record are taken here, so that later takeAnswerTexts calls see only
    // a test's own answers.
    mBob->takeAnswersOf(mA->ctx());
    mMainWindow->calls.clear();
}

void tst_PeerCommands::cleanup()
{
    mA->ctx().startForm->Form_Unload();
    mA->ctx().setMainWindow(nullptr);
    // The window factory was built on the copy's context, so it is reset before the copy.
    mWindows.reset();
    mMainWindow.reset();
    mBob.reset();
    mA.reset();
}

void tst_PeerCommands::removalFromAGroup_data()
{
    QTest::addColumn<QStringList>("listed"); // "A" stands for this copy's own address
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QStringList>("removed");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("told");

    const QString x = ip(7), y = ip(8), z = ip(9);
    // Without this copy's address in the list, every listed entry, the empty one too, is removed
    // from the window, and the window stays open.
    QTest::newRow("others only") << QStringList{x, "", y} << true << QStringList{x, "", y} << false
                                 << false;
    // With it, only the entries before this copy's address are removed. The window then closes
    // with remove method Remote, and the user is told BOB's display name.
    QTest::newRow("this user among them")
        << QStringList{x, y, "A", z} << true << QStringList{x, y} << true << true;
    // A hidden window closes without a notice; the own address comes first, so nothing is removed.
    QTest::newRow("this user, window hidden")
        << QStringList{"A", x} << false << QStringList{} << true << false;
}

void tst_PeerCommands::removalFromAGroup()
{
    QFETCH(QStringList, listed);
    QFETCH(bool, visible);
    QFETCH(QStringList, removed);
    QFETCH(bool, closed);
    QFETCH(bool, told);

    AppContext &ctx = mA->ctx();
    QPointer<FakeGroupWindow> window = mWindows->OpenGroup(kGroup);
    window->members << ip(kPeerBobHost);
    window->setVisible(visible);
    // "A" becomes this copy's real address before the list is joined with ';' into f1.
    listed.replaceInStrings(QRegularExpression("^A$"), ctx.CurrentUser->HostIp);
    MessageRecord r;
    r.f0 = "GRV";
    r.f1 = listed.join(';');
    r.f2 = ip(kPeerBobHost);
    r.f3 = "BOB";
    r.f4 = kGroup;
    dispatch(r);

    QStringList expected;
    for (const QString &key : removed)
        expected << "remove " + key;
    QCOMPARE(window->calls, expected);
    QCOMPARE(ctx.GroupChats.contains(kGroup), !closed);
    QCOMPARE(window->mRemovemethod, closed ? "Remote" : "");
    const QStringList notice = {"You are removed from group chatting by the user [Bob]"};
    QCOMPARE(mA->prompt().texts(), told ? notice : QStringList());
    if (closed)
        QTRY_VERIFY_WITH_TIMEOUT(!window, 5000);
}

void tst_PeerCommands::groupRecordsReachTheirWindow()
{
    AppContext &ctx = mA->ctx();
    FakeGroupWindow *window = mWindows->OpenGroup(kGroup);

    MessageRecord join;
    join.f0 = "GAD";
    join.f1 = "BOB";
    join.f2 = ip(kPeerBobHost);
    join.f3 = "PC5";
    join.f4 = kGroup;
    dispatch(join);

    MessageRecord piece;
    piece.f0 = "GCT";
    piece.f1 = "{\\rtf1 hi}";
    piece.f2 = ip(kPeerBobHost);
    piece.f4 = kGroup;
    piece.f5 = "BOB";
    piece.f7 = "PC5";
    piece.f8 = "SALES";
    dispatch(piece);

    MessageRecord typing;
    typing.f0 = "GST";
    typing.f1 = "1";
    typing.f2 = ip(kPeerBobHost);
    typing.f3 = "BOB";
    typing.f4 = kGroup;
    typing.f5 = "PC5";
    typing.f6 = "SALES";
    dispatch(typing);
    // A join adds the member by address; the piece and typing records reach the window as their
    // whole rebuilt text.
    QCOMPARE(window->calls,
             (QStringList{"add " + ip(kPeerBobHost), "message " + BuildMessage(piece),
                          "status " + BuildMessage(typing)}));

    // An invitation is handed on whole; records for a group without a window do nothing.
    MessageRecord invite;
    invite.f0 = "GIV";
    invite.f1 = ip(kPeerBobHost);
    invite.f2 = ip(kPeerBobHost);
    invite.f3 = "Bob";
    invite.f4 = "other-group";
    dispatch(invite);
    QCOMPARE(mWindows->invitations, QStringList{BuildMessage(invite)});
    join.f4 = "no-such-group";
    dispatch(join);
    QCOMPARE(mWindows->groups.size(), 2);

    // A filtered sender's message is refused back to him; his typing is dropped.
    QVERIFY(UserOptForm(ctx).lsvFilterUsers.Add("BOB@PC5", "True"));
    window->calls.clear();
    dispatch(piece);
    dispatch(typing);
    QCOMPARE(window->calls, QStringList());
    // The filtered message is answered to BOB with a BLO record; the typing record gets no answer.
    QCOMPARE(mBob->takeAnswerTexts(ctx), QStringList{"BLO"});
}

void tst_PeerCommands::reminderFromAPeer()
{
    AppContext &ctx = mA->ctx();
    // A fixed clock makes the reminder's date stamp predictable; it is compared in the system
    // locale's short date format.
    mA->clock().set(QDateTime(QDate(2026, 3, 9), QTime(10, 0)));
    const QString today = QLocale::system().toString(QDate(2026, 3, 9), QLocale::ShortFormat);
    MessageRecord r;
    r.f0 = "RMD";
    r.f1 = "Call the bank";
    r.f2 = "BOB";
    r.f3 = "PC5";
    r.f4 = "bob smith";
    r.f5 = "SALES";
    dispatch(r);
    QVERIFY(mWindows->reminder);
    // The loaded line holds 1, the display name with only its first letter upper-cased, the text,
    // user@host cased the same way, and today's date.
    QCOMPARE(mWindows->reminder->loaded, QStringList{"1|Bob smith|Call the bank|Bob@Pc5|" + today});
    QVERIFY(mWindows->reminder->isVisible());

    // A separator inside the text would shift the sender's names into the
    // fields the copy checks against the sender: such a record is dropped.
    const QString sep(kMessageSeparator);
    dispatchRaw("RMD" + sep + "Call" + sep + "the bank" + sep + "BOB" + sep + "PC5" + sep + "x" +
                sep + "SALES" + sep + sep + sep + sep);
    // Built locally, a separator inside a piece is dropped instead of shifting the rest.
    r.f1 = "Call" + QString(ReminderCommand::kPieceSeparator) + "now";
    // ReminderText gives the four pieces without the leading 1, and the separator inside the text
    // is taken out, so "Call" and "now" join.
    QCOMPARE(ReminderCommand::ReminderText(ctx, r).split(ReminderCommand::kPieceSeparator),
             (QStringList{"Bob smith", "Callnow", "Bob@Pc5", today}));

    // A filtered sender's reminder is dropped without a word.
    QVERIFY(UserOptForm(ctx).lsvFilterUsers.Add("BOB@PC5", "True"));
    r.f1 = "Later";
    dispatch(r);
    // Still one load: neither the shifted raw record nor the filtered sender's reminder reached
    // the window.
    QCOMPARE(mWindows->reminder->loaded.size(), 1);
}

void tst_PeerCommands::blinkFollowsOnAndOff_data()
{
    QTest::addColumn<QString>("f1");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("ON") << "ON" << QStringList{"Blink on"};
    QTest::newRow("on") << "on" << QStringList{"Blink on"};
    QTest::newRow("OFF") << "OFF" << QStringList{"Blink off"};
    // Only ON and OFF, in any case, act; any other value makes no call.
    QTest::newRow("other") << "maybe" << QStringList{};
}

void tst_PeerCommands::blinkFollowsOnAndOff()
{
    QFETCH(QString, f1);
    QFETCH(QStringList, calls);
    MessageRecord r;
    r.f0 = "BLK";
    r.f1 = f1;
    dispatch(r);
    // From an address where nobody is known it does nothing.
    dispatch(r, 9);
    QCOMPARE(mMainWindow->calls, calls);
}

void tst_PeerCommands::everyTransferConnectionGetsItsOwnWindow()
{
    std::vector<std::unique_ptr<QTcpSocket>> senders;
    for (int i = 0; i < 2; ++i) {
        senders.push_back(std::make_unique<QTcpSocket>());
        // Binding to BOB's address makes each connection come from the known peer.
        senders.back()->bind(TestNetwork::hostAddress(kPeerBobHost));
        senders.back()->connectToHost(mA->address(), frmStart::kFtpPort);
    }
    for (const auto &sender : senders)
        QTRY_COMPARE_WITH_TIMEOUT(sender->bytesAvailable(), 3, 5000);
    for (const auto &sender : senders)
        QCOMPARE(sender->readAll(), "UDT");
    QCOMPARE(mWindows->receivers.size(), 2);
    QVERIFY(mWindows->receivers.at(0)->connection != mWindows->receivers.at(1)->connection);
}

void tst_PeerCommands::greetingCommandLines_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("data");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("commandLine");
    // The command line joins its pieces with <DE>. Mode 1 gives Velmo, User, the name and the
    // data; mode 2 gives Velmo, Files and the data without the name; any other mode gives an empty
    // line.
    QTest::newRow("log-in") << "Bob"
                            << "logged in." << 1 << "Velmo<DE>User<DE>Bob<DE>logged in.";
    QTest::newRow("item") << "Bob"
                          << "Message" << 2 << "Velmo<DE>Files<DE>Message";
    QTest::newRow("unknown mode") << "Bob"
                                  << "x" << 3 << "";
    // Markers are removed from the name in any case, so "Bo<DE>b<de>" becomes Bob.
    QTest::newRow("marker in a peer's name")
        << "Bo<DE>b<de>"
        << "logged out." << 1 << "Velmo<DE>User<DE>Bob<DE>logged out.";
}

void tst_PeerCommands::greetingCommandLines()
{
    QFETCH(QString, name);
    QFETCH(QString, data);
    QFETCH(int, mode);
    QFETCH(QString, commandLine);
    QCOMPARE(ModNotices::GreetingCommandLine(name, data, mode), commandLine);
}

void tst_PeerCommands::greetingNeedsTheProgramAndSoundNeedsTheFile()
{
    AppContext &ctx = mA->ctx();
    const QString program = ctx.paths.shippedFolder + "/" + ModNotices::kGreetingProgram;
    ModNotices::ShowGreetings(ctx, "Bob", "logged in.", 1);
    // Greetings wait in PopUpLull; once it no longer holds, the card has run, and with no program
    // file nothing was launched.
    QTRY_VERIFY(!ctx.PopUpLull->holding());
    QVERIFY(mA->launcher().started.isEmpty());

    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // The empty file is made executable so that it counts as the greeting program.
    QVERIFY(file.setPermissions(file.permissions() | QFile::ExeOwner));
    // The card without a program took its turn: the next comes ten seconds on.
    mA->clock().advanceSeconds(10);
    ModNotices::ShowGreetings(ctx, "Bob", "logged in.", 1);
    // Mode 3 gives an empty command line, so only the mode-1 card starts the program, with its
    // command line as the one argument.
    ModNotices::ShowGreetings(ctx, "Bob", "logged in.", 3);
    QTRY_VERIFY(!ctx.PopUpLull->holding());
    QCOMPARE(mA->launcher().started.size(), 1);
    QCOMPARE(mA->launcher().started.first().program, program);
    QCOMPARE(mA->launcher().started.first().arguments,
             QStringList{"Velmo<DE>User<DE>Bob<DE>logged in."});

    // PlayWav ignores a missing file and an empty path, and it plays any file that exists,
    // whatever its content.
    ModNotices::PlayWav(ctx, ctx.paths.shippedFolder + "/missing.wav");
    ModNotices::PlayWav(ctx, QString());
    QVERIFY(mA->sound().played.isEmpty());
    ModNotices::PlayWav(ctx, program);
    QCOMPARE(mA->sound().played, QStringList{program});
}

VELMORA_TEST(tst_PeerCommands)
#include "tst_PeerCommands.moc"
