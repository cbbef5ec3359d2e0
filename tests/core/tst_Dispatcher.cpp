#include "core/ChatMessageCap.h"
#include "core/GreetingBound.h"
#include "core/ModCommon.h"
#include "core/ModNotices.h"
#include "core/ModSend.h"
#include "core/NetworkLull.h"
#include "core/NoticeLimiter.h"
#include "core/OwnAnnouncements.h"
#include "core/PeerWindowBudget.h"
#include "core/ProgramStart.h"
#include "core/UserDirectory.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "platform/richtext/RtfReader.h"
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

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>

namespace {

// The peer's names: BOB on PC5 at host 5.
constexpr int kBobHost = 5;
// Another known user, CAROL on PC6 at host 6.
constexpr int kCarolHost = 6;

} // namespace

// One running copy (A, host 2) and bare peers that send it raw records and
// collect its answers: P is BOB on PC5 (host 5); some tests add CAROL on PC6.
class tst_Dispatcher : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void ownAnnouncementIsIgnored();
    void decisionTable_data();
    void decisionTable();
    void invalidCommandNoticeIsRateLimited();
    void refusalNotices_data();
    void refusalNotices();
    void readReceiptFollowsTheOption();
    void chatPiecesAreCappedAndRestartedByANewStream();
    void offlinePiecesCollectInOneViewer();
    void statusRewritesTheTreeEntry();
    void recordsActOnlyForTheUserAtTheirSource_data();
    void recordsActOnlyForTheUserAtTheirSource();
    void sameNamesFromAnotherAddressStayOutOfTheConversation();
    void noticeFloodsAreBounded_data();
    void noticeFloodsAreBounded();
    void oneSendersFloodLeavesOthersTheirNotices();
    void nameTakenOnlyAnswersOurOwnAnnouncement();
    void lookAlikeNamesShowUserAndHost_data();
    void lookAlikeNamesShowUserAndHost();
    void ownEchoKeepsWhatWasTyped_data();
    void ownEchoKeepsWhatWasTyped();
    void onePeerOpensOnlyTheWindowOfItsOwnUser();
    void windowsOpenedByPeersAreBoundedInTotal();
    void greetingsWaitForTheNextCard_data();
    void greetingsWaitForTheNextCard();
    void lastCardOfEachUserMatchesTheTree_data();
    void lastCardOfEachUserMatchesTheTree();
    void greetingStormsStartOnlyAFewCards();
    void aCardStillUpHoldsTheNext_data();
    void aCardStillUpHoldsTheNext();
    void greetingsOnlyForNews();
    void announcedNamesLoseWhatDrawsNothing_data();
    void announcedNamesLoseWhatDrawsNothing();
    void reLogInsCostTheSameInAnyOffice_data();
    void reLogInsCostTheSameInAnyOffice();

private:
    // A record as the user `user` on `pc` at host `host` sends it, with every
    // field the command carries.
    static MessageRecord signedRecord(const QString &command, int host, const QString &user,
                                      const QString &pc);
    MessageRecord peerRecord(const QString &command) const;
    // Sends r and waits until A has handled exactly this record.
    [[nodiscard]] bool deliver(const MessageRecord &r, RecordSink *from = nullptr);
    // Hands r to A's dispatcher as if it had come from source.
    void dispatch(const MessageRecord &r, const QString &source);
    // What A has sent the peer since the last call, once all of it has arrived.
    QList<RecordSink::Received> answerRecords();
    QStringList answers();
    void makeKnown();
    // What a user or a peer could see of A.
    QStringList observable();
    // Puts a pop-up program in place and switches pop-ups and sounds on.
    void allowGreetings();
    // The record of user n at 127.99.x.y, as its copy announces or leaves.
    static MessageRecord announcement(const QString &command, int n);
    // Plays a script of log-ins, log-outs and renames ("4200 LGN Carol": Carol logs in
    // 4.2 s on; "0 QUT #500": users 0 to 499 log out; "0 LGN carol@evil:Carol":
    // user CAROL of host EVIL logs in as "Carol"; "...:Eve>Carol": at the
    // address Carol logged in from) on the copy's clock, with
    // each pop-up on screen for onScreenMs, until endMs. The cards started,
    // as "seconds command-line", and the sounds played ("in", "out").
    QStringList playGreetings(const QStringList &script, int endMs, QStringList *sounds = nullptr,
                              int onScreenMs = 3000);

    std::unique_ptr<TestCopy> mA;
    std::unique_ptr<RecordSink> mPeer;
    std::unique_ptr<FakeWindowFactory> mWindows;
};

MessageRecord tst_Dispatcher::signedRecord(const QString &command, int host, const QString &user,
                                           const QString &pc)
{
    MessageRecord r;
    r.f0 = command;
    r.f2 = TestNetwork::address(host);
    const QString nick = user.left(1) + user.mid(1).toLower();
    const QString c = command.toUpper();
    if (c == "LGN" || c == "USR" || c == "POG") {
        r.f1 = pc;
        r.f3 = user;
        r.f4 = nick;
        r.f5 = "SALES";
        r.f7 = "Male";
    } else if (c == "CHT") {
        r.f1 = "{\\rtf1 hello}";
        r.f3 = pc;
        r.f4 = nick;
        r.f5 = "0";
        r.f6 = "end";
        r.f7 = user;
        r.f8 = "SALES";
    } else if (c == "STA") {
        r.f1 = "1";
        r.f3 = pc;
        r.f4 = user;
        r.f5 = nick;
        r.f6 = "SALES";
    } else if (c == "CST" || c == "MOP") {
        r.f1 = c == "CST" ? "busy" : "10:15:00";
        r.f3 = user;
        r.f4 = pc;
        r.f5 = "SALES";
    } else if (c == "BLO") {
        r.f3 = pc;
        r.f4 = user;
        r.f5 = "Chat";
        r.f6 = nick;
    } else if (c == "CHF") {
        r.f1 = "{\\rtf1 queued}";
        r.f3 = user;
        r.f4 = pc;
        r.f5 = nick;
        r.f6 = "end";
        r.f8 = "SALES";
    } else if (c == "QUT") {
        r.f1 = pc;
        r.f3 = user;
        r.f4 = nick;
    } else if (c == "NCH" || c == "GEN") {
        r.f3 = c == "NCH" ? "Someone Else" : "Female";
        r.f4 = user;
        r.f5 = pc;
    }
    return r;
}

MessageRecord tst_Dispatcher::peerRecord(const QString &command) const
{
    return signedRecord(command, kBobHost, "BOB", "PC5");
}

bool tst_Dispatcher::deliver(const MessageRecord &r, RecordSink *from)
{
    RecordSink &sink = from ? *from : *mPeer;
    QSignalSpy arrived(mA->ctx().startForm.get(), &frmStart::recordArrived);
    const QString text = BuildMessage(r);
    sink.sendRecord(r, mA->address());
    // The dispatcher runs as the record arrives, so once it is seen it has been handled.
    return QTest::qWaitFor(
        [&] {
            for (const QList<QVariant> &args : arrived) {
                if (args.at(0).toString() == text &&
                    args.at(1).value<QHostAddress>() == sink.address())
                    return true;
            }
            return false;
        },
        5000);
}

