#include "VoiceTestKit.h"

#include "chat/ChatTestCopy.h"
#include "core/VoiceEngine.h"
#include "platform/WaveStream.h"

#include "support/FakeSound.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QMediaDevices>
#include <QTcpSocket>
#include <QtTest>

using namespace VoiceTestKit;

// Two copies on loopback talk through their chat windows and real Velvox engines.
class tst_VoiceChat : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void inviteAcceptTalkAndClose();
    void strayVoiceConnectionIsClosed();
    void withoutSoundOutputThereIsNoVoice();
    void answerCountsOnlyWhileInviting();
    void chunksAreReassembledFromAnySplit_data();
    void chunksAreReassembledFromAnySplit();
    void speakWithoutAMicrophoneSaysSoOnce();
    void aSlowEngineLeavesTheWindowAnswering_data();
    void aSlowEngineLeavesTheWindowAnswering();

private:
    // Alice's window to Bob, and (once he has one) Bob's to her.
    frmChat *a() { return mA->window(QStringLiteral("BOB@PC3")); }
    frmChat *b() { return mB->window(QStringLiteral("ALICE@PC2")); }
    // The sound component Bob's copy made: the sound library's own type.
    WaveStream *bobsStream() { return qobject_cast<WaveStream *>(mB->ctx().WaveStream.get()); }
    frmChat *openAToB();
    // Alice's window to Carol, a bare peer who has logged in; null when not.
    frmChat *openAToCarol(BobPeer &carol);
    // Alice invites, Bob accepts, and the voice connection stands.
    bool connectVoice();

    std::unique_ptr<ChatTestCopy> mA;
    std::unique_ptr<ChatTestCopy> mB;
};

namespace {

// Bound of an invitation's whole way to a standing voice connection.
constexpr int kConnectMs = 30000;

void useVelvox(AppContext &ctx)
{
    ctx.CreateVoiceEngine = [] {
        return velvox();
    };
}

ScriptedPrompt &prompt(ChatTestCopy &c)
{
    return c.copy->prompt();
}

// Waits until the copy has handled every record the peer sent it so far. Its
// records reach the copy in the order sent, so once the copy has answered a
// ping sent after them, it has handled them too.
bool handledBy(BobPeer &peer, ChatTestCopy &copy)
{
    const qsizetype answered = peer.records(QStringLiteral("POG")).size();
    peer.sendRecord(peer.record(QStringLiteral("PNG")), copy.copy->address());
    return QTest::qWaitFor([&] { return peer.records(QStringLiteral("POG")).size() > answered; },
                           5000);
}

} // namespace

void tst_VoiceChat::init()
{
    mA = std::make_unique<ChatTestCopy>(2, "alice", "Alice", QList<int>{3});
    mB = std::make_unique<ChatTestCopy>(3, "bob", "Bob", QList<int>{2});
    QVERIFY(mA->started && mB->started);
    QTRY_VERIFY_WITH_TIMEOUT(mA->ctx().Users.count() == 2 && mB->ctx().Users.count() == 2, 5000);
    useVelvox(mA->ctx());
    useVelvox(mB->ctx());
}

void tst_VoiceChat::cleanup()
{
    mA.reset();
    mB.reset();
}

frmChat *tst_VoiceChat::openAToB()
{
    WindowRegistry::OpenChatWindow(mA->ctx(), "BOB", "PC3", TestNetwork::address(3));
    return a();
}

frmChat *tst_VoiceChat::openAToCarol(BobPeer &carol)
{
    if (!carol.logIn(*mA))
        return nullptr;
    WindowRegistry::OpenChatWindow(mA->ctx(), "BOB", "PC1", carol.ip());
    return mA->window(QStringLiteral("BOB@PC1"));
}

bool tst_VoiceChat::connectVoice()
{
    frmChat *alice = openAToB();
    if (!alice || !alice->mbolConnect)
        return false;
    alice->voiceTool_Click(7);
    // Both copies start their engines on the way, which a busy machine may
    // take seconds to load.
    return QTest::qWaitFor(
        [&] {
            return b() && b()->voiceSocket() && alice->voiceSocket() &&
                   alice->voiceSocket()->state() == QAbstractSocket::ConnectedState &&
                   !alice->imgChatTools[8]->isHidden();
        },
        kConnectMs);
}

