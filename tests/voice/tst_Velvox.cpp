#include "VoiceTestKit.h"

#include "platform/WaveStreamCodec.h"

#include "support/TestRegistry.h"

#include <QElapsedTimer>
#include <QProcess>

#include <QtTest>
#include <csignal>

#include <cmath>

using namespace VoiceTestKit;

// The real Velvox program on its control channel.
class tst_Velvox : public QObject
{
    Q_OBJECT
private slots:
    void streamsTheMicrophoneInWholeChunks();
    void channelClosedEndsIt();
    void badLinesAreRefused_data();
    void badLinesAreRefused();
    void descriptorsOnlyComeWithTheirCall();
    void silentEngineFailsTheCall();
    void withoutInputNothingRecords();
};

namespace {

const QByteArray kOk = QByteArrayLiteral("OK");

} // namespace

void tst_Velvox::streamsTheMicrophoneInWholeChunks()
{
    if (!haveSound())
        QSKIP("no private sound server (pulseaudio) for this run");
    auto engine = velvox();
    QVERIFY(start(*engine));
    Pair voice;
    QCOMPARE(ask(*engine, "CALL setsockethandle", voice.fd[1]), kOk);
    voice.closeEnd(1);

    // The test microphone hands out sound in real time from the moment it is
    // opened (see tests/support/pulse-null): two seconds of sound (ten
    // chunks) take two seconds and the little while recording takes to start
    // (a tenth of a second, and a little more to open the microphone), and
    // not half a second more, even on a busy machine (2.17 to 2.25 s measured
    // with every processor busy).
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ask(*engine, "CALL StartRecording"), kOk);
    QTRY_VERIFY_WITH_TIMEOUT(voice.drain() && voice.got.size() >= 10 * 325, 10000);
    const qint64 took = clock.elapsed();
    QCOMPARE(ask(*engine, "CALL StopRecording"), kOk);
    // Less than two seconds: the microphone is not real time, and this bound
    // would not see a late start.
    QVERIFY2(took >= 1950 && took < 2600, qPrintable(QStringLiteral("%1 ms").arg(took)));
    QVERIFY(voice.drain());
    // The last chunk went out whole, filled with silence.
    QCOMPARE(voice.got.size() % 325, 0);

    // The microphone's tone is in the stream.
    WaveStreamCodec codec;
    QVERIFY(codec.InitACMCodec(49, 0.2));
    QList<qint16> heard;
    for (int c = 0; c < 3; ++c)
        heard = codec.decode(voice.got.mid(c * 325, 325));
    // The default microphone's tone, not the first one's (1000 Hz).
    QVERIFY2(shareAt(heard, 440) > 0.5, qPrintable(QString::number(shareAt(heard, 440))));
    QVERIFY2(shareAt(heard, 1000) < 0.1, qPrintable(QString::number(shareAt(heard, 1000))));

    // Stopped means stopped: nothing more comes, and it can start again.
    const qsizetype stopped = voice.got.size();
    QCOMPARE(ask(*engine, "GET mflagactive"), QByteArrayLiteral("OK False"));
    QVERIFY(voice.drain());
    QCOMPARE(voice.got.size(), stopped);
    QCOMPARE(ask(*engine, "CALL StartRecording"), kOk);
    QTRY_VERIFY_WITH_TIMEOUT(voice.drain() && voice.got.size() >= stopped + 2 * 325, 10000);

    // TerminateVoice stops the recording and ends the program.
    QCOMPARE(ask(*engine, "CALL TerminateVoice"), kOk);
    QVERIFY(engine->waitForExit(2000));
    QCOMPARE(engine->exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!voice.drain(), 2000);
    QCOMPARE(voice.got.size() % 325, 0);
}

void tst_Velvox::channelClosedEndsIt()
{
    auto engine = velvox();
    QVERIFY(start(*engine));
    engine->closeChannel();
    QVERIFY(engine->waitForExit(2000));
    QCOMPARE(engine->exitCode(), 0);
    QVERIFY(!ask(*engine, "GET chathandle"));
}