void tst_Dispatcher::dispatch(const MessageRecord &r, const QString &source)
{
    mA->ctx().startForm->dispatcher().DispatchLanMessage(BuildMessage(r), source);
}

QList<RecordSink::Received> tst_Dispatcher::answerRecords()
{
    const QList<RecordSink::Received> got = mPeer->takeAnswersOf(mA->ctx());
    mPeer->received.clear();
    return got;
}

QStringList tst_Dispatcher::answers()
{
    QStringList commands;
    for (const RecordSink::Received &a : answerRecords()) {
        commands << a.record.f0;
        if (a.record.f2 != TestNetwork::address(2))
            commands << QStringLiteral("from ") + a.record.f2;
    }
    return commands;
}

void tst_Dispatcher::makeKnown()
{
    QVERIFY(deliver(peerRecord("USR")));
    QVERIFY(mA->ctx().Users.contains(TestNetwork::address(kBobHost)));
}

QStringList tst_Dispatcher::observable()
{
    QStringList seen;
    for (const UserPtr &u : mA->ctx().Users.values())
        seen << u->HostIp + ' ' + u->userKey() + ' ' + u->NickName() + ' ' + u->UserStatus + ' ' +
                    u->UserGender;
    for (const auto &chat : std::as_const(mWindows->chats)) {
        if (chat)
            seen << chat->mChatKey + ' ' + chat->calls.join('|') + ' ' +
                        chat->shownMessages.join('|');
    }
    for (const auto &viewer : std::as_const(mWindows->offline)) {
        if (viewer)
            seen << viewer->shown.join('|');
    }
    seen << mA->prompt().texts() << answers();
    return seen;
}

void tst_Dispatcher::init()
{
    mA = std::make_unique<TestCopy>();
    mWindows = std::make_unique<FakeWindowFactory>(mA->ctx());
    mPeer = std::make_unique<RecordSink>(TestNetwork::hostAddress(kBobHost));
    QVERIFY(ModCommon::Main(mA->ctx()));
    // A hears its own log-in; the tests start once it has been handled.
    QSignalSpy arrived(mA->ctx().startForm.get(), &frmStart::recordArrived);
    QTRY_VERIFY_WITH_TIMEOUT(std::any_of(arrived.cbegin(), arrived.cend(),
                                         [&](const QList<QVariant> &args) {
                                             return args.at(1).value<QHostAddress>() ==
                                                    mA->address();
                                         }),
                             5000);
    mPeer->received.clear();
}

void tst_Dispatcher::cleanup()
{
    mA->ctx().startForm->Form_Unload();
    mWindows.reset();
    mPeer.reset();
    mA.reset();
}

void tst_Dispatcher::ownAnnouncementIsIgnored()
{
    QCOMPARE(mA->ctx().Users.count(), 1);
    QVERIFY(mA->prompt().shown().isEmpty());
}

void tst_Dispatcher::decisionTable_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("known");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<bool>("forged");
    QTest::addColumn<bool>("knownAfter");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("chatWindows");

    using L = QStringList;
    QTest::newRow("LGN new") << "LGN" << false << false << false << true << L{"USR"} << 0;
    QTest::newRow("lgn lower case") << "lgn" << false << false << false << true << L{"USR"} << 0;
    QTest::newRow("LGN refused") << "LGN" << false << true << false << false << L{"USR"} << 0;
    QTest::newRow("LGN forged") << "LGN" << false << false << true << false << L{} << 0;
    QTest::newRow("USR new") << "USR" << false << false << false << true << L{} << 0;
    QTest::newRow("PNG") << "PNG" << false << false << false << false << L{"POG"} << 0;
    QTest::newRow("PNG forged") << "PNG" << false << false << true << false << L{} << 0;
    QTest::newRow("CHT known") << "CHT" << true << false << false << true << L{} << 1;
    QTest::newRow("CHT unknown") << "CHT" << false << false << false << false << L{} << 0;
    QTest::newRow("CHT refused") << "CHT" << false << true << false << false << L{"BLO"} << 0;
    QTest::newRow("CHT forged") << "CHT" << true << false << true << true << L{} << 0;
    QTest::newRow("QUT known") << "QUT" << true << false << false << false << L{} << 0;
    QTest::newRow("QUT forged") << "QUT" << true << false << true << true << L{} << 0;
}

void tst_Dispatcher::decisionTable()
{
    QFETCH(QString, command);
    QFETCH(bool, known);
    QFETCH(bool, refused);
    QFETCH(bool, forged);
    QFETCH(bool, knownAfter);
    QFETCH(QStringList, expected);
    QFETCH(int, chatWindows);

    if (known)
        makeKnown();
    if (refused)
        QVERIFY(UserOptForm(mA->ctx()).lsvFilterUsers.Add("BOB@PC5", "True"));
    mPeer->received.clear();

    MessageRecord r = peerRecord(command);
    if (forged)
        r.f2 = TestNetwork::address(7);
    QVERIFY(deliver(r));
    const QList<RecordSink::Received> got = answerRecords();
    QStringList commands;
    for (const RecordSink::Received &a : got) {
        commands << a.record.f0;
        QCOMPARE(a.record.f2, TestNetwork::address(2));
    }
    QCOMPARE(commands, expected);

    QCOMPARE(mA->ctx().Users.contains(TestNetwork::address(kBobHost)), knownAfter);
    if (expected.contains("BLO"))
        QCOMPARE(got.first().record.f5, QStringLiteral("Chat"));
    QCOMPARE(mWindows->chats.size(), chatWindows);
    if (chatWindows)
        QCOMPARE(mWindows->chats.first()->shownMessages, QStringList{"{\\rtf1 hello}"});
    QVERIFY(mA->prompt().shown().isEmpty());
}

void tst_Dispatcher::invalidCommandNoticeIsRateLimited()
{
    QVERIFY(deliver(peerRecord("XYZ")));
    QVERIFY(deliver(peerRecord("XYZ")));
    QCOMPARE(mA->prompt().texts(), QStringList{"Invalid command detected - XYZ"});
    mA->clock().advanceSeconds(11);
    QVERIFY(deliver(peerRecord("Abc")));
    QCOMPARE(mA->prompt().texts().last(), QStringLiteral("Invalid command detected - Abc"));
}

void tst_Dispatcher::refusalNotices_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");
    const QString tail =
        "'.\r\nThat user blocks your messages! Please get permission to that user!";
    QTest::newRow("chat, any case")
        << "cHaT"
        << "Your Chatting message can't be reached to the user 'Bob" + tail;
    QTest::newRow("group") << "Group"
                           << "Your Group Chat message can't be reached to the user 'Bob" + tail;
    QTest::newRow("unknown kind") << "Fax" << QString();
}

