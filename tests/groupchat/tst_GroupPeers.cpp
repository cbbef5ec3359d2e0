#include "GroupTestCopy.h"

#include "chat/ChatLogFile.h"
#include "core/MessageRecord.h"
#include "core/UdpTransport.h"
#include "core/frmStart.h"
#include "groupchat/frmGroupMenu.h"
#include "platform/UnwrittenFile.h"

#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfReader.h"
#include "widgets/EditMenu.h"
#include <limits>

#include "support/CategoryWarnings.h"
#include "support/LockHolder.h"
#include "support/RecordSink.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QTextDocument>
#include <QtTest>

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// A message of about 8,000 characters of rich text that says which it is.
QString numbered(int i)
{
    return QStringLiteral("<%1>").arg(i, 4, 10, QChar('0'));
}

QString floodMessage(int i, int words)
{
    return "{\\rtf1 " + numbered(i) + QString(" lorem ipsum dolor").repeated(words) + "\\par}";
}

// The first of the numbered messages first to last that text misses, holds
// twice or holds before the one ahead of it; empty when all are there in order.
QString outOfOrder(const QString &text, int first, int last)
{
    qsizetype at = 0;
    for (int i = first; i <= last; ++i) {
        const qsizetype next = text.indexOf(numbered(i));
        if (next < at || text.count(numbered(i)) != 1)
            return numbered(i);
        at = next;
    }
    return {};
}

// Runs with the event loop as any other work of the window's thread would:
// what the document holds each time, and the longest wait between two runs.
struct OtherWork
{
    explicit OtherWork(const QTextDocument &doc)
    {
        QObject::connect(&timer, &QTimer::timeout, [this, &doc] {
            blocks.append(doc.blockCount());
            longestMs = std::max(longestMs, clock.restart());
        });
        clock.start();
        timer.start(0);
    }
    QTimer timer;
    QElapsedTimer clock;
    QList<int> blocks;
    qint64 longestMs = 0;
};

} // namespace

// Alice's copy in a group chat with bare peers on raw sockets: what goes on the
// wire, and what a peer may and may not make her windows do.
class tst_GroupPeers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void twoPiecesToThreeMembersMakeSixDatagrams();
    void invitationOpensAHiddenWindowAndAnnounces();
    void filteredUserIsNeverInvited();
    void interleavedSendersReassemble();
    void presetsAndNotesReachTheMembers();
    void hostileRecordsChangeNothing_data();
    void hostileRecordsChangeNothing();
    void exitTellsTheMembersBeforeLoggingOut();
    void hiddenWindowGoesWhenItsConversationEnds();
    void floodStaysBoundedAndEveryMessageReachesTheLog_data();
    void floodStaysBoundedAndEveryMessageReachesTheLog();
    void floodIsShownASliceAtATime();
    void waitingMessagesComeBeforeWhatFollows();
    void pastedMessageIsCutAtItsLengthWithOrWithoutMembers_data();
    void pastedMessageIsCutAtItsLengthWithOrWithoutMembers();

private:
    // Peer n (host number 5, 6, 7, 8) is user Un on host PCn of SALES.
    RecordSink &peer(int n) { return *mPeers.at(n - 5); }
    static QString ip(int n) { return TestNetwork::address(n); }
    MessageRecord record(const QString &command, int from, const QString &groupKey) const;
    bool logIn(int n);
    // Waits until the copy has handled everything peer n sent before.
    bool fence(int n);
    // Peer n's typing notice, left waiting in the copy's queue of records.
    bool leaveARecordWaiting(int n, const QString &key);
    // The day's log of the copy, as text.
    QString logText();
    // A whole message of member n, handed to the window as the dispatcher does.
    void receive(frmGroupChat *w, int n, const QString &rtf) const;

    std::unique_ptr<GroupTestCopy> mA;
    std::vector<std::unique_ptr<RecordSink>> mPeers;
};

MessageRecord tst_GroupPeers::record(const QString &command, int from, const QString &key) const
{
    MessageRecord r;
    r.f0 = command;
    r.f2 = ip(from);
    r.f4 = key;
    const QString user = QStringLiteral("U%1").arg(from);
    const QString host = QStringLiteral("PC%1").arg(from);
    if (command == "GAD") {
        r.f1 = user;
        r.f3 = host;
    } else if (command == "GIV" || command == "GRV") {
        r.f3 = user;
    } else if (command == "GCT") {
        r.f3 = host;
        r.f5 = user;
        r.f7 = host;
        r.f8 = "SALES";
    }
    return r;
}

