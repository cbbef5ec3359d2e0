/*
 * Drives copy A's message dispatcher with hand-built records from BOB and CAROL, then checks what
 * A sends back, what it asks the user and what its fake voice engine and fake chat windows record.
 * Each test starts from init, which builds a fresh copy with the fake engine and window factory,
 * starts it and makes BOB known. Every record from host 5 therefore comes from a known user, while
 * CAROL is known only where a test calls makeKnown or carolHoldsTheEngine. Replies to BOB are read
 * through the record sink bound to his address.
 */
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModVoice.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "settings/frmUserOpt.h"

#include "support/FakeSound.h"
#include "support/FakeVoiceEngine.h"
#include "support/FakeWindowFactory.h"
#include "support/RecordSink.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QTcpSocket>
#include <QtTest>

namespace {

// Host numbers handed to TestNetwork for the two peers; record names any host other than
// kVoiceBobHost CAROL.
constexpr int kVoiceBobHost = 5;
constexpr int kVoiceCarolHost = 6;

using Answer = PromptService::Answer;

} // namespace

// Voice invitations, answers and closings between copy A (host 2) and the
// peers BOB (PC5, host 5) and CAROL (PC6, host 6), with a fake voice engine.
class tst_VoiceCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void invitation_data();
    void invitation();
    void questionIsAnsweredLaterWhileRecordsGoOn();
    void windowClosedBeforeTheAnswerRefuses();
    void invitationWaitsForTheEngineToStart();
    void answersReachOnlyTheKnownPeersWindow();
    void closingEndsOnlyTheVoiceChatOfTheSendersWindow();
    void voicePortTakesOnlyTheAcceptedPeerOnce();
    void voiceEngineClaimTable();

private:
    static MessageRecord record(const QString &command, int host);
    void dispatch(const MessageRecord &r, int fromHost);
    void makeKnown(int host);
    FakeChatWindow *chatOf(int host);
    // A's engine, held by CAROL's window as if A had invited her.
    void carolHoldsTheEngine();
    // Returns as soon as the connection is begun, so callers wait on its state with a timeout.
    std::unique_ptr<QTcpSocket> connectVoice(int fromHost);

    std::unique_ptr<TestCopy> mA;
    std::unique_ptr<FakeWindowFactory> mWindows;
    // Receives the records A sends to BOB's address; takeAnswerTexts reads them back as command
    // texts such as "VCT 1".
    std::unique_ptr<RecordSink> mBob;
    // Counters and calls the fake engine writes while a test runs; init resets it before
    // installing the engine, so counts such as alive start at zero in each test.
    FakeVoiceEngine::Log mEngine;
};

// Fills only the fields each command uses. For host 5, "USR" gives f1 "PC5", f3 "BOB" and f4 "Bob"
// (first letter kept, the rest lowercased), the form the expected prompt texts show in brackets.
// "INV" carries user, PC and group, and every other command carries PC and user, with f1 "1" only
// for "VCT".
MessageRecord tst_VoiceCommands::record(const QString &command, int host)
{
    const QString user = host == kVoiceBobHost ? "BOB" : "CAROL";
    const QString pc = QStringLiteral("PC%1").arg(host);
    MessageRecord r;
    r.f0 = command;
    r.f2 = TestNetwork::address(host);
    if (command == "USR") {
        r.f1 = pc;
        r.f3 = user;
        r.f4 = user.left(1) + user.mid(1).toLower();
        r.f5 = "SALES";
        r.f7 = "Male";
    } else if (command == "INV") {
        r.f1 = user;
        r.f3 = pc;
        r.f4 = "SALES";
    } else {
        r.f1 = command == "VCT" ? "1" : "";
        r.f3 = pc;
        r.f4 = user;
    }
    return r;
}

// The sender address is passed apart from the record's f2, so A judges the record by where it came
// from; both name the same host in these tests.
void tst_VoiceCommands::dispatch(const MessageRecord &r, int fromHost)
{
    mA->ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(r),
                                                         TestNetwork::address(fromHost));
}

// A USR record is how A learns a user; the check records a failure if A did not add the address to
// Users.
void tst_VoiceCommands::makeKnown(int host)
{
    dispatch(record("USR", host), host);
    QVERIFY(mA->ctx().Users.contains(TestNetwork::address(host)));
}