void tst_Dispatcher::refusalNotices()
{
    QFETCH(QString, kind);
    QFETCH(QString, text);
    MessageRecord r = peerRecord("BLO");
    r.f5 = kind;
    r.f6 = "BOB";
    QVERIFY(deliver(r));
    QCOMPARE(mA->prompt().texts(), text.isEmpty() ? QStringList() : QStringList{text});
}

void tst_Dispatcher::readReceiptFollowsTheOption()
{
    makeKnown();
    const MessageRecord r = peerRecord("MOP");
    UserOptForm(mA->ctx()).ChkGenOpt[2].Value = 0;
    QVERIFY(deliver(r));
    QVERIFY(mA->prompt().shown().isEmpty());
    UserOptForm(mA->ctx()).ChkGenOpt[2].Value = 1;
    QVERIFY(deliver(r));
    QCOMPARE(mA->prompt().texts(),
             QStringList{"Message opened by user 'Bob' at 10:15:00 sent by 'Alice@pc2'"});
}

void tst_Dispatcher::chatPiecesAreCappedAndRestartedByANewStream()
{
    makeKnown();
    MessageRecord first = peerRecord("CHT");
    first.f1 = "{\\rtf1 lost end";
    first.f5.clear();
    first.f6.clear();
    QVERIFY(deliver(first));
    QVERIFY(deliver(peerRecord("CHT")));
    QCOMPARE(mWindows->chats.size(), 1);
    QCOMPARE(mWindows->chats.first()->shownMessages,
             (QStringList{"{\\rtf1 lost end", "{\\rtf1 hello}"}));

    // A message longer than any copy sends is cut to what one can send, and
    // the user is told; the pieces past the cap are not even kept.
    MessageRecord piece = peerRecord("CHT");
    piece.f5.clear();
    piece.f6.clear();
    piece.f1 = "{\\rtf1 " + QString(3990, 'x');
    dispatch(piece, TestNetwork::address(kBobHost));
    piece.f1 = QString(4000, 'y');
    for (int i = 0; i < 140; ++i)
        dispatch(piece, TestNetwork::address(kBobHost));
    QVERIFY(mWindows->chats.first()->mMsgData.size() <= ChatMessageCap::kMaxRichText);
    piece.f6 = "end";
    QVERIFY(deliver(piece));
    QCOMPARE(mWindows->chats.first()->shownMessages.size(), 3);
    QTextDocument shown;
    RtfReader::read(shown, mWindows->chats.first()->shownMessages.last().toLatin1());
    QCOMPARE(shown.toPlainText(), QString(3990, 'x') + QString(16384 - 3990, 'y'));
    QCOMPARE(mA->prompt().texts(),
             QStringList{"A message from Bob was longer than a chat message can be; only its "
                         "first 16384 characters are shown."});
    // The next message is whole again.
    QVERIFY(deliver(peerRecord("CHT")));
    QCOMPARE(mWindows->chats.first()->shownMessages.last(), QStringLiteral("{\\rtf1 hello}"));
}

void tst_Dispatcher::offlinePiecesCollectInOneViewer()
{
    MessageRecord r = peerRecord("CHF");
    r.f1 = "part one,";
    r.f6.clear();
    QVERIFY(deliver(r));
    r.f1 = "part two";
    r.f6 = "end";
    UserOptForm(mA->ctx()).ChkGenOpt[2].Value = 1;
    QVERIFY(deliver(r));
    QCOMPARE(mWindows->offline.size(), 1);
    QCOMPARE(mWindows->offline.first()->shown, QStringList{"Bob:part one,part two"});
    QCOMPARE(answers(), QStringList{"MOP"});
}

void tst_Dispatcher::statusRewritesTheTreeEntry()
{
    makeKnown();
    QVERIFY(deliver(peerRecord("CST")));
    QCOMPARE(mA->ctx().Users.value(TestNetwork::address(kBobHost))->UserStatus,
             QStringLiteral("busy"));
}

void tst_Dispatcher::recordsActOnlyForTheUserAtTheirSource_data()
{
    // Bob at host 5 and Carol at host 6 are both known, and each has a chat
    // window open. Carol's copy sends records that give Bob's names; the same
    // record from Bob himself shows that each one would have acted.
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fromCarol");
    for (const char *command : {"CHT", "STA", "CST", "MOP", "BLO", "CHF", "QUT", "NCH", "GEN"}) {
        QTest::addRow("%s from Bob", command) << QString(command) << false;
        QTest::addRow("%s from Carol as Bob", command) << QString(command) << true;
    }
}

void tst_Dispatcher::recordsActOnlyForTheUserAtTheirSource()
{
    QFETCH(QString, command);
    QFETCH(bool, fromCarol);
    RecordSink carol(TestNetwork::hostAddress(kCarolHost));
    QVERIFY(carol.isBound());
    makeKnown();
    QVERIFY(deliver(signedRecord("USR", kCarolHost, "CAROL", "PC6"), &carol));
    QVERIFY(
        WindowRegistry::OpenChatWindow(mA->ctx(), "BOB", "PC5", TestNetwork::address(kBobHost)));
    QVERIFY(WindowRegistry::OpenChatWindow(mA->ctx(), "CAROL", "PC6",
                                           TestNetwork::address(kCarolHost)));
    UserOptForm(mA->ctx()).ChkGenOpt[2].Value = 1; // receipts: MOP and CHF would show or answer
    const QStringList before = observable();

    MessageRecord r = peerRecord(command);
    if (fromCarol)
        r.f2 = TestNetwork::address(kCarolHost);
    QVERIFY(deliver(r, fromCarol ? &carol : mPeer.get()));
    const QStringList after = observable();
    if (fromCarol)
        QCOMPARE(after, before);
    else
        QVERIFY2(after != before, qPrintable(after.join('\n')));
}

void tst_Dispatcher::sameNamesFromAnotherAddressStayOutOfTheConversation()
{
    makeKnown();
    QVERIFY(deliver(peerRecord("CHT")));
    QCOMPARE(mWindows->chats.size(), 1);

    // A copy at another address announces itself with Bob's names, then
    // talks and types as Bob.
    RecordSink other(TestNetwork::hostAddress(kCarolHost));
    QVERIFY(deliver(signedRecord("USR", kCarolHost, "BOB", "PC5"), &other));
    QVERIFY(mA->ctx().Users.contains(TestNetwork::address(kCarolHost)));
    MessageRecord chat = signedRecord("CHT", kCarolHost, "BOB", "PC5");
    chat.f1 = "{\\rtf1 not from Bob}";
    QVERIFY(deliver(chat, &other));
    QVERIFY(deliver(signedRecord("STA", kCarolHost, "BOB", "PC5"), &other));

    FakeChatWindow *bobs = mWindows->chats.first();
    QCOMPARE(mWindows->chats.size(), 1);
    QCOMPARE(bobs->shownMessages, QStringList{"{\\rtf1 hello}"});
    QVERIFY(!bobs->calls.join(' ').contains("SetStatusMsg"));

    // A record that gives Bob's address as its sender but comes from another
    // is dropped, and leaves a line to read afterwards.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral(
            "^record dropped: it names another address as its sender \\(from .+\\)$")));
    MessageRecord forged = peerRecord("CHT");
    forged.f1 = "{\\rtf1 forged}";
    QVERIFY(deliver(forged, &other));
    QCOMPARE(bobs->shownMessages, QStringList{"{\\rtf1 hello}"});

    // Bob himself still gets through.
    QVERIFY(deliver(peerRecord("STA")));
    QVERIFY(bobs->calls.contains("SetStatusMsg 1 Bob"));
}