bool tst_GroupPeers::logIn(int n)
{
    MessageRecord r;
    r.f0 = "LGN";
    r.f1 = QStringLiteral("PC%1").arg(n);
    r.f2 = ip(n);
    r.f3 = QStringLiteral("U%1").arg(n);
    r.f5 = "SALES";
    r.f7 = "Male";
    peer(n).sendRecord(r, mA->copy->address());
    return QTest::qWaitFor([&] { return mA->ctx().Users.contains(ip(n)); }, 5000);
}

bool tst_GroupPeers::fence(int n)
{
    MessageRecord ping;
    ping.f0 = "PNG";
    ping.f2 = ip(n);
    peer(n).received.clear();
    peer(n).sendRecord(ping, mA->copy->address());
    // The socket's reader answers a ping at once, once it has taken every
    // earlier datagram of this peer off the socket; those are handled when the
    // hand-over to the window's thread is empty again.
    if (peer(n).waitForCommand("POG") < 0)
        return false;
    const UdpTransport &udp = *mA->copy->ctx().startForm->wnsTransfer();
    return QTest::qWaitFor([&] { return udp.queue().size() == 0; }, 5000);
}

bool tst_GroupPeers::leaveARecordWaiting(int n, const QString &key)
{
    MessageRecord typing = record("GST", n, key);
    typing.f1 = "1";
    peer(n).sendRecord(typing, mA->copy->address());
    // Spun without the event loop, which would take the record.
    const UdpTransport &udp = *mA->copy->ctx().startForm->wnsTransfer();
    QElapsedTimer waited;
    waited.start();
    while (udp.queue().size() == 0 && waited.elapsed() < 5000)
        std::this_thread::yield();
    return udp.queue().size() > 0;
}

void tst_GroupPeers::receive(frmGroupChat *w, int n, const QString &rtf) const
{
    MessageRecord gct = record("GCT", n, w->mGroupkey);
    gct.f1 = rtf;
    gct.f6 = "end";
    w->DisplayMessage(BuildMessage(gct));
}

QString tst_GroupPeers::logText()
{
    // The day log is written by the copy's file writer; what the exit could
    // not write in its time is kept beside the file, and the next start puts
    // it in: the log is the two.
    mA->copy->settleWrites();
    const QString path =
        mA->logFolder + QLatin1Char('/') + ChatLogFile::FileName(mA->ctx().clock().now().date());
    const auto plain = [](const QByteArray &rtf) {
        QTextDocument doc;
        RtfLimits limits;
        limits.maxInputBytes = rtf.size();
        RtfReader::read(doc, rtf, limits);
        return doc.toPlainText();
    };
    QStringList parts;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        parts << plain(file.readAll());
    UnwrittenFile kept(path);
    if (kept.lock(std::chrono::seconds(10), false)) {
        if (kept.kind() == UnwrittenFile::Kind::Replace)
            parts.clear();
        qint64 next = 0;
        if (const auto entries = kept.read(std::numeric_limits<qint64>::max(), &next))
            for (const QByteArray &part : *entries)
                parts << plain(part);
        kept.unlock();
    }
    return parts.join(QLatin1Char('\n'));
}

void tst_GroupPeers::init()
{
    mA = std::make_unique<GroupTestCopy>(2, "alice", "Alice", "SALES");
    QVERIFY(mA->started);
    for (int n = 5; n <= 8; ++n) {
        mPeers.push_back(std::make_unique<RecordSink>(TestNetwork::hostAddress(n)));
        QVERIFY(mPeers.back()->isBound());
    }
    for (int n = 5; n <= 7; ++n)
        QVERIFY(logIn(n));
}

void tst_GroupPeers::cleanup()
{
    mA.reset();
    mPeers.clear();
}

