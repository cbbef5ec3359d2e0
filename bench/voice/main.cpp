// Voice chat: what the codec costs per 20 ms of sound, and how the whole road
// performs between two copies on loopback. Alice talks hands-free into a
// private sound server; this bench is her mouth, making its sound in real
// time, 10 ms at a time: silence, or a 440 Hz tone while "talking". Bob's copy
// plays into a silent output, whose monitor is recorded.
//
// The real-time microphone is (remapped from) the monitor of a silent sink
// that the mouth feeds through pacat; its monitor is recorded too, in 10 ms
// pieces: that is when the tone entered. Press-to-ear latency is from the
// tone's start in the microphone to its start at the output (median of 5);
// then the tone stays on for the measured span and the played seconds per
// wall second are counted, and the silences within the tone at the output
// and at the microphone. Last, the whole process stalls for 2 s (as after a
// burst) and the latency is measured again: the player keeps the burst and
// shrinks the delay slowly, staying within a second; the sound it left out to
// do so is counted.
//
// A block microphone holds its sound and hands it out a whole block at once,
// as some sound cards and servers do: a pipe source of the sound server into
// which the mouth writes each block when it is complete. Mouth to ear is from
// the moment the tone was made to its start at the output (median of 5); the
// microphone alone holds the first sound of each block for a block's length.
// Then the tone is held for 8 s, and what the output gave of it is set
// against what the microphone handed out.
//
// Usage: bench_voice [seconds=30] [--blocks MS]...   (needs pulseaudio, pactl,
// pacat and parec). Without --blocks: the real-time microphone, then blocks of
// 0.5 s and 2 s; with --blocks only the block microphones named.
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

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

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

// Makes the sound in real time, in 10 ms pieces: a tone while on, silence
// otherwise. Into a real-time microphone the piece goes at once: the sound
// server takes what pacat writes at the pace it plays, so the microphone
// hands out sound as a real one does. Into a block microphone's pipe the
// pieces go a whole block at a time, once its last one was made.
class Mouth
{
public:
    Mouth(const QElapsedTimer &clock, int blockMs, const QString &pipe)
        : mClock(clock)
        , mBlockMs(blockMs)
    {
        if (blockMs > 0) {
            mPipe = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_CLOEXEC);
        } else {
            mPacat.start(QStringLiteral("pacat"),
                         {QStringLiteral("-d"), QStringLiteral("velmora_mic"),
                          QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                          QStringLiteral("--rate=8000"), QStringLiteral("--channels=1"),
                          QStringLiteral("--latency-msec=10")});
        }
        mTick.setInterval(5);
        QObject::connect(&mTick, &QTimer::timeout, [this] { feed(); });
    }
    ~Mouth()
    {
        if (mPipe >= 0)
            ::close(mPipe);
        if (mBlockMs > 0)
            return;
        mPacat.closeWriteChannel();
        mPacat.kill();
        mPacat.waitForFinished(2000);
    }
    bool start()
    {
        if (mBlockMs > 0 ? mPipe < 0 : !mPacat.waitForStarted(5000))
            return false;
        mStart = mClock.nsecsElapsed();
        mTick.start();
        return true;
    }
    void setTone(bool on)
    {
        if (on && !mTone)
            mToneFrom = -1;
        mTone = on;
    }
    // When the first sample of the tone now on was made, in seconds of the
    // clock; -1 before it was.
    double toneStart() const { return mToneFrom < 0 ? -1 : (mStart + mToneFrom * 125000) / 1e9; }