void tst_Dispatcher::noticeFloodsAreBounded_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("sources");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("notices");
    QTest::addColumn<int>("profileDialogs");
    // Time between two records, and whether the user closes each box at once.
    QTest::addColumn<int>("spacingMs");
    QTest::addColumn<bool>("closed");
    QTest::newRow("IDN burst from one copy") << "IDN" << 1 << 2000 << 1 << 1 << 0 << true;
    QTest::newRow("IDN from many copies") << "IDN" << 300 << 300 << 1 << 1 << 0 << true;
    QTest::newRow("invalid commands from 3000 addresses")
        << "XYZ" << 3000 << 3000 << NoticeLimiter::kPeerLimits.total << 0 << 0 << true;
    // Slow enough for the rate to allow each; nobody at the desk to close them.
    QTest::newRow("one stranger each 0.87 s for 52 s, no box closed")
        << "XYZ" << 60 << 60 << NoticeLimiter::kPeerLimits.open << 0 << 870 << false;
}

void tst_Dispatcher::noticeFloodsAreBounded()
{
    QFETCH(QString, command);
    QFETCH(int, sources);
    QFETCH(int, records);
    QFETCH(int, notices);
    QFETCH(int, profileDialogs);
    QFETCH(int, spacingMs);
    QFETCH(bool, closed);
    if (!closed)
        mA->prompt().holdAnswers();
    RecordingMainWindow main;
    mA->ctx().setMainWindow(&main);
    const auto restore = qScopeGuard([&] { mA->ctx().setMainWindow(nullptr); });
    for (int i = 0; i < records; ++i) {
        const int n = i % sources;
        MessageRecord r;
        r.f0 = command;
        r.f2 = QStringLiteral("127.99.%1.%2").arg(n / 200).arg(n % 200 + 1);
        dispatch(r, r.f2);
        mA->clock().advanceMSecs(spacingMs);
    }
    QCOMPARE(mA->prompt().shown().size(), notices);
    QCOMPARE(main.calls.count("ShowProfileDialog 2"), profileDialogs);
    // An IDN that answers nothing of ours is no notice at all.
    QCOMPARE(mA->ctx().startForm->dispatcher().refusedNotices(),
             command == "IDN" ? 0 : records - notices);
    // Whoever was held back, the summary stays one box of a few lines,
    // rewritten only a few times.
    QVERIFY(mA->prompt().summary().count('\n') <= 11);
    QVERIFY(mA->prompt().summaryWrites() <= 12);
    // A box closed makes room for the next notice.
    if (!closed) {
        QVERIFY(mA->prompt().answerHeld(PromptService::Answer::Ok));
        MessageRecord r;
        r.f0 = command;
        r.f2 = QStringLiteral("127.98.0.1");
        dispatch(r, r.f2);
        QCOMPARE(mA->prompt().shown().size(), notices + 1);
    }
}

void tst_Dispatcher::oneSendersFloodLeavesOthersTheirNotices()
{
    makeKnown();
    // Bob causes five different notices at once: his share is shown, the rest
    // become his line in the summary.
    for (const char *kind : {"Chat", "Voice", "Offline", "Group"}) {
        MessageRecord r = peerRecord("BLO");
        r.f5 = kind;
        dispatch(r, r.f2);
    }
    dispatch(peerRecord("XYZ"), TestNetwork::address(kBobHost));
    QCOMPARE(mA->prompt().shown().size(), NoticeLimiter::kPeerLimits.perSender);
    // His line comes at once and shows the whole count within a second.
    QVERIFY(mA->prompt().summary().contains("\nBob (" + TestNetwork::address(kBobHost) + "): "));
    QTRY_COMPARE_WITH_TIMEOUT(
        mA->prompt().summary(),
        QStringLiteral("Notices not shown, as too many came at once:\nBob (%1): 3")
            .arg(TestNetwork::address(kBobHost)),
        3000);

    // Carol's notice still comes as a box of its own.
    MessageRecord carols = signedRecord("BLO", kCarolHost, "CAROL", "PC6");
    carols.f6 = "CAROL";
    dispatch(carols, carols.f2);
    QCOMPARE(mA->prompt().shown().size(), NoticeLimiter::kPeerLimits.perSender + 1);
    QVERIFY(mA->prompt().texts().last().contains("'Carol'"));
}

void tst_Dispatcher::nameTakenOnlyAnswersOurOwnAnnouncement()
{
    AppContext &ctx = mA->ctx();
    RecordingMainWindow main;
    ctx.setMainWindow(&main);
    const auto restore = qScopeGuard([&] { ctx.setMainWindow(nullptr); });
    const auto idnFrom = [&](int host) {
        MessageRecord r;
        r.f0 = "IDN";
        r.f2 = TestNetwork::address(host);
        dispatch(r, r.f2);
    };
    const QString taken = "Display Name already exists in user list";
    makeKnown();

    // Long after the log-in nobody's IDN counts.
    mA->clock().advanceSeconds(OwnAnnouncements::kAnswerSeconds + 1);
    idnFrom(kBobHost);
    QCOMPARE(mA->prompt().texts(), QStringList());

    // The name change went to Bob: his answer counts, once; a stranger's does not.
    ModSend::SendNameChange(ctx, TestNetwork::address(kBobHost), "Alicia");
    idnFrom(kCarolHost);
    QCOMPARE(mA->prompt().texts(), QStringList());
    idnFrom(kBobHost);
    idnFrom(kBobHost);
    QCOMPARE(mA->prompt().texts(), QStringList{taken});
    QCOMPARE(main.calls.count("ShowProfileDialog 2"), 1);

    // A log-in goes to everyone: whoever answers it in time.
    mA->clock().advanceSeconds(OwnAnnouncements::kAnswerSeconds + 1);
    ModSend::SendUserRecord(ctx, "LGN", ModSend::kBroadcastHost);
    idnFrom(kCarolHost);
    QCOMPARE(mA->prompt().texts(), (QStringList{taken, taken}));
    QCOMPARE(main.calls.count("ShowProfileDialog 2"), 2);
}