void tst_GroupPeers::twoPiecesToThreeMembersMakeSixDatagrams()
{
    frmGroupChat *a = mA->open();
    QVERIFY(a);
    for (int n = 5; n <= 7; ++n)
        a->AddGroupUser(ip(n));
    for (int n = 5; n <= 7; ++n)
        peer(n).received.clear();
    a->rtfmesSend->setText(QString(9000, u'm'));
    a->cmdSend_Click();

    for (int n = 5; n <= 7; ++n) {
        // Only the message's records count: answers to the log-in may still come in.
        QList<MessageRecord> gct;
        QVERIFY(QTest::qWaitFor(
            [&] {
                gct.clear();
                for (const RecordSink::Received &r : peer(n).received) {
                    if (r.record.f0 == "GCT")
                        gct << r.record;
                }
                return gct.size() >= 2;
            },
            5000));
        QCOMPARE(gct.size(), 2);
        const MessageRecord first = gct.at(0);
        const MessageRecord last = gct.at(1);
        QCOMPARE(first.f0, QStringLiteral("GCT"));
        QCOMPARE(first.f6, QString());
        QCOMPARE(last.f6, QStringLiteral("end"));
        QCOMPARE(first.f1.size(), 8000);
        // The whole rich text travels, its last character too.
        const QString whole = first.f1 + last.f1;
        QVERIFY(whole.startsWith("{\\rtf"));
        QVERIFY(whole.endsWith("}"));
        QCOMPARE(QStringList({last.f2, last.f3, last.f4, last.f5, last.f7, last.f8}),
                 QStringList({mA->ip(), "PC2", a->mGroupkey, "ALICE", "PC2", "SALES"}));
        QVERIFY(whole.contains(QString(9000, u'm')));
    }
}

void tst_GroupPeers::invitationOpensAHiddenWindowAndAnnounces()
{
    // U5 invites with U6, U7 and an address this copy does not know.
    MessageRecord giv = record("GIV", 5, ip(5) + "-00ff");
    giv.f1 = QStringList{ip(5), ip(6), ip(9), ip(7)}.join(';');
    peer(5).sendRecord(giv, mA->copy->address());
    QTRY_VERIFY_WITH_TIMEOUT(mA->window(giv.f4), 5000);
    frmGroupChat *w = mA->window(giv.f4);
    QVERIFY(!w->isVisible());
    QCOMPARE(w->gInviteList.keys(), (QStringList{mA->ip(), ip(5), ip(6), ip(7)}));

    // Each known member but the inviter hears that Alice joined.
    for (int n : {6, 7}) {
        QVERIFY(peer(n).waitForCommand("GAD") >= 0);
        const MessageRecord gad = peer(n).received.last().record;
        QCOMPARE(QStringList({gad.f1, gad.f2, gad.f3, gad.f4}),
                 QStringList({"ALICE", mA->ip(), "PC2", giv.f4}));
    }
    QVERIFY(fence(5));
    for (const RecordSink::Received &r : peer(5).received)
        QVERIFY(r.record.f0 != "GAD");

    // The first whole message shows the window.
    MessageRecord gct = record("GCT", 6, giv.f4);
    gct.f1 = "Welcome";
    gct.f6 = "end";
    peer(6).sendRecord(gct, mA->copy->address());
    QTRY_VERIFY_WITH_TIMEOUT(w->isVisible(), 5000);
    // A message is laid out once no more records wait.
    QTRY_COMPARE_WITH_TIMEOUT(w->rtfMesreceive->Text(),
                              QStringLiteral("U6@pc6 says\r\nWelcome\r\n"), 5000);
}

void tst_GroupPeers::filteredUserIsNeverInvited()
{
    // U8 is on the filter list when he logs in: Alice does not want him.
    UserOptForm(mA->ctx()).lsvFilterUsers.Add("U8@PC8", "False");
    QVERIFY(logIn(8));
    QVERIFY(mA->ctx().Users.value(ip(8))->FilterUser());
    frmGroupChat *a = mA->open();
    QVERIFY(a);
    peer(8).received.clear();

    // Every way the window invites: his name dropped on the member tree, his
    // department dropped there, the department's and everyone's commands, and
    // the window's own invitation that all of them end in.
    for (const QString &text : {"U;" + ip(8), QStringLiteral("G;SALES")}) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a->tvwGroupUsers->viewport(), &enter);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(a->tvwGroupUsers->viewport(), &drop);
    }
    frmGroupMenu &menus = mA->groups->menus();
    menus.InviteGroup(a, QStringLiteral("SALES"));
    GroupChatWindow *everyone = a;
    menus.InviteAllGroupUsers(everyone);
    a->InviteUser(ip(8));

    // The others were asked; U8 hears nothing, not even after a ping has
    // come back past anything sent to him before.
    QVERIFY(peer(5).waitForCommand("GIV") >= 0);
    QCOMPARE(a->gInviteList.keys(), (QStringList{mA->ip(), ip(5), ip(6), ip(7)}));
    MessageRecord ping;
    ping.f0 = "PNG";
    ping.f2 = ip(8);
    peer(8).sendRecord(ping, mA->copy->address());
    QVERIFY(peer(8).waitForCommand("POG") >= 0);
    for (const RecordSink::Received &r : peer(8).received)
        QVERIFY2(r.record.f0 != "GIV" && r.record.f0 != "GCT", qPrintable(r.record.f0));
    QVERIFY(!a->HasMemberNode(ip(8)));
}