private:
    void feed()
    {
        // Into the real-time microphone ahead of the clock by 20 ms at most,
        // so the piece is there in time but a switch of the tone goes out at
        // once; a block holds only what was made by now.
        const qint64 elapsedMs = (mClock.nsecsElapsed() - mStart) / 1000000;
        const qint64 due = (elapsedMs + (mBlockMs > 0 ? 0 : 20)) * 8;
        for (; mWritten < due; ++mWritten) {
            if (mTone && mToneFrom < 0)
                mToneFrom = mWritten;
            const qint16 s =
                mTone ? qint16(8000 * std::sin(2 * M_PI * 440 * mWritten / 8000.0)) : qint16(0);
            mMade.append(reinterpret_cast<const char *>(&s), sizeof s);
        }
        if (mBlockMs <= 0) {
            if (!mMade.isEmpty())
                mPacat.write(mMade);
            mMade.clear();
        } else if (mMade.size() >= mBlockMs * 8 * 2) {
            const QByteArray block = mMade.left(mBlockMs * 8 * 2);
            mMade.remove(0, block.size());
            // The pipe holds several seconds: the block goes in whole.
            if (::write(mPipe, block.constData(), size_t(block.size())) != block.size())
                std::printf("road: the block microphone took less than a block\n");
        }
    }

    const QElapsedTimer &mClock;
    const int mBlockMs;
    QProcess mPacat;
    int mPipe = -1;
    QTimer mTick;
    qint64 mStart = 0;
    qint64 mWritten = 0;
    qint64 mToneFrom = -1;
    QByteArray mMade;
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

// The two copies with voice on between them: Alice talks, Bob listens.
class Call
{
public:
    explicit Call(const QString &root)
        : mAll{QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.3"))}
        , alice(root + QStringLiteral("/a"), "127.0.0.2", "alice", mAll)
        , bob(root + QStringLiteral("/b"), "127.0.0.3", "bob", mAll)
    {}
    // Empty when the call stands and Alice's microphone is on, else why not.
    QString open()
    {
        if (!alice.started || !bob.started ||
            !QTest::qWaitFor(
                [&] { return alice.ctx->Users.count() == 2 && bob.ctx->Users.count() == 2; },
                10000))
            return QStringLiteral("the two copies did not meet");
        WindowRegistry::OpenChatWindow(*alice.ctx, QStringLiteral("BOB"), QStringLiteral("BOB"),
                                       QStringLiteral("127.0.0.3"));
        window = qobject_cast<frmChat *>(
            WindowRegistry::Find(alice.ctx->ChatWindows, QStringLiteral("BOB@BOB")));
        if (!window)
            return QStringLiteral("no chat window");
        window->voiceTool_Click(7);
        if (!QTest::qWaitFor(
                [&] { return window->voiceSocket() && !window->imgChatTools[8]->isHidden(); },
                10000))
            return QStringLiteral("the voice connection did not stand");
        return {};
    }
    void talk() { window->voiceTool_Click(8); }
    ~Call()
    {
        if (!window)
            return;
        window->voiceTool_Click(8);
        window->voiceTool_Click(7);
    }
    const WaveStream &bobs() const
    {
        return *qobject_cast<WaveStream *>(bob.ctx->WaveStream.get());
    }

private:
    const QList<QHostAddress> mAll;

public:
    Copy alice;
    Copy bob;
    frmChat *window = nullptr;
};

// The onset trials: a second of silence at the ear, then the tone for a
// while. The latency of each is the ear's onset less the mouth's.
// The median latency, or -1 when no onset was heard.
double measureLatency(const char *when, double goal, Mouth &feeder, Listener &mouth, Listener &ear,
                      const std::function<double()> &mouthOnset, double allowedMs)
{
    QList<double> latencies;
    for (int trial = 0; trial < 5; ++trial) {
        if (!QTest::qWaitFor([&] { return ear.quietRun() >= 8000; }, 15000))
            break;
        mouth.mark();
        ear.mark();
        feeder.setTone(true);
        if (QTest::qWaitFor([&] { return mouthOnset() >= 0 && ear.onset() >= 0; },
                            int(allowedMs) + 10000))
            latencies << ear.onset() - mouthOnset();
        // Long enough for a whole chunk of tone, then quiet again.
        QTest::qWait(600);
        feeder.setTone(false);
    }
    std::sort(latencies.begin(), latencies.end());
    if (latencies.isEmpty()) {
        std::printf("road: %s: no onset heard\n", when);
        return -1;
    }
    const double median = latencies.at(latencies.size() / 2);
    std::printf("road: %s: mouth-to-ear latency median %.3f s of %lld trials (min %.3f, max "
                "%.3f) [goal < %.1f s: %s]\n",
                when, median, static_cast<long long>(latencies.size()), latencies.first(),
                latencies.last(), goal, median < goal ? "met" : "NOT met");
    return median;
}

double trimmedPercent(const WaveStream &stream)
{
    return stream.chunksPlayed() > 0
               ? 100.0 * stream.samplesTrimmed() / (stream.chunksPlayed() * 1600.0)
               : 0;
}

// One call through one kind of microphone: the mouth, the two copies, and
// the recordings of the microphone and of Bob's output.
struct Road
{
    Road(const QElapsedTimer &clock, int blockMs, const QString &pipe, const QString &microphone)
        : feeder(clock, blockMs, pipe)
        , call(roots.path())
        , mic(microphone, clock)
        , ear(QStringLiteral("velmora_null.monitor"), clock)
    {}
    // Empty once Alice talks, else why she cannot.
    QString start()
    {
        if (!feeder.start())
            return QStringLiteral("the microphone's feed did not start");
        if (const QString failed = call.open(); !failed.isEmpty())
            return failed;
        if (!mic.started() || !ear.started())
            return QStringLiteral("parec did not start");
        call.talk();
        return {};
    }