void tst_Dispatcher::lookAlikeNamesShowUserAndHost_data()
{
    // Bob is known as "Bob"; Carol takes a name by log-in, by answer or by a
    // name change, and is shown as the windows show her. (What the wire's
    // code page lacks arrives as "?" and cannot look alike.)
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    for (const char *command : {"LGN", "USR", "NCH"}) {
        QTest::addRow("%s same name", command) << command << "Bob"
                                               << "Carol@Pc6";
        QTest::addRow("%s soft hyphen", command)
            << command << QStringLiteral("B\u00ADob") << "Carol@Pc6";
        QTest::addRow("%s no-break spaces, lower case", command)
            << command << QStringLiteral("\u00A0bob\u00A0\u00A0") << "Carol@Pc6";
        QTest::addRow("%s another name", command) << command << "Bobby"
                                                  << "Bobby";
    }
}

void tst_Dispatcher::lookAlikeNamesShowUserAndHost()
{
    QFETCH(QString, command);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    RecordSink carol(TestNetwork::hostAddress(kCarolHost));
    QVERIFY(carol.isBound());
    makeKnown();
    MessageRecord r = signedRecord(command == "NCH" ? "USR" : command, kCarolHost, "CAROL", "PC6");
    if (command != "NCH")
        r.f4 = name;
    QVERIFY(deliver(r, &carol));
    if (command == "NCH") {
        MessageRecord change = signedRecord("NCH", kCarolHost, "CAROL", "PC6");
        change.f3 = name;
        QVERIFY(deliver(change, &carol));
    }
    const AppContext &ctx = mA->ctx();
    QCOMPARE(UserDirectory::GetUserDisplayName(ctx, TestNetwork::address(kCarolHost)), shown);
    QCOMPARE(UserDirectory::GetUserDisplayName(ctx, TestNetwork::address(kBobHost)),
             QStringLiteral("Bob"));
}

void tst_Dispatcher::ownEchoKeepsWhatWasTyped_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("typed");
    // Each holds characters the wire text cannot carry.
    QTest::newRow("display name") << "NCH" << QStringLiteral("Jiří Novák");
    QTest::newRow("department") << "GCH" << QStringLiteral("ΠΩΛΗΣΕΙΣ");
    QTest::newRow("status") << "CST" << QStringLiteral("Занят 🙂");
}

void tst_Dispatcher::ownEchoKeepsWhatWasTyped()
{
    QFETCH(QString, command);
    QFETCH(QString, typed);
    AppContext &ctx = mA->ctx();
    clsUser &me = *ctx.CurrentUser;
    const QString own = me.HostIp;
    const auto value = [&] {
        return command == "NCH" ? me.NickName() : command == "GCH" ? me.GroupName : me.UserStatus;
    };
    // The copy learns its own change from its echo, as every peer does.
    if (command == "NCH")
        ModSend::SendNameChange(ctx, own, typed);
    else if (command == "GCH")
        ModSend::SendGroupChange(ctx, own, me.GroupName, typed);
    else
        ModSend::SendUserStatusMsg(ctx, typed, own);
    QTRY_COMPARE_WITH_TIMEOUT(value(), typed, 5000);
}