void tst_GroupPeers::interleavedSendersReassemble()
{
    frmGroupChat *w = mA->open();
    QVERIFY(w);
    w->AddGroupUser(ip(6));
    w->AddGroupUser(ip(7));
    auto rtfOf = [](const QString &text) {
        RichTextBox box;
        box.setText(text);
        return box.TextRTF();
    };
    const QString six = rtfOf("From six"), seven = rtfOf("From seven");
    auto piece = [&](int from, const QString &rtf, bool first) {
        MessageRecord r = record("GCT", from, w->mGroupkey);
        r.f1 = first ? rtf.left(10) : rtf.mid(10);
        r.f6 = first ? QString() : QStringLiteral("end");
        peer(from).sendRecord(r, mA->copy->address());
        return fence(from);
    };
    QVERIFY(piece(6, six, true));
    QVERIFY(piece(7, seven, true));
    QVERIFY(piece(6, six, false));
    QVERIFY(piece(7, seven, false));
    QTRY_COMPARE_WITH_TIMEOUT(
        w->rtfMesreceive->Text(),
        QStringLiteral("U6@pc6 says\r\nFrom six\r\nU7@pc7 says\r\nFrom seven\r\n"), 5000);

    // A message that never ended is shown when the next one starts.
    w->rtfMesreceive->clear();
    MessageRecord unfinished = record("GCT", 6, w->mGroupkey);
    unfinished.f1 = "Lost the end";
    peer(6).sendRecord(unfinished, mA->copy->address());
    QVERIFY(piece(6, six, true));
    QVERIFY(piece(6, six, false));
    QTRY_COMPARE_WITH_TIMEOUT(
        w->rtfMesreceive->Text(),
        QStringLiteral("U6@pc6 says\r\nLost the end\r\nU6@pc6 says\r\nFrom six\r\n"), 5000);
}

void tst_GroupPeers::presetsAndNotesReachTheMembers()
{
    frmGroupChat *a = mA->open();
    QVERIFY(a);
    a->AddGroupUser(ip(5));
    a->AddGroupUser(ip(6));
    peer(5).received.clear();
    peer(6).received.clear();

    // A preset sent at once goes whole to every member, with the user name in field 3.
    a->ProcessPresetMsg(QString(), QStringLiteral("On my way|Yes"));
    QVERIFY(peer(6).waitForCommand("GCT") >= 0);
    const MessageRecord preset = peer(6).received.last().record;
    QCOMPARE(preset.f3, QStringLiteral("ALICE"));
    QCOMPARE(preset.f6, QStringLiteral("end"));
    QVERIFY(preset.f1.startsWith("{\\rtf") && preset.f1.contains("On my way"));
    QVERIFY(a->rtfMesreceive->Text().startsWith("Alice says\r\nOn my way\r\n"));
    // One that is only inserted goes nowhere.
    a->ProcessPresetMsg(QString(), QStringLiteral("Draft|No"));
    QCOMPARE(a->rtfmesSend->Text(), QStringLiteral("Draft"));

    // A long note goes in pieces of plain text to the keys named, never to this copy.
    peer(5).received.clear();
    const QString note = QString(8000, u'n') + QStringLiteral("tail");
    a->SendNotesToGroupUser(note, {ip(5), mA->ip()});
    QList<MessageRecord> pieces;
    QVERIFY(QTest::qWaitFor(
        [&] {
            pieces.clear();
            for (const RecordSink::Received &r : peer(5).received) {
                if (r.record.f0 == "GCT")
                    pieces << r.record;
            }
            return pieces.size() >= 2;
        },
        5000));
    QCOMPARE(pieces.at(0).f1 + pieces.at(1).f1, note);
    QCOMPARE(pieces.at(1).f6, QStringLiteral("end"));
    QVERIFY(a->rtfMesreceive->Text().endsWith("Alice says\r\n" + note + "\r\n"));
}