void tst_Velvox::badLinesAreRefused_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("no such verb") << QByteArray("RUN sh") << QByteArray("ERR unknown call");
    QTest::newRow("no such member")
        << QByteArray("CALL Format") << QByteArray("ERR unknown member");
    QTest::newRow("no such property")
        << QByteArray("GET secret") << QByteArray("ERR unknown property");
    QTest::newRow("not a number") << QByteArray("SET chathandle 1x") << QByteArray("ERR bad value");
    QTest::newRow("handle without descriptor")
        << QByteArray("CALL setsockethandle") << QByteArray("ERR no descriptor");
    QTest::newRow("too long") << QByteArray(300, 'A') << QByteArray("ERR line too long");
    QTest::newRow("too long call")
        << QByteArray("CALL " + QByteArray(300, 'x')) << QByteArray("ERR line too long");
    QTest::newRow("stop without form")
        << QByteArray("CALL StopRecording") << QByteArray("ERR no voice form");
    QTest::newRow("any letter case") << QByteArray("call INITVOICE") << QByteArray("OK");
}

void tst_Velvox::badLinesAreRefused()
{
    QFETCH(QByteArray, line);
    QFETCH(QByteArray, answer);
    auto engine = velvox();
    engine->process().setProcessChannelMode(QProcess::SeparateChannels);
    // The line is the first call the program sees.
    QVERIFY(engine->launch());
    QCOMPARE(ask(*engine, line), answer);
    // A line refused for its length is logged under the voice layer's name too.
    if (answer == "ERR line too long") {
        QByteArray errors;
        QTRY_VERIFY_WITH_TIMEOUT((errors += engine->process().readAllStandardError())
                                     .contains("velmora.voice: warning: control line"),
                                 5000);
    }
    // The channel still serves calls after a refusal.
    QCOMPARE(ask(*engine, "SET ChatHandle 42"), kOk);
    QCOMPARE(ask(*engine, "get chathandle"), QByteArrayLiteral("OK 42"));
}

void tst_Velvox::descriptorsOnlyComeWithTheirCall()
{
    auto engine = velvox();
    QVERIFY(start(*engine));
    // A descriptor beside any other call is closed, not kept.
    Pair stray;
    QCOMPARE(ask(*engine, "GET chathandle", stray.fd[1]),
             QByteArrayLiteral("ERR unexpected descriptor"));
    stray.closeEnd(1);
    QTRY_VERIFY_WITH_TIMEOUT(!stray.drain(), 2000);

    // The handed connection is let go with the form that held it.
    Pair voice;
    QCOMPARE(ask(*engine, "CALL SetSocketHandle", voice.fd[1]), kOk);
    voice.closeEnd(1);
    QVERIFY(voice.drain());
    QCOMPARE(ask(*engine, "CALL InitVoice"), kOk);
    QTRY_VERIFY_WITH_TIMEOUT(!voice.drain(), 2000);
    QVERIFY(engine->running());
}

void tst_Velvox::silentEngineFailsTheCall()
{
    auto engine = velvox();
    QVERIFY(start(*engine));
    const auto pid = pid_t(engine->process().processId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QElapsedTimer waited;
    waited.start();
    QCOMPARE(ask(*engine, "GET chathandle"), std::nullopt);
    QVERIFY(waited.elapsed() >= 1900);
    ::kill(pid, SIGCONT);
    // A late answer would be taken for the next call: the channel is given up,
    // and with it the program.
    QCOMPARE(ask(*engine, "GET chathandle"), std::nullopt);
    QVERIFY(engine->waitForExit(2000));
}

void tst_Velvox::withoutInputNothingRecords()
{
    auto engine = velvox();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:/nonexistent"));
    engine->process().setProcessEnvironment(env);
    engine->process().setProcessChannelMode(QProcess::SeparateChannels);
    QVERIFY(start(*engine));
    Pair voice;
    QCOMPARE(ask(*engine, "CALL setsockethandle", voice.fd[1]), kOk);
    voice.closeEnd(1);
    QCOMPARE(ask(*engine, "CALL StartRecording"), kOk);
    QByteArray errors;
    QTRY_VERIFY_WITH_TIMEOUT((errors += engine->process().readAllStandardError())
                                 .contains("velmora.voice: warning: no sound input device"),
                             5000);
    QCOMPARE(ask(*engine, "CALL StopRecording"), kOk);
    QVERIFY(voice.drain());
    QVERIFY(voice.got.isEmpty());
}

VELMORA_TEST(tst_Velvox)
#include "tst_Velvox.moc"