// Finds the fake chat window opened for a host by its user address, skipping null entries; returns
// null when none matches.
FakeChatWindow *tst_VoiceCommands::chatOf(int host)
{
    for (const auto &chat : std::as_const(mWindows->chats)) {
        if (chat && chat->mUserip == TestNetwork::address(host))
            return chat;
    }
    return nullptr;
}

// CAROL must be known and have an open window, and InitVoice must run before the claim, since
// ClaimVoiceEngine fails while no engine is ready (see voiceEngineClaimTable).
void tst_VoiceCommands::carolHoldsTheEngine()
{
    makeKnown(kVoiceCarolHost);
    ChatWindow *carol = WindowRegistry::OpenChatWindow(mA->ctx(), "CAROL", "PC6",
                                                       TestNetwork::address(kVoiceCarolHost));
    QVERIFY(carol);
    ModVoice::InitVoice(mA->ctx());
    QVERIFY(ModVoice::ClaimVoiceEngine(mA->ctx(), carol->windowId(), true));
}

std::unique_ptr<QTcpSocket> tst_VoiceCommands::connectVoice(int fromHost)
{
    auto socket = std::make_unique<QTcpSocket>();
    // Binding to the peer's own address makes A see the connection as coming from that host.
    socket->bind(TestNetwork::hostAddress(fromHost));
    socket->connectToHost(mA->address(), frmStart::kVoicePort);
    return socket;
}

// The fake engine and window factory are installed before ModCommon::Main starts the copy;
// clearing the prompt after BOB is made known leaves in shown() only what each test itself causes.
void tst_VoiceCommands::init()
{
    mEngine = {};
    mA = std::make_unique<TestCopy>();
    mWindows = std::make_unique<FakeWindowFactory>(mA->ctx());
    FakeVoiceEngine::install(mA->ctx(), mEngine);
    mBob = std::make_unique<RecordSink>(TestNetwork::hostAddress(kVoiceBobHost));
    QVERIFY(ModCommon::Main(mA->ctx()));
    makeKnown(kVoiceBobHost);
    mA->prompt().clear();
    mBob->takeAnswersOf(mA->ctx());
}

// The form is unloaded while the fakes still exist, and the factory, built on the copy's context,
// is dropped before the copy.
void tst_VoiceCommands::cleanup()
{
    mA->ctx().startForm->Form_Unload();
    mWindows.reset();
    mBob.reset();
    mA.reset();
}

// Each row sets up the invitation (filter entry for BOB, BOB known, sound device present, CAROL
// already holding the engine, user answering yes). It then gives what must follow: A's replies to
// BOB, whether the box was shown, how many engines are alive and whether BOB's window holds the
// engine. For example, "yes, another window holds the engine" answers yes, yet replies "VCT 0",
// leaves CAROL's one engine alive and gives BOB nothing.
void tst_VoiceCommands::invitation_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("device");
    QTest::addColumn<bool>("carolHolds");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("enginesLeft");
    QTest::addColumn<bool>("bobHolds");

    const QStringList none;
    // clang-format off
    QTest::newRow("filtered: refused, not asked") << true << true << true << false << true
        << QStringList{"BLO"} << false << 0 << false;
    QTest::newRow("unknown sender: ignored") << false << false << true << false << true
        << none << false << 0 << false;
    QTest::newRow("no sound output: refused at once") << false << true << false << false << true
        << QStringList{"VCT 0"} << false << 0 << false;
    QTest::newRow("yes: accepted") << false << true << true << false << true
        << QStringList{"VCT 1"} << true << 1 << true;
    QTest::newRow("no: refused, engine ended") << false << true << true << false << false
        << QStringList{"VCT 0"} << true << 0 << false;
    QTest::newRow("yes, another window holds the engine") << false << true << true << true << true
        << QStringList{"VCT 0"} << true << 1 << false;
    QTest::newRow("no, another window holds the engine") << false << true << true << true << false
        << QStringList{"VCT 0"} << true << 1 << false;
    // clang-format on
}