void tst_GroupPeers::hostileRecordsChangeNothing_data()
{
    QTest::addColumn<QString>("attack");
    QTest::newRow("invitation from an unknown user") << "unknown inviter";
    QTest::newRow("invitation from a refused user") << "refused inviter";
    QTest::newRow("invitation with a spoofed field 2") << "spoofed inviter";
    QTest::newRow("invitation of 257 keys") << "257 keys";
    QTest::newRow("invitation listing a name, not an address") << "bad key";
    QTest::newRow("33 invitations") << "33 invitations";
    QTest::newRow("GAD naming another host") << "foreign GAD";
    QTest::newRow("GRV from a non-member") << "stranger GRV";
    QTest::newRow("GCT from a non-member") << "stranger GCT";
    QTest::newRow("GST from a non-member") << "stranger GST";
    QTest::newRow("pieces past the cap") << "oversized";
}

void tst_GroupPeers::hostileRecordsChangeNothing()
{
    QFETCH(QString, attack);
    AppContext &ctx = mA->ctx();
    // A chat of Alice and U6; U5 and U7 are known, 8 is a stranger.
    frmGroupChat *w = mA->open();
    QVERIFY(w);
    w->AddGroupUser(ip(6));
    const QString key = w->mGroupkey;
    const QStringList members = w->gInviteList.keys();
    const int windows = int(ctx.GroupChats.count());
    int from = 5;
    CategoryWarnings warnings("velmora.groupchat");

    MessageRecord giv = record("GIV", 5, ip(5) + "-1");
    giv.f1 = ip(5);
    if (attack == "unknown inviter") {
        giv = record("GIV", 8, ip(8) + "-1");
        giv.f1 = ip(8);
        from = 8;
        peer(8).sendRecord(giv, mA->copy->address());
    } else if (attack == "refused inviter") {
        QVERIFY(UserOptForm(ctx).lsvFilterUsers.Add("U5@PC5", "True"));
        peer(5).sendRecord(giv, mA->copy->address());
    } else if (attack == "spoofed inviter") {
        giv.f2 = ip(7);
        peer(5).sendRecord(giv, mA->copy->address());
    } else if (attack == "257 keys") {
        QStringList keys;
        for (int i = 0; i < 257; ++i)
            keys << QStringLiteral("10.1.%1.%2").arg(i / 200).arg(i % 200 + 1);
        giv.f1 = keys.join(';');
        peer(5).sendRecord(giv, mA->copy->address());
    } else if (attack == "bad key") {
        giv.f1 = ip(5) + ";PC7";
        peer(5).sendRecord(giv, mA->copy->address());
    } else if (attack == "33 invitations") {
        for (int i = 0; i < 33; ++i) {
            giv.f4 = ip(5) + "-" + QString::number(i);
            peer(5).sendRecord(giv, mA->copy->address());
        }
    } else if (attack == "foreign GAD") {
        MessageRecord gad = record("GAD", 5, key);
        gad.f2 = ip(7);
        peer(5).sendRecord(gad, mA->copy->address());
    } else if (attack == "stranger GRV") {
        MessageRecord grv = record("GRV", 5, key);
        grv.f1 = ip(6);
        peer(5).sendRecord(grv, mA->copy->address());
    } else if (attack == "stranger GCT") {
        MessageRecord gct = record("GCT", 5, key);
        gct.f1 = "spam";
        gct.f6 = "end";
        peer(5).sendRecord(gct, mA->copy->address());
    } else if (attack == "stranger GST") {
        MessageRecord gst = record("GST", 5, key);
        gst.f1 = "1";
        gst.f3 = "U5";
        gst.f5 = "PC5";
        gst.f6 = "SALES";
        peer(5).sendRecord(gst, mA->copy->address());
    } else if (attack == "oversized") {
        from = 6;
        MessageRecord gct = record("GCT", 6, key);
        gct.f1 = QString(8000, u'z');
        // In small bursts, so that no datagram is lost on the way.
        for (int i = 0; i < 66; ++i) {
            peer(6).sendRecord(gct, mA->copy->address());
            if (i % 10 == 9)
                QVERIFY(fence(6));
        }
        gct.f1 = "z";
        gct.f6 = "end";
        peer(6).sendRecord(gct, mA->copy->address());
    }
    QVERIFY(fence(from));
    // What the window's layer drops itself it says once; the rest the
    // dispatcher refuses before any window sees it.
    QStringList dropped;
    if (attack == "33 invitations")
        dropped << "group invitation from " + ip(5) + " dropped: 32 invited windows are open";
    else if (attack == "oversized")
        dropped << "group message from " + ip(6) + " dropped: longer than 524288 characters";
    QCOMPARE(warnings.lines(), dropped);

    const int invited = attack == "33 invitations" ? GroupChatSubsystem::kMaxInvitedWindows : 0;
    QCOMPARE(int(ctx.GroupChats.count()), windows + invited);
    QCOMPARE(w->gInviteList.keys(), members);
    QCOMPARE(w->rtfMesreceive->Text(), QString());
    QCOMPARE(w->lblstatus->text(), QString());

    // The member is heard as before.
    MessageRecord gct = record("GCT", 6, key);
    gct.f1 = "still here";
    gct.f6 = "end";
    peer(6).sendRecord(gct, mA->copy->address());
    QTRY_COMPARE_WITH_TIMEOUT(w->rtfMesreceive->Text(),
                              QStringLiteral("U6@pc6 says\r\nstill here\r\n"), 5000);
}

