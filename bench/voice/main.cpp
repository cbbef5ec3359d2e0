// Voice chat: what the codec costs per 20 ms of sound, and how the whole road
// performs between two copies on loopback. Alice talks hands-free into a
// private sound server whose microphone is (remapped from) the monitor of a silent sink that
// this bench feeds in real time, 10 ms at a time, through pacat: silence, or
// a 440 Hz tone while "talking". Bob's copy plays into another silent output,
// whose monitor is recorded. The microphone is recorded too, in 10 ms
// pieces: that is when the tone entered.
// Press-to-ear latency is from the tone's start in the microphone to its
// start at the output (median of 5); then the tone stays on for the measured
// span and the played seconds per wall second are counted, and the silences
// within the tone at the output and at the microphone. Last, the whole
// process stalls for 2 s (as after a burst) and the latency is measured again:
// the player keeps the burst and shrinks the delay slowly, staying within a
// second; the sound it left out to do so is counted.
// Usage: bench_voice [seconds=30]   (needs pulseaudio, pactl and pacat)
#include "bench/BenchCopy.h"
#include "chat/ChatSubsystem.h"
#include "chat/frmChat.h"
#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/ProgramStart.h"
#include "core/VoiceEngine.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "platform/WaveStream.h"
#include "platform/WaveStreamCodec.h"
#include "settings/frmUserOpt.h"
#include "voice/VelvoxClient.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Answers every question with Yes and keeps quiet otherwise.
class YesPrompt : public PromptService
{
public:
    void notify(const QString &, const QString &, Icon) override {}
    Answer ask(const QString &, const QString &, Buttons, Icon) override { return Answer::Yes; }
    void askLater(const QString &, const QString &, Buttons, Icon, Callback answered) override
    {
        answered(Answer::Yes);
    }
};