void tst_VoiceCommands::invitation()
{
    QFETCH(bool, filtered);
    QFETCH(bool, known);
    QFETCH(bool, device);
    QFETCH(bool, carolHolds);
    QFETCH(bool, yes);
    QFETCH(QStringList, answers);
    QFETCH(bool, asked);
    QFETCH(int, enginesLeft);
    QFETCH(bool, bobHolds);

    AppContext &ctx = mA->ctx();
    // BOB@PC5 is the user@PC form of BOB's USR record; a filtered sender is answered "BLO" with no
    // question.
    if (filtered)
        QVERIFY(UserOptForm(ctx).lsvFilterUsers.Add("BOB@PC5", "True"));
    if (!known)
        ctx.startForm->presence().RemoveFromUserList(TestNetwork::address(kVoiceBobHost), false);
    mA->sound().hasDevice = device;
    if (carolHolds)
        carolHoldsTheEngine();
    // Taken before the invitation so the end can check that CAROL's claim was not moved; 0 when
    // nobody holds the engine.
    const quint64 carolHandle = carolHolds ? ctx.VoiceEngine->ChatHandle() : 0;
    // The scripted answer matters only in rows where a question is shown.
    mA->prompt().script(yes ? Answer::Yes : Answer::No);

    dispatch(record("INV", kVoiceBobHost), kVoiceBobHost);

    QCOMPARE(mBob->takeAnswerTexts(ctx), answers);
    QCOMPARE(!mA->prompt().shown().isEmpty(), asked);
    if (asked) {
        QCOMPARE(mA->prompt().shown().first().text,
                 "Request of voice chat from user [Bob]...\r\nDo you wish to answer?");
        QCOMPARE(mA->prompt().shown().first().title, "Voice chat");
    }
    QCOMPARE(mEngine.alive, enginesLeft);
    FakeChatWindow *bob = chatOf(kVoiceBobHost);
    // True only if BOB's window exists, an engine exists and its chat handle is that window's id.
    QCOMPARE(bob && ctx.VoiceEngine && ctx.VoiceEngine->ChatHandle() == bob->windowId(), bobHolds);
    if (carolHolds)
        QCOMPARE(ctx.VoiceEngine->ChatHandle(), carolHandle);
    if (bobHolds) {
        QVERIFY(bob->isVisible());
        // The slice from "SetImageStatus 7 On" onward must be exactly these three calls, so they
        // are the window's last calls and come in this order.
        QCOMPARE(bob->calls.mid(bob->calls.indexOf("SetImageStatus 7 On")),
                 (QStringList{"SetImageStatus 7 On", "tool 8 1", "tool 9 1"}));
    }
    // A window opened for BOB that did not get the engine has its voice socket closed.
    if (!bobHolds && bob)
        QVERIFY(bob->calls.contains("closeVoiceSocket"));
}

// holdAnswers keeps the box open until answerHeld, so the test can send more records while it
// waits.
void tst_VoiceCommands::questionIsAnsweredLaterWhileRecordsGoOn()
{
    AppContext &ctx = mA->ctx();
    mA->prompt().holdAnswers();
    dispatch(record("INV", kVoiceBobHost), kVoiceBobHost);
    // The same peer asking again while the user decides gets no second box.
    dispatch(record("INV", kVoiceBobHost), kVoiceBobHost);
    // One held box and one open question, though two invitations came.
    QCOMPARE(mA->prompt().heldCount(), 1);
    QCOMPARE(ctx.startForm->dispatcher().voice().openQuestions(), 1);

    // Records keep being handled meanwhile.
    MessageRecord status;
    status.f0 = "CST";
    status.f1 = "busy";
    status.f2 = TestNetwork::address(kVoiceBobHost);
    status.f3 = "BOB";
    status.f4 = "PC5";
    // A status record from BOB still updates his entry while the box is open, and nothing is sent
    // to BOB before the user answers.
    dispatch(status, kVoiceBobHost);
    QCOMPARE(ctx.Users.value(TestNetwork::address(kVoiceBobHost))->UserStatus, "busy");
    QCOMPARE(mBob->takeAnswerTexts(ctx), QStringList());

    // Only the answer closes the question and sends the acceptance.
    QVERIFY(mA->prompt().answerHeld(Answer::Yes));
    QCOMPARE(mBob->takeAnswerTexts(ctx), QStringList{"VCT 1"});
    QCOMPARE(ctx.startForm->dispatcher().voice().openQuestions(), 0);
}

void tst_VoiceCommands::windowClosedBeforeTheAnswerRefuses()
{
    mA->prompt().holdAnswers();
    dispatch(record("INV", kVoiceBobHost), kVoiceBobHost);
    QVERIFY(chatOf(kVoiceBobHost));
    // Deleting BOB's window while the box is open turns a later yes into "VCT 0" and leaves no
    // engine alive.
    delete chatOf(kVoiceBobHost);
    QVERIFY(mA->prompt().answerHeld(Answer::Yes));
    QCOMPARE(mBob->takeAnswerTexts(mA->ctx()), QStringList{"VCT 0"});
    QCOMPARE(mEngine.alive, 0);
}

