#include "core/ModSend.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "settings/frmUserOpt.h"

#include "support/FakeClock.h"
#include "support/FakeWindowFactory.h"
#include "support/RecordSink.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

// One running copy (A, host 2) and a bare peer P (host 5, user BOB on PC5) that
// sends it raw records and collects its answers.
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

private:
    MessageRecord peerRecord(const QString &command) const;
    void deliver(const MessageRecord &r);
    void makeKnown();

    std::unique_ptr<TestCopy> mA;
    std::unique_ptr<RecordSink> mPeer;
    std::unique_ptr<FakeWindowFactory> mWindows;
};

MessageRecord tst_Dispatcher::peerRecord(const QString &command) const
{
    // Fields laid out as each command carries the sender.
    MessageRecord r;
    r.f0 = command;
    r.f2 = TestNetwork::address(5);
    const QString c = command.toUpper();
    if (c == "LGN" || c == "USR" || c == "POG") {
        r.f1 = "PC5";
        r.f3 = "BOB";
        r.f4 = "Bob";
        r.f5 = "SALES";
        r.f7 = "Male";
    } else if (c == "CHT") {
        r.f1 = "{\\rtf1 hello}";
        r.f3 = "PC5";
        r.f4 = "Bob";
        r.f5 = "0";
        r.f6 = "end";
        r.f7 = "BOB";
        r.f8 = "SALES";
    } else if (c == "QUT") {
        r.f1 = "PC5";
        r.f3 = "BOB";
    }
    return r;
}

void tst_Dispatcher::deliver(const MessageRecord &r)
{
    QSignalSpy arrived(mA->ctx().startForm.get(), &frmStart::recordArrived);
    mPeer->sendRecord(r, mA->address());
    // Another record may arrive first: wait until this one has been handled.
    const QString text = BuildMessage(r);
    QTRY_VERIFY_WITH_TIMEOUT(
        std::any_of(arrived.cbegin(), arrived.cend(),
                    [&](const QList<QVariant> &args) { return args.at(0).toString() == text; }),
        5000);
}

void tst_Dispatcher::makeKnown()
{
    deliver(peerRecord("USR"));
    QVERIFY(mA->ctx().Users.contains(TestNetwork::address(5)));
}

void tst_Dispatcher::init()
{
    mA = std::make_unique<TestCopy>();
    mWindows = std::make_unique<FakeWindowFactory>(mA->ctx());
    mPeer = std::make_unique<RecordSink>(TestNetwork::hostAddress(5));
    QVERIFY(ModCommon::Main(mA->ctx()));
    // Nothing is taken off the socket before the event loop runs, so the spy
    // cannot miss A's own log-in.
    QSignalSpy ownLogIn(mA->ctx().startForm.get(), &frmStart::recordArrived);
    QVERIFY(ownLogIn.wait(5000));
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
    QTest::addColumn<QStringList>("answers");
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
    QFETCH(QStringList, answers);
    QFETCH(int, chatWindows);

    if (known)
        makeKnown();
    if (refused)
        QVERIFY(mA->ctx().UserOpt->lsvFilterUsers.Add("BOB@PC5", "True"));
    mPeer->received.clear();

    MessageRecord r = peerRecord(command);
    if (forged)
        r.f2 = TestNetwork::address(7);
    deliver(r);
    if (answers.isEmpty())
        QTest::qWait(50);
    else
        QVERIFY(mPeer->waitFor(int(answers.size())));

    QCOMPARE(mA->ctx().Users.contains(TestNetwork::address(5)), knownAfter);
    QStringList got;
    for (const RecordSink::Received &a : mPeer->received) {
        got << a.record.f0;
        QCOMPARE(a.record.f2, TestNetwork::address(2));
    }
    QCOMPARE(got, answers);
    if (got.contains("BLO"))
        QCOMPARE(mPeer->received.first().record.f5, QStringLiteral("Chat"));
    QCOMPARE(mWindows->chats.size(), chatWindows);
    if (chatWindows)
        QCOMPARE(mWindows->chats.first()->shownMessages, QStringList{"{\\rtf1 hello}"});
    QVERIFY(mA->prompt().shown().isEmpty());
}

void tst_Dispatcher::invalidCommandNoticeIsRateLimited()
{
    deliver(peerRecord("XYZ"));
    deliver(peerRecord("XYZ"));
    QCOMPARE(mA->prompt().texts(), QStringList{"Invalid command detected - XYZ"});
    mA->clock().advanceSeconds(11);
    deliver(peerRecord("Abc"));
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
    r.f3 = "PC5";
    r.f4 = "BOB";
    r.f5 = kind;
    r.f6 = "BOB";
    deliver(r);
    QCOMPARE(mA->prompt().texts(), text.isEmpty() ? QStringList() : QStringList{text});
}

void tst_Dispatcher::readReceiptFollowsTheOption()
{
    makeKnown();
    MessageRecord r = peerRecord("MOP");
    r.f1 = "10:15:00";
    r.f3 = "BOB";
    r.f4 = "PC5";
    r.f5 = "SALES";
    mA->ctx().UserOpt->ChkGenOpt[2].Value = 0;
    deliver(r);
    QVERIFY(mA->prompt().shown().isEmpty());
    mA->ctx().UserOpt->ChkGenOpt[2].Value = 1;
    deliver(r);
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
    deliver(first);
    deliver(peerRecord("CHT"));
    QCOMPARE(mWindows->chats.size(), 1);
    QCOMPARE(mWindows->chats.first()->shownMessages,
             (QStringList{"{\\rtf1 lost end", "{\\rtf1 hello}"}));

    // A stream that never ends is dropped once it outgrows the cap.
    MessageRecord piece = peerRecord("CHT");
    piece.f5.clear();
    piece.f6.clear();
    piece.f1 = "{\\rtf1 " + QString(3990, 'x');
    deliver(piece);
    piece.f1 = QString(4000, 'y');
    for (int i = 0; i < 140; ++i)
        mPeer->sendRecord(piece, mA->address());
    deliver(peerRecord("CHT"));
    QTRY_COMPARE(mWindows->chats.first()->shownMessages.size(), 3);
    QVERIFY(mWindows->chats.first()->shownMessages.last().size() < 600 * 1024);
}

void tst_Dispatcher::offlinePiecesCollectInOneViewer()
{
    MessageRecord r = peerRecord("CHF");
    r.f3 = "BOB";
    r.f4 = "PC5";
    r.f5 = "Bob";
    r.f8 = "SALES";
    r.f1 = "part one,";
    deliver(r);
    r.f1 = "part two";
    r.f6 = "end";
    mA->ctx().UserOpt->ChkGenOpt[2].Value = 1;
    deliver(r);
    QCOMPARE(mWindows->offline.size(), 1);
    QCOMPARE(mWindows->offline.first()->shown, QStringList{"Bob:part one,part two"});
    QVERIFY(mPeer->waitForCommand("MOP") >= 0);
}

void tst_Dispatcher::statusRewritesTheTreeEntry()
{
    makeKnown();
    MessageRecord r = peerRecord("CST");
    r.f1 = "busy";
    r.f3 = "BOB";
    r.f4 = "PC5";
    deliver(r);
    QCOMPARE(mA->ctx().Users.value(TestNetwork::address(5))->UserStatus, QStringLiteral("busy"));
}

VELMORA_TEST(tst_Dispatcher)
#include "tst_Dispatcher.moc"