void tst_VoiceChat::inviteAcceptTalkAndClose()
{
    QVERIFY(connectVoice());
    frmChat *alice = a();
    frmChat *bob = b();
    QVERIFY(prompt(*mB).texts().contains(
        QStringLiteral("Request of voice chat from user [Alice]...\r\nDo you wish to answer?")));
    QVERIFY(alice->imgChatTools[7]->isEnabled());
    QVERIFY(!alice->imgChatTools[9]->isHidden());
    QVERIFY(!bob->imgChatTools[8]->isHidden() && !bob->imgChatTools[9]->isHidden());
    QCOMPARE(bob->toolTag(7), QStringLiteral("On"));
    QCOMPARE(mA->ctx().VoiceEngine->ChatHandle(), alice->windowId());
    QCOMPARE(mB->ctx().VoiceEngine->ChatHandle(), bob->windowId());
    // For a person to look at: the window with its voice tools (run under xvfb-run).
    const QString shots = qEnvironmentVariable("VELMORA_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QVERIFY(bob->grab().save(shots + QStringLiteral("/voice-tools.png")));

    // Speak talks while the left button is held; the right one does nothing.
    bob->voiceTool_MouseDown(9, Qt::RightButton);
    QCOMPARE(bob->toolTag(9), QStringLiteral("Off"));
    bob->voiceTool_MouseDown(9, Qt::LeftButton);
    QCOMPARE(bob->toolTag(9), QStringLiteral("On"));
    bob->voiceTool_MouseUp(9, Qt::LeftButton);
    QCOMPARE(bob->toolTag(9), QStringLiteral("Off"));

    // Hands-free: Alice's microphone plays at Bob's; Speak waits meanwhile.
    // The test microphones are real time, so the first chunk (0.2 s of sound)
    // is at Bob's output within a second of the press: the engine's start,
    // the chunk's own length, and its way (0.41 to 0.53 s measured, also
    // with every processor busy).
    QElapsedTimer pressed;
    pressed.start();
    alice->voiceTool_Click(8);
    QCOMPARE(alice->toolTag(8), QStringLiteral("On"));
    QVERIFY(!alice->imgChatTools[9]->isEnabled());
    if (haveSound()) {
        QTRY_VERIFY_WITH_TIMEOUT(bobsStream() && bobsStream()->chunksPlayed() >= 1, 10000);
        const qint64 toEar = pressed.elapsed();
        QVERIFY2(toEar < 1000, qPrintable(QStringLiteral("%1 ms from press to ear").arg(toEar)));
        QTRY_VERIFY_WITH_TIMEOUT(bobsStream()->chunksPlayed() >= 5, 10000);
    }
    alice->voiceTool_Click(8);
    QCOMPARE(alice->toolTag(8), QStringLiteral("Off"));
    QVERIFY(alice->imgChatTools[9]->isEnabled());

    // Alice ends it: Bob is told, and both engines are gone.
    alice->voiceTool_Click(7);
    QCOMPARE(alice->toolTag(7), QStringLiteral("Off"));
    QVERIFY(alice->imgChatTools[8]->isHidden());
    QVERIFY(!mA->ctx().VoiceEngine);
    QTRY_VERIFY_WITH_TIMEOUT(!mB->ctx().VoiceEngine, 5000);
    QVERIFY(prompt(*mB).texts().contains(QStringLiteral("User [Alice] has closed voice transfer")));
    QCOMPARE(bob->toolTag(7), QStringLiteral("Off"));
    QVERIFY(!bob->voiceSocket());
    QVERIFY(bob->imgChatTools[9]->isHidden());

    // The next conversation starts new engines and works again.
    alice->voiceTool_Click(7);
    QTRY_VERIFY_WITH_TIMEOUT(alice->voiceSocket() && bob->voiceSocket() &&
                                 !alice->imgChatTools[8]->isHidden(),
                             kConnectMs);
}

void tst_VoiceChat::strayVoiceConnectionIsClosed()
{
    // Nobody was invited: Bob's copy closes a connection to its voice port.
    QTcpSocket stray;
    stray.bind(TestNetwork::hostAddress(2), 0);
    stray.connectToHost(TestNetwork::hostAddress(3), 7002);
    QTRY_VERIFY_WITH_TIMEOUT(stray.state() == QAbstractSocket::UnconnectedState, 5000);

    // Once Bob has accepted Alice's invitation, only her one connection is
    // taken; another one, even from her address, is closed.
    QVERIFY(connectVoice());
    QTcpSocket second;
    second.bind(TestNetwork::hostAddress(2), 0);
    second.connectToHost(TestNetwork::hostAddress(3), 7002);
    QTRY_VERIFY_WITH_TIMEOUT(second.state() == QAbstractSocket::UnconnectedState, 5000);
    QVERIFY(b()->voiceSocket());
    QCOMPARE(b()->voiceSocket()->state(), QAbstractSocket::ConnectedState);
}

void tst_VoiceChat::withoutSoundOutputThereIsNoVoice()
{
    mB->copy->sound().hasDevice = false;
    frmChat *alice = openAToB();
    QVERIFY(alice);
    // Bob's copy cannot play: it refuses at once, without asking him.
    alice->voiceTool_Click(7);
    QTRY_VERIFY_WITH_TIMEOUT(
        prompt(*mA).texts().contains(QStringLiteral("User [Bob] not interested in Voice chat")),
        5000);
    QCOMPARE(alice->toolTag(7), QStringLiteral("Off"));
    QVERIFY(alice->imgChatTools[7]->isEnabled());
    QCOMPARE(mA->ctx().VoiceEngine->ChatHandle(), quint64(0));
    QVERIFY(prompt(*mB).texts().isEmpty());

    // Nor can Bob start one himself.
    WindowRegistry::OpenChatWindow(mB->ctx(), "ALICE", "PC2", TestNetwork::address(2));
    b()->voiceTool_Click(7);
    QCOMPARE(prompt(*mB).texts(),
             QStringList{QStringLiteral("No sound devices found in your system")});
    QCOMPARE(b()->toolTag(7), QStringLiteral("Off"));
    QVERIFY(!mB->ctx().VoiceEngine);
}

void tst_VoiceChat::answerCountsOnlyWhileInviting()
{
    // Carol is a bare peer: she answers when the test says so, and takes no
    // voice connection.
    BobPeer carol;
    frmChat *toCarol = openAToCarol(carol);
    QVERIFY(toCarol);
    MessageRecord yes;
    yes.f0 = QStringLiteral("VCT");
    yes.f1 = QStringLiteral("1");
    yes.f2 = carol.ip();
    yes.f3 = QStringLiteral("PC1");
    yes.f4 = QStringLiteral("BOB");

    // Not invited: her yes does nothing, now or once an invitation follows.
    carol.sendRecord(yes, mA->copy->address());
    QVERIFY(handledBy(carol, *mA));
    QCOMPARE(toCarol->toolTag(7), QStringLiteral("Off"));
    QVERIFY(!toCarol->voiceSocket());

    // Invited, the engine is hers; another window cannot have it meanwhile.
    toCarol->voiceTool_Click(7);
    QTRY_COMPARE_WITH_TIMEOUT(carol.records(QStringLiteral("INV")).size(), 1, kConnectMs);
    frmChat *toBob = openAToB();
    toBob->voiceTool_Click(7);
    QCOMPARE(prompt(*mA).texts(),
             QStringList{QStringLiteral("Already Voice Transmission is active in other Window")});
    QCOMPARE(toBob->toolTag(7), QStringLiteral("Off"));
    // Inviting: on, but not to be pressed until she answers.
    QCOMPARE(toCarol->toolTag(7), QStringLiteral("On"));
    QVERIFY(!toCarol->imgChatTools[7]->isEnabled());

    // Her yes now connects, but nobody listens at her voice port.
    carol.sendRecord(yes, mA->copy->address());
    QTRY_VERIFY_WITH_TIMEOUT(
        prompt(*mA).texts().contains(QStringLiteral("Voice Connection failed")), 12000);
    QCOMPARE(toCarol->toolTag(7), QStringLiteral("Off"));
    QVERIFY(toCarol->imgChatTools[7]->isEnabled());
    QVERIFY(!toCarol->voiceSocket());
    QCOMPARE(mA->ctx().VoiceEngine->ChatHandle(), quint64(0));
}

void tst_VoiceChat::chunksAreReassembledFromAnySplit_data()
{
    QTest::addColumn<QList<int>>("writes");
    QTest::addColumn<int>("chunks");
    QTest::newRow("one chunk in two") << QList<int>{100, 225} << 1;
    QTest::newRow("one chunk in three") << QList<int>{1, 323, 1} << 1;
    // Two whole chunks at once are more than the queue keeps: the newest stays.
    QTest::newRow("two and a half at once") << QList<int>{812} << qMin(2, WaveStream::kQueueLimit);
    QTest::newRow("half, then the rest with more")
        << QList<int>{162, 488} << qMin(2, WaveStream::kQueueLimit);
    QTest::newRow("a flood keeps the newest") << QList<int>{325 * 14} << WaveStream::kQueueLimit;
}

void tst_VoiceChat::chunksAreReassembledFromAnySplit()
{
    QFETCH(QList<int>, writes);
    QFETCH(int, chunks);
    QVERIFY(connectVoice());
    QVERIFY(bobsStream());
    WaveStream &stream = *bobsStream();
    // Held as playing, the output leaves the queue for the test to read.
    stream.setPlaying(true);
    QTcpSocket *from = a()->voiceSocket();
    QByteArray sent;
    for (int i = 0; i < 20 * 325; ++i)
        sent.append(char((i * 131) >> 3));
    qsizetype at = 0;
    for (int n : writes) {
        from->write(sent.mid(at, n));
        at += n;
        // Bob's window has taken all of it before the next piece goes: each
        // piece is one arrival.
        QTRY_VERIFY_WITH_TIMEOUT(b()->voicePending(1) == at % 325 &&
                                     stream.queuedChunks() ==
                                         qMin(int(at / 325), WaveStream::kQueueLimit),
                                 5000);
    }
    QCOMPARE(stream.queuedChunks(), chunks);
    // What is queued is the newest whole chunks, complete and in order.
    WaveStreamCodec reference;
    QVERIFY(reference.InitACMCodec(49, 0.2));
    QList<QList<qint16>> expected;
    for (qsizetype c = 0; c + 325 <= at; c += 325)
        expected << reference.decode(sent.mid(c, 325));
    for (int i = 0; i < chunks; ++i)
        QCOMPARE(stream.queuedSound(i), expected.at(expected.size() - chunks + i));
}

void tst_VoiceChat::speakWithoutAMicrophoneSaysSoOnce()
{
    // Run by its own entry, against a sound server with speakers and no
    // microphone (see tests/voice/CMakeLists.txt).
    if (QMediaDevices::defaultAudioOutput().isNull() ||
        !QMediaDevices::defaultAudioInput().isNull())
        QSKIP("needs a sound server with an output and no microphone");
    QVERIFY(connectVoice());
    frmChat *bob = b();
    prompt(*mB).clear();
    const QString told =
        QStringLiteral("No microphone found in your system: the other side cannot hear you.");

    // Speak, twice, then hands-free: the user is told at the first press only.
    for (int press = 0; press < 2; ++press) {
        bob->voiceTool_MouseDown(9, Qt::LeftButton);
        bob->voiceTool_MouseUp(9, Qt::LeftButton);
    }
    bob->voiceTool_Click(8);
    QCOMPARE(prompt(*mB).texts(), QStringList{told});
    QCOMPARE(prompt(*mB).shown().first().title, QStringLiteral("Voice chat"));
    // Nothing is shown as talking that is not.
    QCOMPARE(bob->toolTag(8), QStringLiteral("Off"));
    QCOMPARE(bob->toolTag(9), QStringLiteral("Off"));

    // Bob still hears Alice.
    QByteArray chunks;
    for (int i = 0; i < 3 * 325; ++i)
        chunks.append(char((i * 131) >> 3));
    a()->voiceSocket()->write(chunks);
    QTRY_VERIFY_WITH_TIMEOUT(bobsStream() && bobsStream()->chunksPlayed() >= 3, 10000);

    // The next conversation tells him again, once.
    a()->voiceTool_Click(7);
    QTRY_VERIFY_WITH_TIMEOUT(!mB->ctx().VoiceEngine, 5000);
    QVERIFY(connectVoice());
    prompt(*mB).clear();
    b()->voiceTool_MouseDown(9, Qt::LeftButton);
    b()->voiceTool_MouseUp(9, Qt::LeftButton);
    b()->voiceTool_MouseDown(9, Qt::LeftButton);
    QCOMPARE(prompt(*mB).texts(), QStringList{told});
}

void tst_VoiceChat::aSlowEngineLeavesTheWindowAnswering_data()
{
    QTest::addColumn<int>("startMs");
    QTest::addColumn<int>("laterMs");
    QTest::addColumn<bool>("started");
    // How long the engine takes for its first answer and each later one
    // (-1: it never answers); whether the voice chat then starts.
    QTest::newRow("start answered late") << 1500 << 0 << true;
    QTest::newRow("start never answered") << -1 << -1 << false;
    QTest::newRow("nothing answered after the start") << 0 << -1 << true;
}

void tst_VoiceChat::aSlowEngineLeavesTheWindowAnswering()
{
    QFETCH(int, startMs);
    QFETCH(int, laterMs);
    QFETCH(bool, started);
    // Alice's engine is a stand-in that answers when the row says; her
    // window invites Carol, a bare peer.
    FakeVelvox velvox(
        [&](const QByteArray &line) { return line == "CALL InitVoice" ? startMs : laterMs; });
    constexpr int kFirstAnswerMs = 3000;
    mA->ctx().CreateVoiceEngine = [&] {
        std::unique_ptr<VelvoxClient> engine = VelvoxClient::OnChannel(velvox.takeClientEnd());
        engine->setAnswerBounds(kFirstAnswerMs, 1000);
        return engine;
    };
    BobPeer carol;
    frmChat *toCarol = openAToCarol(carol);
    QVERIFY(toCarol);

    // The window's thread takes its turns all along: the longest it goes
    // without one, while the engine takes its time or never answers.
    QElapsedTimer sinceTurn;
    qint64 longestMs = 0;
    QTimer turns;
    turns.setTimerType(Qt::PreciseTimer);
    connect(&turns, &QTimer::timeout, [&] {
        longestMs = std::max(longestMs, sinceTurn.elapsed());
        sinceTurn.start();
    });
    sinceTurn.start();
    turns.start(10);
    const auto answering = [&] {
        return longestMs < TestTime::scaled(300);
    };

    QElapsedTimer pressed;
    pressed.start();
    toCarol->voiceTool_Click(7);
    if (started) {
        QTRY_COMPARE_WITH_TIMEOUT(carol.records(QStringLiteral("INV")).size(), 1, 10000);
        QVERIFY(pressed.elapsed() >= startMs);
        // Inviting: on, and not to be pressed until she answers.
        QCOMPARE(toCarol->toolTag(7), QStringLiteral("On"));
        QVERIFY(!toCarol->imgChatTools[7]->isEnabled());
        QVERIFY(prompt(*mA).texts().isEmpty());
        QVERIFY2(answering(), qPrintable(QStringLiteral("%1 ms without a turn").arg(longestMs)));

        // Ending it does not wait for the engine either: Carol is told, and
        // the engine is gone.
        QTRY_VERIFY_WITH_TIMEOUT(velvox.lines().size() >= 2, 5000);
        toCarol->voiceTool_Click(7);
        QCOMPARE(toCarol->toolTag(7), QStringLiteral("Off"));
        QVERIFY(!mA->ctx().VoiceEngine);
        QTRY_COMPARE_WITH_TIMEOUT(carol.records(QStringLiteral("VCL")).size(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(velvox.lines().contains("CALL TerminateVoice"), 5000);
    } else {
        // Meanwhile the tool waits, pressed; past the bound the engine
        // counts as failed, and the user is told as when no engine can run.
        QVERIFY(!toCarol->imgChatTools[7]->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(
            prompt(*mA).texts(),
            QStringList{QStringLiteral("No sound devices found in your system")}, 15000);
        QVERIFY2(pressed.elapsed() >= kFirstAnswerMs,
                 qPrintable(QStringLiteral("failed after %1 ms").arg(pressed.elapsed())));
        QCOMPARE(toCarol->toolTag(7), QStringLiteral("Off"));
        QVERIFY(toCarol->imgChatTools[7]->isEnabled());
        QVERIFY(!mA->ctx().VoiceEngine);
        QVERIFY(carol.records(QStringLiteral("INV")).isEmpty());
    }
    QVERIFY2(answering(), qPrintable(QStringLiteral("%1 ms without a turn").arg(longestMs)));
}

VELMORA_TEST(tst_VoiceChat)
#include "tst_VoiceChat.moc"