void tst_GroupPeers::exitTellsTheMembersBeforeLoggingOut()
{
    frmGroupChat *a = mA->open();
    QVERIFY(a);
    a->AddGroupUser(ip(5));
    const QString key = a->mGroupkey;
    peer(5).received.clear();
    mA->ctx().startForm->Form_Unload();
    QVERIFY(peer(5).waitForCommand("QUT") >= 0);
    QStringList seen;
    for (const RecordSink::Received &r : peer(5).received)
        seen << r.record.f0 + " " + r.record.f1 + " " + r.record.f4;
    QCOMPARE(seen.first(), "GRV " + mA->ip() + " " + key);
    QVERIFY(!mA->ctx().GroupChats.contains(key));
}

void tst_GroupPeers::hiddenWindowGoesWhenItsConversationEnds()
{
    AppContext &ctx = mA->ctx();
    const auto invite = [&](int from, const QString &key, const QStringList &members) {
        MessageRecord giv = record("GIV", from, key);
        giv.f1 = members.join(';');
        peer(from).sendRecord(giv, mA->copy->address());
    };
    const auto quit = [&](int n) {
        MessageRecord qut;
        qut.f0 = "QUT";
        qut.f1 = QStringLiteral("PC%1").arg(n);
        qut.f2 = ip(n);
        qut.f3 = QStringLiteral("U%1").arg(n);
        peer(n).sendRecord(qut, mA->copy->address());
    };
    const QString left = ip(5) + "-1";
    const QString shown = ip(5) + "-2";
    invite(5, left, {ip(5), ip(6)});
    invite(5, shown, {ip(5), ip(6)});
    QVERIFY(fence(5));
    QPointer<frmGroupChat> hidden = mA->window(left);
    QPointer<frmGroupChat> visible = mA->window(shown);
    QVERIFY(hidden && visible);
    MessageRecord gct = record("GCT", 5, shown);
    gct.f1 = "Hello";
    gct.f6 = "end";
    peer(5).sendRecord(gct, mA->copy->address());
    QTRY_VERIFY_WITH_TIMEOUT(visible->isVisible(), 10000);

    // One member leaves: the conversation goes on.
    for (const QString &key : {left, shown}) {
        MessageRecord grv = record("GRV", 6, key);
        grv.f1 = ip(6);
        peer(6).sendRecord(grv, mA->copy->address());
    }
    QVERIFY(fence(6));
    QVERIFY(hidden);
    // The last one logs out: the hidden window goes, the one the user sees stays.
    quit(5);
    QTRY_VERIFY_WITH_TIMEOUT(!hidden, 10000);
    QVERIFY(!ctx.GroupChats.contains(left));
    QVERIFY(visible && ctx.GroupChats.contains(shown));

    // Ended conversations never fill the bound: a full set whose inviter
    // logs out leaves room for the next invitation.
    for (int i = 0; i < GroupChatSubsystem::kMaxInvitedWindows; ++i)
        invite(7, ip(7) + "-x" + QString::number(i), {ip(7)});
    QVERIFY(fence(7));
    // The window on screen counts as invited too.
    QCOMPARE(int(ctx.GroupChats.count()), GroupChatSubsystem::kMaxInvitedWindows);
    quit(7);
    QTRY_COMPARE_WITH_TIMEOUT(int(ctx.GroupChats.count()), 1, 10000);
    QVERIFY(logIn(5));
    invite(5, ip(5) + "-3", {ip(5)});
    QTRY_VERIFY_WITH_TIMEOUT(mA->window(ip(5) + "-3"), 10000);
}