    Mouth feeder;
    QTemporaryDir roots;
    Call call;
    Listener mic;
    Listener ear;
};

// Sets the road up and drives it; 1 when it could not be set up.
int onRoad(Road &road, const std::function<int(Road &)> &drive)
{
    if (const QString failed = road.start(); !failed.isEmpty()) {
        std::printf("road: %s\n", qPrintable(failed));
        return 1;
    }
    return drive(road);
}

int realTimeRoad(Road &road, int seconds)
{
    Mouth &feeder = road.feeder;
    Listener &mouth = road.mic;
    Listener &ear = road.ear;
    Call &call = road.call;
    const auto mouthOnset = [&] {
        return mouth.onset();
    };
    measureLatency("at the start", kGoalLatency, feeder, mouth, ear, mouthOnset, 0);

    feeder.setTone(true);
    if (!QTest::qWaitFor([&] { return ear.loudSamples() > 0; }, 10000))
        std::printf("road: the tone did not come through\n");
    const qint64 playedBefore = call.bobs().chunksPlayed();
    mouth.mark();
    ear.mark();
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(seconds * 1000);
    const double span = wall.nsecsElapsed() / 1e9;
    const double played = (call.bobs().chunksPlayed() - playedBefore) * 0.2;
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
    measureLatency("after a 2 s stall", kGoalLatencyAfterBurst, feeder, mouth, ear, mouthOnset, 0);
    const double dropped = trimmedPercent(call.bobs());
    std::printf("road: sound left out to shrink the delay: %.1f %% of what was received [goal "
                "< %.0f %%: %s]\n",
                dropped, kGoalDroppedPercent, dropped < kGoalDroppedPercent ? "met" : "NOT met");
    return 0;
}

int blockRoad(Road &road, int blockMs)
{
    Mouth &feeder = road.feeder;
    Listener &mic = road.mic;
    Listener &ear = road.ear;
    Call &call = road.call;
    // Mouth to ear is the same for every sound once playing steadily: the
    // microphone holds the first sound of a block for the whole block, the
    // rest is the program's. No program can hand on a sound before the
    // microphone gives it, so the goal is the second the program may take
    // beyond that hold.
    const auto latency = [&](const char *when) {
        const double median = measureLatency(
            when, kGoalLatencyAfterBurst + blockMs / 1000.0, feeder, mic, ear,
            [&] { return mic.onset() >= 0 ? feeder.toneStart() : -1; }, blockMs);
        if (median >= 0)
            std::printf("road: %s: the microphone holds %.1f s of it, the program %.3f s\n", when,
                        blockMs / 1000.0, median - blockMs / 1000.0);
    };
    latency("at the start");

    // A long hold: what the output gives of the tone against what the
    // microphone handed out of it.
    constexpr int kHoldMs = 8000;
    if (!QTest::qWaitFor([&] { return ear.quietRun() >= 8000; }, 15000))
        std::printf("road: the output did not go quiet before the hold\n");
    const qint64 trimmedBefore = call.bobs().samplesTrimmed();
    mic.mark();
    ear.mark();
    feeder.setTone(true);
    QTest::qWait(kHoldMs);
    feeder.setTone(false);
    QTest::qWait(blockMs + 1000);
    if (!QTest::qWaitFor([&] { return mic.quietRun() >= 8000 && ear.quietRun() >= 8000; },
                         blockMs + 10000))
        std::printf("road: the output did not go quiet after the hold\n");
    const double heard = mic.loudSamples() > 0 ? double(ear.loudSamples()) / mic.loudSamples() : 0;
    const double lost = 100.0 * std::max(0.0, 1.0 - heard);
    std::printf("road: an %.0f s hold: %.2f s of tone from the microphone, %.2f s at the output, "
                "%.1f %% of the speech lost [goal < %.0f %%: %s]; %lld gaps of 10 ms or more at "
                "the output (longest %.0f ms), %.2f s left out to shrink the delay\n",
                kHoldMs / 1000.0, mic.loudSamples() / 8000.0, ear.loudSamples() / 8000.0, lost,
                kGoalDroppedPercent, lost < kGoalDroppedPercent ? "met" : "NOT met",
                static_cast<long long>(ear.gaps()), ear.longestGapSamples() / 8.0,
                (call.bobs().samplesTrimmed() - trimmedBefore) / 8000.0);
    latency("after the hold");
    std::printf("road: sound the player means to keep in hand: %d ms\n",
                call.bobs().targetDelayMs());
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    QList<int> blocks;
    for (qsizetype at;
         (at = args.indexOf(QStringLiteral("--blocks"))) >= 0 && at + 1 < args.size();) {
        blocks << std::max(20, args.at(at + 1).toInt());
        args.remove(at, 2);
    }
    const bool realTime = blocks.isEmpty();
    if (blocks.isEmpty())
        blocks = {500, 2000};
    const int seconds = args.isEmpty() ? 30 : std::max(1, args.first().toInt());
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
    const QString pipe = pulse.path() + QStringLiteral("/blocks.pipe");
    const auto pactl = [](const QStringList &args) {
        return run(QStringLiteral("pactl"), args);
    };
    if (!pactl({QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                QStringLiteral("sink_name=velmora_mic"), QStringLiteral("rate=8000"),
                QStringLiteral("channels=1")}) ||
        // A monitor is no microphone to the sound library: a remapped source is.
        !pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                QStringLiteral("master=velmora_mic.monitor"),
                QStringLiteral("source_name=velmora_voice")}) ||
        // The pipe source hands out what is written into its pipe as soon as
        // it is there.
        !pactl({QStringLiteral("load-module"), QStringLiteral("module-pipe-source"),
                QStringLiteral("source_name=velmora_blocks"), QStringLiteral("file=") + pipe,
                QStringLiteral("format=s16le"), QStringLiteral("rate=8000"),
                QStringLiteral("channels=1")})) {
        std::printf("road: no microphone sink: not measured\n");
        return 0;
    }

    QApplication app(argc, argv);
    QElapsedTimer clock;
    clock.start();
    int failed = 0;
    if (realTime) {
        std::printf("road: a real-time microphone\n");
        failed |= !pactl({QStringLiteral("set-default-source"), QStringLiteral("velmora_voice")});
        Road road(clock, 0, {}, QStringLiteral("velmora_mic.monitor"));
        failed |= onRoad(road, [&](Road &r) { return realTimeRoad(r, seconds); });
    }
    // The block microphone is the only one left, so that nothing picks the
    // real-time one by its own choice.
    failed |= !pactl({QStringLiteral("unload-module"), QStringLiteral("module-remap-source")}) ||
              !pactl({QStringLiteral("set-default-source"), QStringLiteral("velmora_blocks")});
    for (const int blockMs : blocks) {
        std::printf("road: a microphone that hands out its sound in blocks of %.1f s\n",
                    blockMs / 1000.0);
        // The microphone is recorded as the program gets it, block by block.
        Road road(clock, blockMs, pipe, QStringLiteral("velmora_blocks"));
        failed |= onRoad(road, [&](Road &r) { return blockRoad(r, blockMs); });
    }
    return failed;
}