// startLater keeps the engine from starting at once; its completion callback waits in
// mEngine.start until the test calls it.
void tst_VoiceCommands::invitationWaitsForTheEngineToStart()
{
    AppContext &ctx = mA->ctx();
    mEngine.startLater = true;
    mA->prompt().holdAnswers();
    dispatch(record("INV", kVoiceBobHost), kVoiceBobHost);
    // Nothing is asked or answered before the engine runs, nor for the same
    // invitation again meanwhile.
    dispatch(record("INV", kVoiceBobHost), kVoiceBobHost);
    QCOMPARE(mA->prompt().heldCount(), 0);
    QCOMPARE(mBob->takeAnswerTexts(ctx), QStringList());
    // Two invitations start the engine only once.
    QCOMPARE(mEngine.calls.count("InitVoice"), 1);
    // A claim fails while the engine has not finished starting; 42 is any window id.
    QVERIFY(!ModVoice::ClaimVoiceEngine(ctx, 42, true));

    // It runs: BOB's invitation is asked once, and yes takes the engine.
    std::exchange(mEngine.start, {})(true);
    // std::exchange takes the callback out and clears it before it runs, so a later start can
    // store a new one; on success the waiting invitation is asked exactly once.
    QCOMPARE(mA->prompt().heldCount(), 1);
    QVERIFY(mA->prompt().answerHeld(Answer::Yes));
    QCOMPARE(mBob->takeAnswerTexts(ctx), QStringList{"VCT 1"});
    QCOMPARE(ctx.VoiceEngine->ChatHandle(), chatOf(kVoiceBobHost)->windowId());

    // An engine that cannot start refuses without asking.
    dispatch(record("VCL", kVoiceBobHost), kVoiceBobHost);
    QCOMPARE(mEngine.alive, 0);
    mA->prompt().clear();
    dispatch(record("INV", kVoiceBobHost), kVoiceBobHost);
    // The VCL left no engine, so this invitation starts a new one; reporting failure refuses BOB
    // at once without a box and leaves VoiceReady false.
    std::exchange(mEngine.start, {})(false);
    QCOMPARE(mBob->takeAnswerTexts(ctx), QStringList{"VCT 0"});
    QCOMPARE(mA->prompt().heldCount(), 0);
    QCOMPARE(mEngine.alive, 0);
    QVERIFY(!ctx.VoiceReady);
}

void tst_VoiceCommands::answersReachOnlyTheKnownPeersWindow()
{
    // An accept from known BOB opens his window and hands it status 1, the f1 that record gives
    // "VCT".
    dispatch(record("VCT", kVoiceBobHost), kVoiceBobHost);
    QVERIFY(chatOf(kVoiceBobHost));
    QVERIFY(chatOf(kVoiceBobHost)->calls.contains("VoiceChatStatus 1"));

    // CAROL is not known here: her answer opens nothing.
    dispatch(record("VCT", kVoiceCarolHost), kVoiceCarolHost);
    QVERIFY(!chatOf(kVoiceCarolHost));
}

void tst_VoiceCommands::closingEndsOnlyTheVoiceChatOfTheSendersWindow()
{
    AppContext &ctx = mA->ctx();
    carolHoldsTheEngine();
    // BOB has a window here, but it does not hold the engine.
    QVERIFY(WindowRegistry::OpenChatWindow(ctx, "BOB", "PC5", TestNetwork::address(kVoiceBobHost)));
    // A closing from a peer whose window does not hold the engine stops nothing, ends no engine
    // and shows no notice.
    dispatch(record("VCL", kVoiceBobHost), kVoiceBobHost);
    QCOMPARE(mEngine.alive, 1);
    QVERIFY(!chatOf(kVoiceBobHost)->calls.contains("StopVoice"));
    QVERIFY(mA->prompt().shown().isEmpty());

    // From CAROL, who holds the engine, the closing stops her window's voice, tells the user and
    // ends with the engine terminated.
    dispatch(record("VCL", kVoiceCarolHost), kVoiceCarolHost);
    QVERIFY(chatOf(kVoiceCarolHost)->calls.contains("StopVoice"));
    QCOMPARE(mA->prompt().texts(), QStringList{"User [Carol] has closed voice transfer"});
    QCOMPARE(mEngine.calls.last(), "TerminateVoice");
    QCOMPARE(mEngine.alive, 0);
}