void tst_GroupPeers::floodStaysBoundedAndEveryMessageReachesTheLog_data()
{
    // How the window goes: the user closes it, the program ends, or another
    // member removes the user; with the members still there or gone first.
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("membersLeft");
    QTest::newRow("closed") << "close" << false;
    QTest::newRow("closed after the members left") << "close" << true;
    QTest::newRow("at the exit") << "exit" << false;
    QTest::newRow("at the exit after the members left") << "exit" << true;
    // What the exit cannot write in its time waits beside the log for the
    // next start.
    QTest::newRow("at the exit, the log held by another program") << "held exit" << false;
    QTest::newRow("removed by a member") << "removed" << false;
}

void tst_GroupPeers::floodStaysBoundedAndEveryMessageReachesTheLog()
{
    // One member sends far more long messages than the box keeps, without a
    // pause: the box shows the newest of them in order and no more than its
    // bound, and the day's log holds every message once, in order, however
    // the window goes.
    QFETCH(QString, end);
    QFETCH(bool, membersLeft);
    QPointer<frmGroupChat> w = mA->open();
    QVERIFY(w);
    w->AddGroupUser(ip(6));
    constexpr int count = 300;
    for (int i = 1; i <= count; ++i) {
        MessageRecord gct = record("GCT", 6, w->mGroupkey);
        gct.f1 = floodMessage(i, 440);
        gct.f6 = "end";
        peer(6).sendRecord(gct, mA->copy->address());
    }
    QTRY_VERIFY_WITH_TIMEOUT(w->rtfMesreceive->Text().contains(numbered(count)), 20000);
    const QString shown = w->rtfMesreceive->Text();
    QVERIFY(w->rtfMesreceive->document()->characterCount() <= ConversationBacklog::kMaxCharacters);
    QVERIFY(!shown.contains(numbered(1)));
    int first = count;
    while (first > 1 && shown.contains(numbered(first - 1)))
        --first;
    QVERIFY(count - first > 10);
    QCOMPARE(outOfOrder(shown, first, count), QString());

    if (membersLeft) {
        MessageRecord grv = record("GRV", 6, w->mGroupkey);
        grv.f1 = ip(6);
        peer(6).sendRecord(grv, mA->copy->address());
        QTRY_VERIFY_WITH_TIMEOUT(!w->HasMemberNode(ip(6)), 10000);
    }
    std::optional<LockHolder> holder;
    if (end == "held exit") {
        mA->copy->settleWrites();
        holder.emplace(mA->logFolder + QLatin1Char('/') +
                       ChatLogFile::FileName(mA->ctx().clock().now().date()));
        QVERIFY(holder->held());
    }
    if (end == "close") {
        w->close();
    } else if (end.endsWith("exit")) {
        mA->ctx().startForm->Form_Unload();
        holder.reset();
    } else {
        MessageRecord grv = record("GRV", 6, w->mGroupkey);
        grv.f1 = mA->ip();
        peer(6).sendRecord(grv, mA->copy->address());
        QTRY_VERIFY_WITH_TIMEOUT(!w, 10000);
    }
    const QString log = logText();
    QVERIFY(log.startsWith("Entry Time : #"));
    QCOMPARE(log.count("Group Chat to : U6@PC6"), log.count("Entry Time : #"));
    QVERIFY(log.count("Group Chat to : U6@PC6") > 1);
    QCOMPARE(outOfOrder(log, 1, count), QString());
}