void tst_Dispatcher::allowGreetings()
{
    AppContext &ctx = mA->ctx();
    QFile program(ctx.paths.shippedFolder + "/" + ModNotices::kGreetingProgram);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.close();
    QVERIFY(program.setPermissions(program.permissions() | QFile::ExeOwner));
    for (const QString &sound : {ctx.SoundFiles[0], ctx.SoundFiles[1]}) {
        QFile file(sound);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    UserOptForm(ctx).ChkGenOpt[1].Value = 1;
    UserOptForm(ctx).ChkGenOpt[4].Value = 1;
}

MessageRecord tst_Dispatcher::announcement(const QString &command, int n)
{
    MessageRecord r;
    r.f0 = command;
    r.f1 = QStringLiteral("PC%1").arg(n);
    r.f2 = QStringLiteral("127.99.%1.%2").arg(n / 200).arg(n % 200 + 1);
    r.f3 = QStringLiteral("USER%1").arg(n);
    r.f4 = QStringLiteral("User%1").arg(n);
    if (command == "LGN") {
        r.f5 = "SALES";
        r.f7 = "Male";
    }
    return r;
}

namespace {

// Kim, Max, Ned and Ray log in, Kim leaves; then four cards come to wait,
// the last a log-in (lastIn) or a log-out; then Carol logs in, out, in and
// out, of which the first steps are played.
QStringList carolBehindFourCards(bool lastIn, int steps)
{
    const QStringList team{"0 LGN Kim", "500 LGN Max", "500 LGN Ned", "500 LGN Ray",
                           "20000 QUT Kim"};
    const QStringList waiting =
        lastIn ? QStringList{"20100 QUT Max", "20200 LGN Pat", "20300 QUT Ned", "20400 LGN Lou"}
               : QStringList{"20100 LGN Pat", "20200 QUT Max", "20300 LGN Lou", "20400 QUT Ned"};
    const QStringList carol{"20500 LGN Carol", "20600 QUT Carol", "20700 LGN Carol",
                            "20800 QUT Carol"};
    return team + waiting + carol.first(steps);
}

} // namespace

QStringList tst_Dispatcher::playGreetings(const QStringList &script, int endMs, QStringList *sounds,
                                          int onScreenMs)
{
    allowGreetings();
    AppContext &ctx = mA->ctx();
    RecordingLauncher &launcher = mA->launcher();
    constexpr int kStepMs = 50;
    QHash<QString, int> named;
    const auto record = [&](const QString &command, const QString &who, int n) {
        if (who.startsWith('#'))
            return announcement(command, n);
        // Who he is, as whom he shows, and whose address he has.
        const QString user = who.section(':', 0, 0);
        const QString nick = who.contains(':') ? who.section(':', 1).section('>', 0, 0) : who;
        const QString at = who.contains('>') ? who.section('>', 1) : user;
        if (!named.contains(at))
            named.insert(at, int(named.size()));
        MessageRecord r = announcement(command, 20000 + named.value(at));
        r.f1 = user.contains('@') ? user.section('@', 1).toUpper() : "PC-" + user.toUpper();
        r.f3 = user.section('@', 0, 0).toUpper();
        r.f4 = nick;
        return r;
    };
    QStringList cards;
    QList<int> onScreenSince;
    qsizetype next = 0;
    for (int t = 0; t <= endMs; t += kStepMs) {
        for (; next < script.size() && script.at(next).section(' ', 0, 0).toInt() <= t; ++next) {
            const QString command = script.at(next).section(' ', 1, 1);
            const QString who = script.at(next).section(' ', 2);
            // "#300" names users 0 to 299, "#100+600" users 600 to 699.
            const int count = who.startsWith('#') ? who.mid(1).section('+', 0, 0).toInt() : 1;
            const int first = who.section('+', 1).toInt();
            if (command == "NCH") { // "NCH Kim Kimberly": Kim takes the name Kimberly
                const MessageRecord known = record("QUT", who.section(' ', 0, 0), 0);
                const MessageRecord r{"NCH", "", known.f2, who.section(' ', 1), known.f3, known.f1};
                dispatch(r, r.f2);
                continue;
            }
            for (int n = first; n < first + count; ++n) {
                const MessageRecord r = record(command, who, n);
                dispatch(r, r.f2);
            }
        }
        // What Shimra does: each card goes after its time on screen.
        while (!onScreenSince.isEmpty() && t - onScreenSince.first() >= onScreenMs) {
            onScreenSince.removeFirst();
            launcher.endWatched();
        }
        // What the bound's timer does, whose time is the copy's clock here.
        ctx.Greetings->showHeld();
        [[maybe_unused]] const bool quiet =
            QTest::qWaitFor([&] { return !ctx.PopUpLull->holding(); }, 5000);
        for (qsizetype i = cards.size(); i < launcher.started.size(); ++i) {
            cards << QStringLiteral("%1 %2")
                         .arg(t / 1000.0, 0, 'f', 2)
                         .arg(launcher.started.at(i).arguments.join(' '));
            onScreenSince << t;
        }
        mA->clock().advanceMSecs(kStepMs);
    }
    if (sounds) {
        for (const QString &played : mA->sound().played)
            *sounds << (played == ctx.SoundFiles[0]   ? "in"
                        : played == ctx.SoundFiles[1] ? "out"
                                                      : played);
    }
    return cards;
}

void tst_Dispatcher::greetingsWaitForTheNextCard_data()
{
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("cards");
    QTest::addColumn<QStringList>("sounds");
    const QString in = "<DE>logged in.", out = "<DE>logged out.", user = "Velmo<DE>User<DE>";
    // Her card has gone, but the next may start only ten seconds after it.
    QTest::newRow("Bob, then Carol 4.2 s later")
        << QStringList{"0 LGN Bob", "4200 LGN Carol"}
        << QStringList{"0.00 " + user + "Bob" + in, "10.00 " + user + "Carol" + in}
        << QStringList{"in", "in"};
    QTest::newRow("five within 0.85 s")
        << QStringList{"0 LGN Dan", "200 LGN Eve", "400 LGN Fay", "650 LGN Gus", "850 LGN Hal"}
        << QStringList{"0.00 " + user + "Dan" + in, "10.00 " + user + "Eve, Fay and 2 others" + in}
        << QStringList{"in", "in"};
    QTest::newRow("Carol out, and back in 6.1 s later")
        << QStringList{"0 LGN Carol", "20000 QUT Carol", "26100 LGN Carol"}
        << QStringList{"0.00 " + user + "Carol" + in, "20.00 " + user + "Carol" + out,
                       "30.00 " + user + "Carol" + in}
        << QStringList{"in", "out", "in"};
    // Log-ins and log-outs keep cards of their own, in the order they came;
    // a user's newer notice takes him off the card of his older one, and the
    // same name twice on one card is one notice.
    QTest::newRow("in, out and in again while a card is up")
        << QStringList{"0 LGN Ann",   "500 LGN Bob", "600 LGN Cid", "700 QUT Bob",
                       "800 LGN Bob", "900 LGN Dee", "950 LGN Bob"}
        << QStringList{"0.00 " + user + "Ann" + in, "10.00 " + user + "Cid, Bob and Dee" + in}
        << QStringList{"in", "in"};
    // Her log-out card empties as she comes back: the log-ins on either side
    // of it become one card.
    QTest::newRow("back in before her log-out was shown")
        << QStringList{"0 LGN Ann",     "0 LGN Carol", "500 LGN Bob",
                       "600 QUT Carol", "700 LGN Dee", "800 LGN Carol"}
        << QStringList{"0.00 " + user + "Ann and Carol" + in,
                       "10.00 " + user + "Bob, Dee and Carol" + in}
        << QStringList{"in", "in"};
    // Four cards wait when Carol logs in, out, in and out: each of her
    // notices moves her to the last waiting card of its kind.
    const QStringList shownBefore{"0.00 " + user + "Kim" + in,
                                  "10.00 " + user + "Max, Ned and Ray" + in,
                                  "20.00 " + user + "Kim" + out};
    const QStringList lastCards[] = {
        {"30.00 " + user + "Max" + out, "40.00 " + user + "Pat" + in,
         "50.00 " + user + "Ned and Carol" + out, "60.00 " + user + "Lou" + in},
        {"30.00 " + user + "Pat" + in, "40.00 " + user + "Max" + out, "50.00 " + user + "Lou" + in,
         "60.00 " + user + "Ned and Carol" + out}};
    for (const bool lastIn : {true, false}) {
        QStringList sounds{"in", "in", "out"};
        for (const QString &card : lastCards[lastIn ? 0 : 1])
            sounds << (card.endsWith(in) ? "in" : "out");
        QTest::addRow("Carol in and out behind four cards, the last one a log-%s",
                      lastIn ? "in" : "out")
            << carolBehindFourCards(lastIn, 4) << shownBefore + lastCards[lastIn ? 0 : 1] << sounds;
    }
    // A stranger shows the name of one who left while a card is up: each is
    // told of, and named as the tree names him.
    QTest::newRow("a look-alike logs in as Carol leaves")
        << QStringList{"0 LGN Carol", "10500 LGN Kim", "10600 QUT Carol",
                       "10900 LGN carol@evil:Carol"}
        << QStringList{"0.00 " + user + "Carol" + in, "10.50 " + user + "Kim" + in,
                       "20.50 " + user + "Carol" + out, "30.50 " + user + "Carol@evil" + in}
        << QStringList{"in", "in", "out", "in"};
    QTest::newRow("a notice on its own after a quiet spell shows at once")
        << QStringList{"0 LGN Ann", "15000 QUT Ann"}
        << QStringList{"0.00 " + user + "Ann" + in, "15.00 " + user + "Ann" + out}
        << QStringList{"in", "out"};
}

void tst_Dispatcher::greetingsWaitForTheNextCard()
{
    QFETCH(QStringList, script);
    QFETCH(QStringList, cards);
    QFETCH(QStringList, sounds);
    QStringList played;
    QCOMPARE(playGreetings(script, 65000, &played), cards);
    QCOMPARE(played, sounds);
}

void tst_Dispatcher::lastCardOfEachUserMatchesTheTree_data()
{
    QTest::addColumn<QStringList>("script");
    for (int steps = 1; steps <= 4; ++steps) {
        QTest::addRow("last waiting card a log-in, Carol's %d notices", steps)
            << carolBehindFourCards(true, steps);
        QTest::addRow("last waiting card a log-out, Carol's %d notices", steps)
            << carolBehindFourCards(false, steps);
    }
    // Cards wait behind Kim's while these come and go.
    QTest::newRow("a look-alike logs in as Carol leaves") << QStringList{
        "0 LGN Carol", "10500 LGN Kim", "10600 QUT Carol", "10900 LGN carol@evil:Carol"};
    QTest::newRow("the look-alike leaves as Carol comes back")
        << QStringList{"0 LGN Carol",
                       "10500 LGN Kim",
                       "10600 QUT Carol",
                       "10700 LGN carol@evil:Carol",
                       "10800 QUT carol@evil:Carol",
                       "10900 LGN Carol"};
    QTest::newRow("names refused to users while their holders are on line and away")
        << QStringList{"0 LGN Bob",     "10500 LGN Kim",         "10600 LGN mal@pcm:Bob",
                       "10700 QUT Bob", "10800 LGN eve@pce:Bob", "10900 QUT mal@pcm:Bob"};
    QTest::newRow("another user logs in at Carol's address")
        << QStringList{"0 LGN Carol", "10500 LGN Kim", "10600 LGN eve@pce:Eve>Carol"};
    QTest::newRow("a user renamed while his card waits")
        << QStringList{"0 LGN Kim", "10500 LGN Ann", "10600 LGN Dan", "10700 NCH Dan Daniel"};
}

void tst_Dispatcher::lastCardOfEachUserMatchesTheTree()
{
    QFETCH(QStringList, script);
    const QStringList cards = playGreetings(script, 65000);
    // Who each card names, and what it says of them.
    QHash<QString, QString> last;
    for (const QString &card : cards) {
        const QStringList fields = card.section(' ', 1).split("<DE>");
        QCOMPARE(fields.size(), 4);
        const QStringList names =
            fields.at(2).split(QRegularExpression(QStringLiteral(", | and ")));
        for (const QString &name : names)
            last.insert(name, fields.at(3));
    }
    // The names the tree shows the users on line by.
    QStringList online;
    for (const UserPtr &user : mA->ctx().Users.values()) {
        if (user != mA->ctx().CurrentUser)
            online << ModCommon::ProperCase(
                UserDirectory::GetUserDisplayName(mA->ctx(), user->HostIp));
    }
    for (const QString &name : online)
        QVERIFY2(last.contains(name),
                 qPrintable(name + " is on line, and no card names him\n" + cards.join('\n')));
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const bool inTree = online.contains(it.key());
        QVERIFY2(it.value() == (inTree ? "logged in." : "logged out."),
                 qPrintable(it.key() + " is shown " + (inTree ? "on" : "off") +
                            " line, the last card naming him says " + it.value() + "\n" +
                            cards.join('\n')));
    }
}