void codecFigures()
{
    WaveStreamCodec codec;
    codec.InitACMCodec(WaveStreamCodec::kFormatGsm610, 0.2);
    QList<qint16> sound(codec.chunkSamples());
    for (int i = 0; i < sound.size(); ++i)
        sound[i] = qint16(8000 * std::sin(2 * M_PI * 440 * i / 8000.0) + (i * 7919) % 400);
    constexpr int kChunks = 2000; // 400 s of sound
    QElapsedTimer t;
    t.start();
    qint64 check = 0;
    for (int c = 0; c < kChunks; ++c)
        check += codec.decode(codec.encode(sound)).value(c % 1600);
    const double us = t.nsecsElapsed() / 1000.0 / (kChunks * 10.0);
    std::printf("codec: encode+decode %.1f us per 20 ms frame, ratio to 20 ms %.4f (check %lld)\n",
                us, us / 20000.0, static_cast<long long>(check));
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

constexpr double kGoalLatency = 0.6;
constexpr double kGoalLatencyAfterBurst = 1.0;
constexpr double kGoalDroppedPercent = 5;

// Feeds the microphone in real time, in 10 ms pieces: a tone while on,
// silence otherwise. The sound server takes what pacat writes at the pace it
// plays, so the microphone hands out sound as a real one does.
class Mouth
{
public:
    Mouth()
    {
        mPacat.start(QStringLiteral("pacat"),
                     {QStringLiteral("-d"), QStringLiteral("velmora_mic"), QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                      QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        mTick.setInterval(5);
        QObject::connect(&mTick, &QTimer::timeout, [this] { feed(); });
    }
    ~Mouth()
    {
        mPacat.closeWriteChannel();
        mPacat.kill();
        mPacat.waitForFinished(2000);
    }
    bool start()
    {
        if (!mPacat.waitForStarted(5000))
            return false;
        mClock.start();
        mTick.start();
        return true;
    }
    void setTone(bool on) { mTone = on; }

private:
    void feed()
    {
        // Ahead of the clock by 20 ms at most, so the piece is there in time
        // but a switch of the tone goes out at once.
        const qint64 due = (mClock.elapsed() + 20) * 8;
        QByteArray out;
        for (; mWritten < due; ++mWritten) {
            const qint16 s =
                mTone ? qint16(8000 * std::sin(2 * M_PI * 440 * mWritten / 8000.0)) : qint16(0);
            out.append(reinterpret_cast<const char *>(&s), sizeof s);
        }
        if (!out.isEmpty())
            mPacat.write(out);
    }

    QProcess mPacat;
    QTimer mTick;
    QElapsedTimer mClock;
    qint64 mWritten = 0;
    bool mTone = false;
};

struct Copy
{
    Copy(const QString &root, const char *address, const char *user, const QList<QHostAddress> &all)
    {
        NetworkEndpoints ep;
        ep.bindAddress = QHostAddress(QString::fromLatin1(address));
        ep.broadcastTargets = all;
        AppServices services;
        services.prompt = std::make_unique<YesPrompt>();
        ctx = std::make_unique<AppContext>(
            AppPaths::underRoot(root),
            Identity{QString::fromLatin1(user), QString::fromLatin1(user).toUpper()}, ep,
            std::move(services));
        ctx->CreateUserOpt = frmUserOpt::Create;
        chat = std::make_unique<ChatSubsystem>(*ctx);
        ctx->setWindowFactory(chat.get());
        const QString velvox = QCoreApplication::applicationDirPath() + QStringLiteral("/velvox");
        ctx->CreateVoiceEngine = [velvox] {
            return std::make_unique<VelvoxClient>(velvox);
        };
        started = ModCommon::Main(*ctx);
    }
    ~Copy()
    {
        if (started)
            ctx->startForm->Form_Unload();
        chat.reset();
        ctx->setWindowFactory(nullptr);
    }
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<ChatSubsystem> chat;
    bool started = false;
};

// Records a device of the sound server: how many samples so far, and when
// the first loud one came after a mark.
class Listener
{
public:
    Listener(const QString &device, const QElapsedTimer &clock)
        : mClock(clock)
    {
        mParec.start(QStringLiteral("parec"),
                     {QStringLiteral("-d"), device, QStringLiteral("--raw"),
                      QStringLiteral("--format=s16le"), QStringLiteral("--rate=8000"),
                      QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
        QObject::connect(&mParec, &QProcess::readyReadStandardOutput, [this] { read(); });
    }
    ~Listener()
    {
        mParec.kill();
        mParec.waitForFinished(2000);
    }
    bool started() { return mParec.waitForStarted(5000); }
    void mark()
    {
        mOnset = -1;
        mMark = mClock.nsecsElapsed();
        mLoud = 0;
        mGaps = 0;
        mLongestGap = 0;
    }
    // When the first loud sample after the mark was read, in seconds of the
    // bench's clock; -1 while none came.
    double onset() const { return mOnset < 0 ? -1 : mOnset / 1e9; }
    qint64 loudSamples() const { return mLoud; }
    qint64 quietRun() const { return mQuiet; }
    // Silences of kGapSamples or more between loud samples after the onset: while a
    // tone plays, each is sound that did not reach the output in time.
    qint64 gaps() const { return mGaps; }
    qint64 longestGapSamples() const { return mLongestGap; }
    static constexpr qint64 kGapSamples = 80; // 10 ms at 8 kHz

private:
    void read()
    {
        mBytes.append(mParec.readAllStandardOutput());
        const qint64 now = mClock.nsecsElapsed();
        const qsizetype n = mBytes.size() / 2;
        const auto *s = reinterpret_cast<const qint16 *>(mBytes.constData());
        for (qsizetype i = 0; i < n; ++i) {
            if (std::abs(int(s[i])) > 1000) {
                ++mLoud;
                if (mOnset >= 0 && mQuiet >= kGapSamples) {
                    ++mGaps;
                    mLongestGap = std::max(mLongestGap, mQuiet);
                }
                mQuiet = 0;
                if (mOnset < 0 && mMark > 0)
                    mOnset = now;
            } else {
                ++mQuiet;
            }
        }
        mBytes.remove(0, n * 2);
    }

    QProcess mParec;
    const QElapsedTimer &mClock;
    QByteArray mBytes;
    qint64 mMark = 0;
    qint64 mOnset = -1;
    qint64 mLoud = 0;
    qint64 mQuiet = 0;
    qint64 mGaps = 0;
    qint64 mLongestGap = 0;
};

} // namespace

int main(int argc, char *argv[])
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    codecFigures();

    QTemporaryDir pulse(QStringLiteral("/tmp/velmora-bench-XXXXXX"));
    if (!run(QStringLiteral(VELMORA_PULSE_NULL), {QStringLiteral("setup"), pulse.path()}) ||
        !QFile::exists(pulse.path() + QStringLiteral("/pulse/native"))) {
        std::printf("road: no private sound server (pulseaudio, pactl): not measured\n");
        return 0;
    }
    qputenv("PULSE_SERVER", ("unix:" + pulse.path() + "/pulse/native").toLocal8Bit());
    struct Cleanup
    {
        QString dir;
        ~Cleanup() { run(QStringLiteral(VELMORA_PULSE_NULL), {QStringLiteral("cleanup"), dir}); }
    } cleanup{pulse.path()};
    if (!run(QStringLiteral("pactl"),
             {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
              QStringLiteral("sink_name=velmora_mic"), QStringLiteral("rate=8000"),
              QStringLiteral("channels=1")}) ||
        // The suite's own tone microphone goes: this bench's mouth replaces it.
        !run(QStringLiteral("pactl"),
             {QStringLiteral("unload-module"), QStringLiteral("module-sine")}) ||
        !run(QStringLiteral("pactl"),
             {QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}) ||
        // A monitor is no microphone to the sound library: a remapped source is.
        !run(QStringLiteral("pactl"),
             {QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
              QStringLiteral("master=velmora_mic.monitor"),
              QStringLiteral("source_name=velmora_voice")}) ||
        !run(QStringLiteral("pactl"),
             {QStringLiteral("set-default-source"), QStringLiteral("velmora_voice")})) {
        std::printf("road: no microphone sink: not measured\n");
        return 0;
    }

    QApplication app(argc, argv);
    Mouth feeder;
    if (!feeder.start()) {
        std::printf("road: pacat did not start\n");
        return 1;
    }
    QTemporaryDir roots;
    const QList<QHostAddress> all{QHostAddress(QStringLiteral("127.0.0.2")),
                                  QHostAddress(QStringLiteral("127.0.0.3"))};
    Copy alice(roots.path() + QStringLiteral("/a"), "127.0.0.2", "alice", all);
    Copy bob(roots.path() + QStringLiteral("/b"), "127.0.0.3", "bob", all);
    if (!alice.started || !bob.started ||
        !QTest::qWaitFor(
            [&] { return alice.ctx->Users.count() == 2 && bob.ctx->Users.count() == 2; }, 10000)) {
        std::printf("road: the two copies did not meet\n");
        return 1;
    }
    WindowRegistry::OpenChatWindow(*alice.ctx, QStringLiteral("BOB"), QStringLiteral("BOB"),
                                   QStringLiteral("127.0.0.3"));
    auto *a = qobject_cast<frmChat *>(
        WindowRegistry::Find(alice.ctx->ChatWindows, QStringLiteral("BOB@BOB")));
    if (!a) {
        std::printf("road: no chat window\n");
        return 1;
    }
    a->voiceTool_Click(7);
    if (!QTest::qWaitFor([&] { return a->voiceSocket() && !a->imgChatTools[8]->isHidden(); },
                         10000)) {
        std::printf("road: the voice connection did not stand\n");
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    Listener mouth(QStringLiteral("velmora_mic.monitor"), clock);
    Listener ear(QStringLiteral("velmora_null.monitor"), clock);
    if (!mouth.started() || !ear.started()) {
        std::printf("road: parec did not start\n");
        return 1;
    }
    a->voiceTool_Click(8);

    const auto measure = [&](const char *when, double goal) {
        QList<double> latencies;
        for (int trial = 0; trial < 5; ++trial) {
            // A second of silence at the ear before each onset.
            if (!QTest::qWaitFor([&] { return ear.quietRun() >= 8000; }, 15000))
                break;
            mouth.mark();
            ear.mark();
            feeder.setTone(true);
            if (QTest::qWaitFor([&] { return mouth.onset() >= 0 && ear.onset() >= 0; }, 10000))
                latencies << ear.onset() - mouth.onset();
            // Long enough for a whole chunk of tone, then quiet again.
            QTest::qWait(600);
            feeder.setTone(false);
        }
        std::sort(latencies.begin(), latencies.end());
        if (latencies.isEmpty()) {
            std::printf("road: %s: no onset heard\n", when);
            return;
        }
        const double median = latencies.at(latencies.size() / 2);
        std::printf("road: %s: press-to-ear latency median %.3f s of %lld trials (min %.3f, max "
                    "%.3f) [goal < %.1f s: %s]\n",
                    when, median, static_cast<long long>(latencies.size()), latencies.first(),
                    latencies.last(), goal, median < goal ? "met" : "NOT met");
    };
    measure("at the start", kGoalLatency);

    feeder.setTone(true);
    if (!QTest::qWaitFor([&] { return ear.loudSamples() > 0; }, 10000))
        std::printf("road: the tone did not come through\n");
    const qint64 playedBefore = bob.ctx->WaveStream->chunksPlayed();
    mouth.mark();
    ear.mark();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double span = wall.nsecsElapsed() / 1e9;
    const double played = (bob.ctx->WaveStream->chunksPlayed() - playedBefore) * 0.2;
    const double ratio = played / span;
    std::printf("road: %.2f s played in %.2f s wall, %.2f played seconds per wall second "
                "(%.2f heard at the output) [goal 1.00: %s]\n",
                played, span, ratio, ear.loudSamples() / 8000.0 / span,
                std::abs(ratio - 1.0) < 0.02 ? "met" : "NOT met");
    // Gaps at the output that the microphone did not have are the player's underruns;
    // under a loaded machine the feeder itself drops a few.
    const qint64 playerGaps = std::max<qint64>(0, ear.gaps() - mouth.gaps());
    std::printf("road: gaps of 10 ms or more in the tone over %.0f s: %lld at the output "
                "(longest %.0f ms), %lld already at the microphone (longest %.0f ms) "
                "[goal no underruns of the player: %s]\n",
                span, static_cast<long long>(ear.gaps()), ear.longestGapSamples() / 8.0,
                static_cast<long long>(mouth.gaps()), mouth.longestGapSamples() / 8.0,
                playerGaps == 0 ? "met" : "NOT met");

    // Both copies stall for 2 s while the microphone goes on: the sound of
    // those seconds arrives at once afterwards.
    QThread::msleep(2000);
    QTest::qWait(1000);
    feeder.setTone(false);
    // The backlog of the stall is played, not cut, and shrinks slowly: the
    // delay stays within a second meanwhile, and little of the speech is lost.
    measure("after a 2 s stall", kGoalLatencyAfterBurst);
    const WaveStream &bobs = *bob.ctx->WaveStream;
    const double dropped = bobs.chunksPlayed() > 0
                               ? 100.0 * bobs.samplesTrimmed() / (bobs.chunksPlayed() * 1600.0)
                               : 0;
    std::printf("road: sound left out to shrink the delay: %.1f %% of what was received [goal "
                "< %.0f %%: %s]\n",
                dropped, kGoalDroppedPercent, dropped < kGoalDroppedPercent ? "met" : "NOT met");
    a->voiceTool_Click(8);
    a->voiceTool_Click(7);
    return 0;
}