void tst_GroupPeers::floodIsShownASliceAtATime()
{
    // Messages that collected while records waited go into the box in
    // slices: the window comes round to other work (a timer here; a key, a
    // repaint or the next record for the user) between them, never waits
    // long for it, and the messages end up whole and in order.
    frmGroupChat *w = mA->open();
    QVERIFY(w);
    w->AddGroupUser(ip(6));
    QVERIFY(fence(6));
    QVERIFY(leaveARecordWaiting(6, w->mGroupkey));
    constexpr int count = 100;
    for (int i = 1; i <= count; ++i)
        receive(w, 6, floodMessage(i, 110));
    const QTextDocument &doc = *w->rtfMesreceive->document();
    QVERIFY(!w->rtfMesreceive->Text().contains(numbered(1)));

    const int before = doc.blockCount();
    OtherWork other(doc);
    QTRY_VERIFY_WITH_TIMEOUT(w->rtfMesreceive->Text().contains(numbered(count)), 10000);
    other.timer.stop();
    const int after = doc.blockCount();
    QVERIFY(std::any_of(other.blocks.begin(), other.blocks.end(),
                        [&](int blocks) { return blocks > before && blocks < after; }));
    QVERIFY2(other.longestMs < 400, qPrintable(QString::number(other.longestMs)));
    QCOMPARE(outOfOrder(w->rtfMesreceive->Text(), 1, count), QString());
}

void tst_GroupPeers::waitingMessagesComeBeforeWhatFollows()
{
    // Messages still waiting for their slice go in before the user's own
    // message, and into the log when the window closes.
    frmGroupChat *w = mA->open();
    QVERIFY(w);
    w->AddGroupUser(ip(6));
    QVERIFY(fence(6));
    QVERIFY(leaveARecordWaiting(6, w->mGroupkey));
    receive(w, 6, floodMessage(1, 0));
    receive(w, 6, floodMessage(2, 0));
    QCOMPARE(w->rtfMesreceive->Text(), QString());
    w->rtfmesSend->setText("mine");
    w->cmdSend_Click();
    const QString order =
        "U6@pc6 says\r\n<0001>\r\nU6@pc6 says\r\n<0002>\r\nAlice says\r\nmine\r\n";
    QCOMPARE(w->rtfMesreceive->Text(), order);
    receive(w, 6, floodMessage(3, 0));
    w->close();
    const QString log = logText();
    QCOMPARE(log.count("Group Chat to : U6@PC6"), 1);
    QVERIFY2(log.contains(QString(order).replace("\r\n", "\n") + "U6@pc6 says\n<0003>\n"),
             qPrintable(log));
}

void tst_GroupPeers::pastedMessageIsCutAtItsLengthWithOrWithoutMembers_data()
{
    QTest::addColumn<bool>("member");
    QTest::addColumn<int>("length");
    QTest::newRow("alone, 16384") << false << 16384;
    QTest::newRow("alone, 16385") << false << 16385;
    QTest::newRow("with a member, 16384") << true << 16384;
    QTest::newRow("with a member, 16385") << true << 16385;
}

void tst_GroupPeers::pastedMessageIsCutAtItsLengthWithOrWithoutMembers()
{
    // A message pasted through the typing box's menu: at the limit it goes,
    // one letter over it the user is told, whoever has joined.
    QFETCH(bool, member);
    QFETCH(int, length);
    frmGroupChat *w = mA->open();
    QVERIFY(w);
    if (member)
        w->AddGroupUser(ip(5));
    QVERIFY(fence(5));
    peer(5).received.clear();
    QGuiApplication::clipboard()->setText(QString(length, u'p'));
    w->editMenu->mnuPaste->trigger();
    QCOMPARE(w->rtfmesSend->Text().size(), length);
    w->cmdSend_Click();
    const bool refused = length > 16384;
    ScriptedPrompt &prompt = mA->copy->prompt();
    QCOMPARE(prompt.texts(), refused ? QStringList{"Message length exceeds"} : QStringList());
    if (refused) {
        QCOMPARE(prompt.shown().last().title, QStringLiteral("Send Group Message"));
        QCOMPARE(w->rtfmesSend->Text().size(), length);
        QCOMPARE(w->rtfMesreceive->Text(), QString());
    } else {
        QCOMPARE(w->rtfmesSend->Text(), QString());
        QVERIFY(w->rtfMesreceive->Text().startsWith("Alice says\r\n" + QString(16, u'p')));
    }
    QVERIFY(fence(5));
    QStringList pieces;
    for (const RecordSink::Received &r : peer(5).received) {
        if (r.record.f0 == "GCT")
            pieces << r.record.f6;
    }
    QCOMPARE(pieces, member && !refused ? QStringList({"", "", "end"}) : QStringList());
}

VELMORA_TEST(tst_GroupPeers)
#include "tst_GroupPeers.moc"