void tst_Dispatcher::greetingStormsStartOnlyAFewCards()
{
    const QString user = "Velmo<DE>User<DE>";
    // Ten thousand log in at once and leave a second later; then, while the
    // second card is up, groups of users come and go in turn.
    QStringList sounds;
    const QStringList cards = playGreetings(
        {"0 LGN #10000", "1000 QUT #10000", "12000 LGN #600", "12000 QUT #100",
         "12000 LGN #100+600", "12000 QUT #100+100", "12000 LGN #100+700", "12000 QUT #100+200"},
        70000, &sounds);
    QCOMPARE(cards.mid(0, 2),
             (QStringList{"0.00 " + user + "User0, User1 and 9998 others<DE>logged in.",
                          "10.00 " + user + "User0, User1 and 9998 others<DE>logged out."}));
    // The comings and goings wait as a few cards of their own kinds, in turn,
    // and nobody is left out of them.
    QCOMPARE(cards.size(), 2 + GreetingBound::kMaxHeldCards);
    QCOMPARE(sounds.size(), cards.size());
    int named = 0;
    for (qsizetype i = 2; i < cards.size(); ++i) {
        QVERIFY2(cards.at(i).endsWith(i % 2 ? "logged out." : "logged in."),
                 qPrintable(cards.at(i)));
        QCOMPARE(sounds.at(i), i % 2 ? "out" : "in");
        const QRegularExpression others("and (\\d+) others<DE>");
        named += 2 + others.match(cards.at(i)).captured(1).toInt();
    }
    // Users 0 to 799 came or went, each told once, on the card of what he
    // did last.
    QCOMPARE(named, 800);
    QCOMPARE(mA->ctx().Greetings->heldCards(), 0);
}

void tst_Dispatcher::aCardStillUpHoldsTheNext_data()
{
    QTest::addColumn<int>("onScreenMs");
    QTest::addColumn<QStringList>("cards");
    const QString user = "Velmo<DE>User<DE>";
    // A pop-up slow to go (a busy desktop) is still the only one on screen:
    // the next starts when it has gone, however long past the ten seconds.
    QTest::newRow("up for 12 s") << 12000
                                 << QStringList{"0.00 " + user + "Bob<DE>logged in.",
                                                "12.00 " + user + "Carol<DE>logged in."};
    QTest::newRow("up for 25 s") << 25000
                                 << QStringList{"0.00 " + user + "Bob<DE>logged in.",
                                                "25.00 " + user + "Carol<DE>logged in."};
}

void tst_Dispatcher::aCardStillUpHoldsTheNext()
{
    QFETCH(int, onScreenMs);
    QFETCH(QStringList, cards);
    QCOMPARE(playGreetings({"0 LGN Bob", "4200 LGN Carol"}, 30000, nullptr, onScreenMs), cards);
}

void tst_Dispatcher::announcedNamesLoseWhatDrawsNothing_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("announced");
    QTest::addColumn<QString>("shown");
    const QString family = QStringLiteral("\U0001F468\u200d\U0001F469\u200d\U0001F467");
    for (const char *command : {"LGN", "NCH"}) {
        QTest::addRow("%s, soft hyphen at the end", command)
            << command << QStringLiteral("Bob\u00ad") << "Bob";
        QTest::addRow("%s, soft hyphens only", command)
            << command << QStringLiteral("\u00ad\u00ad\u00ad") << "User7@pc7";
        QTest::addRow("%s, a variation selector inside", command)
            << command << QStringLiteral("Bo\ufe0fb") << "Bob";
        QTest::addRow("%s, accented", command)
            << command << QStringLiteral("Zo\u00eb") << QStringLiteral("Zo\u00eb");
        QTest::addRow("%s, emoji joined into one", command) << command << family << family;
    }
}

void tst_Dispatcher::announcedNamesLoseWhatDrawsNothing()
{
    QFETCH(QString, command);
    QFETCH(QString, announced);
    QFETCH(QString, shown);
    MessageRecord login = announcement("LGN", 7);
    if (command == "LGN")
        login.f4 = announced;
    dispatch(login, login.f2);
    if (command == "NCH") {
        const MessageRecord rename{"NCH", "", login.f2, announced, login.f3, login.f1};
        dispatch(rename, rename.f2);
    }
    // The tree, his chat and his cards all name him so.
    QCOMPARE(ModCommon::ProperCase(UserDirectory::GetUserDisplayName(mA->ctx(), login.f2)), shown);
}