void tst_VoiceCommands::voicePortTakesOnlyTheAcceptedPeerOnce()
{
    AppContext &ctx = mA->ctx();
    makeKnown(kVoiceCarolHost);

    // Nobody was invited: a known peer's connection is closed at once.
    auto unsolicited = connectVoice(kVoiceBobHost);
    // A is given up to five seconds to drop the connection.
    QTRY_COMPARE_WITH_TIMEOUT(unsolicited->state(), QAbstractSocket::UnconnectedState, 5000);

    dispatch(record("INV", kVoiceBobHost), kVoiceBobHost);
    // The "VCT 1" reply shows the invitation was accepted, which is what lets BOB's address onto
    // the voice port below.
    QCOMPARE(mBob->takeAnswerTexts(ctx), QStringList{"VCT 1"});

    // Another known user cannot step into BOB's voice chat.
    auto intruder = connectVoice(kVoiceCarolHost);
    QTRY_COMPARE_WITH_TIMEOUT(intruder->state(), QAbstractSocket::UnconnectedState, 5000);

    auto accepted = connectVoice(kVoiceBobHost);
    // BOB's connection becomes his window's voice socket, and the engine is handed that same
    // socket once.
    QTRY_VERIFY_WITH_TIMEOUT(chatOf(kVoiceBobHost)->voice, 5000);
    QCOMPARE(mEngine.socket.data(), chatOf(kVoiceBobHost)->voice.data());
    QCOMPARE(mEngine.calls.count("SetSocketHandle"), 1);

    // A second connection from BOB is one too many.
    auto second = connectVoice(kVoiceBobHost);
    QTRY_COMPARE_WITH_TIMEOUT(second->state(), QAbstractSocket::UnconnectedState, 5000);
    // The first connection stays open and the engine gets no second socket.
    QCOMPARE(accepted->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(mEngine.calls.count("SetSocketHandle"), 1);
}

// ClaimVoiceEngine(ctx, id, true) takes a ready, free engine for window id, and false gives it
// back only when id holds it. Trace: with no engine, claim 1 fails; after InitVoice, 2 cannot
// release what nobody holds, 2 takes it, 3 can neither take nor release it, 2 gives it back and 3
// takes it.
void tst_VoiceCommands::voiceEngineClaimTable()
{
    AppContext &ctx = mA->ctx();
    QVERIFY(!ModVoice::ClaimVoiceEngine(ctx, 1, true)); // no engine yet
    ModVoice::InitVoice(ctx);
    QVERIFY(ctx.VoiceReady);
    QVERIFY(!ModVoice::ClaimVoiceEngine(ctx, 2, false)); // nobody holds it
    QVERIFY(ModVoice::ClaimVoiceEngine(ctx, 2, true));
    QVERIFY(!ModVoice::ClaimVoiceEngine(ctx, 3, true)); // held by 2
    QVERIFY(!ModVoice::ClaimVoiceEngine(ctx, 3, false));
    QVERIFY(ModVoice::ClaimVoiceEngine(ctx, 2, false));
    QVERIFY(ModVoice::ClaimVoiceEngine(ctx, 3, true));

    // A running engine survives another start; one that cannot start is dropped.
    ModVoice::InitVoice(ctx);
    // The second InitVoice kept window 3's claim.
    QCOMPARE(ctx.VoiceEngine->ChatHandle(), 3u);
    ModVoice::TerminateVoiceEngine(ctx);
    // An engine whose init fails leaves nothing alive and VoiceReady false.
    mEngine.initWorks = false;
    ModVoice::InitVoice(ctx);
    QVERIFY(!ctx.VoiceReady);
    QCOMPARE(mEngine.alive, 0);
    mEngine.initWorks = true;
    // With init working but no sound device, the engine is likewise not kept.
    mA->sound().hasDevice = false;
    ModVoice::InitVoice(ctx);
    QVERIFY(!ctx.VoiceReady);
    QCOMPARE(mEngine.alive, 0);
}

VELMORA_TEST(tst_VoiceCommands)
#include "tst_VoiceCommands.moc"