void tst_Dispatcher::reLogInsCostTheSameInAnyOffice_data()
{
    QTest::addColumn<int>("online");
    QTest::newRow("1") << 1;
    QTest::newRow("100") << 100;
    QTest::newRow("10,000") << 10000;
}

void tst_Dispatcher::reLogInsCostTheSameInAnyOffice()
{
    QFETCH(int, online);
    LanDispatcher &dispatcher = mA->ctx().startForm->dispatcher();
    for (int n = 0; n < online; ++n) {
        const MessageRecord r = announcement("LGN", n);
        dispatch(r, r.f2);
    }
    // Users leave and come back, one after the other, and a crowd leaves.
    const quint64 before = dispatcher.nickNames().keysWorkedOut();
    const quint64 takenBefore = dispatcher.nickNames().usersTakenIn();
    constexpr int kRounds = 60;
    for (int round = 0; round < kRounds; ++round) {
        const MessageRecord out = announcement("QUT", round % online);
        dispatch(out, out.f2);
        const MessageRecord in = announcement("LGN", round % online);
        dispatch(in, in.f2);
        QVERIFY(mA->ctx().Users.contains(in.f2));
    }
    // The look-alike index works out the keys of the names each log-in
    // asks for (his display name and his user@host form), and takes in the
    // newcomers, nobody else.
    QVERIFY2(dispatcher.nickNames().keysWorkedOut() - before <= quint64(2 * kRounds),
             qPrintable(QString::number(dispatcher.nickNames().keysWorkedOut() - before)));
    QVERIFY2(dispatcher.nickNames().usersTakenIn() - takenBefore <= quint64(kRounds),
             qPrintable(QString::number(dispatcher.nickNames().usersTakenIn() - takenBefore)));
    // The trim after the crowd forgets those who left, and no more.
    mA->clock().advanceMSecs(DepartureTrim::kQuietMilliseconds);
    mA->ctx().startForm->presence().departures().checkQuiet();
    QCOMPARE(mA->ctx().startForm->presence().departures().trims(), 1);
    QVERIFY(dispatcher.nickNames().kept() <= mA->ctx().Users.count());
    MessageRecord claim = announcement("LGN", online + 1);
    claim.f4 = QStringLiteral("USER%1").arg(online - 1);
    dispatch(claim, claim.f2);
    QCOMPARE(mA->ctx().Users.value(claim.f2)->NickName(), QString());
}

void tst_Dispatcher::greetingsOnlyForNews()
{
    allowGreetings();
    RecordingLauncher &launcher = mA->launcher();
    const auto shown = [&] {
        // A pop-up starts once the network has been quiet for a moment.
        [[maybe_unused]] const bool started =
            QTest::qWaitFor([&] { return !mA->ctx().PopUpLull->holding(); }, 5000);
        QStringList lines;
        for (const RecordingLauncher::Started &s : std::as_const(launcher.started))
            lines << s.arguments.join(' ');
        while (!launcher.running.isEmpty())
            launcher.endWatched();
        launcher.started.clear();
        mA->clock().advanceSeconds(10);
        return lines;
    };
    MessageRecord login = announcement("LGN", 1);
    dispatch(login, login.f2);
    QCOMPARE(shown(), QStringList{"Velmo<DE>User<DE>User1<DE>logged in."});

    // The same user on line announcing himself again is no news, whatever
    // the case of his names.
    MessageRecord again = login;
    again.f3 = again.f3.toLower();
    again.f4 = again.f4.toUpper();
    dispatch(again, again.f2);
    QCOMPARE(shown(), QStringList());
    // Another display name is, though he keeps the one the tree shows.
    again.f4 = QStringLiteral("Renamed");
    dispatch(again, again.f2);
    QCOMPARE(shown(), QStringList{"Velmo<DE>User<DE>User1<DE>logged in."});

    // A log-out from an address nobody is known at shows nothing; the
    // user's own does, once.
    MessageRecord stranger = announcement("QUT", 2);
    dispatch(stranger, stranger.f2);
    QCOMPARE(shown(), QStringList());
    MessageRecord quit = announcement("QUT", 1);
    dispatch(quit, quit.f2);
    dispatch(quit, quit.f2);
    QCOMPARE(shown(), QStringList{"Velmo<DE>User<DE>User1<DE>logged out."});
    QCOMPARE(mA->sound().played.size(), 3);
}

void tst_Dispatcher::onePeerOpensOnlyTheWindowOfItsOwnUser()
{
    makeKnown();
    for (int i = 0; i < 500; ++i)
        dispatch(signedRecord("CHT", kBobHost, QStringLiteral("USER%1").arg(i),
                              QStringLiteral("PC%1").arg(i)),
                 TestNetwork::address(kBobHost));
    dispatch(peerRecord("CHT"), TestNetwork::address(kBobHost));
    QCOMPARE(mWindows->chats.size(), 1);
    QCOMPARE(mWindows->chats.first()->mChatKey, QStringLiteral("BOB@PC5"));
    QCOMPARE(mWindows->chats.first()->shownMessages, QStringList{"{\\rtf1 hello}"});
}

void tst_Dispatcher::windowsOpenedByPeersAreBoundedInTotal()
{
    const int bound = PeerWindowBudget::kMaxWindows;
    const auto chatFrom = [&](int n) {
        const QString user = QStringLiteral("USER%1").arg(n);
        const QString pc = QStringLiteral("PC%1").arg(n);
        MessageRecord r = signedRecord("USR", 0, user, pc);
        r.f2 = QStringLiteral("127.98.%1.%2").arg(n / 200).arg(n % 200 + 1);
        dispatch(r, r.f2);
        const QString source = r.f2;
        r = signedRecord("CHT", 0, user, pc);
        r.f2 = source;
        dispatch(r, source);
    };
    const auto liveWindows = [&] {
        return int(std::count_if(mWindows->chats.cbegin(), mWindows->chats.cend(),
                                 [](const auto &w) { return !w.isNull(); }));
    };

    for (int n = 0; n < bound + 5; ++n)
        chatFrom(n);
    // An offline message from yet another address needs a window too.
    MessageRecord offline = signedRecord("CHF", 0, "LATE", "PC999");
    offline.f2 = QStringLiteral("127.98.250.1");
    dispatch(offline, offline.f2);

    QCOMPARE(liveWindows(), bound);
    QVERIFY(mWindows->offline.isEmpty());
    QCOMPARE(mA->ctx().startForm->dispatcher().droppedForWindows(), 6);
    QCOMPARE(mA->prompt().shown().size(), 1);
    QCOMPARE(mA->prompt().shown().first().icon, PromptService::Icon::Warning);

    // A window the user closes makes room for one more; the next overflow is told again.
    delete mWindows->chats.first().data();
    chatFrom(bound + 10);
    QCOMPARE(liveWindows(), bound);
    chatFrom(bound + 11);
    QCOMPARE(mA->prompt().shown().size(), 2);
}

VELMORA_TEST(tst_Dispatcher)
#include "tst_Dispatcher.moc"
