/*
 * Tests the voice codec and stream. One test checks how the format tag and length set the chunk
 * size, and one sends a 440 Hz tone through encode and decode. Another checks that partial chunks
 * are refused, and the last floods the queue and checks that only the newest chunks stay. The
 * helpers build a sine tone and fake GSM chunks that can be told apart.
 */
#include "platform/WaveStream.h"
#include "platform/WaveStreamCodec.h"

#include "VoiceTestKit.h"

#include "support/TestRegistry.h"

#include <QtTest>

#include <cmath>

// The voice chunks: GSM 6.10 in WAV49 blocks, and the queue they play from.
class tst_WaveStream : public QObject
{
    Q_OBJECT
private slots:
    void chunkSizeFollowsFormatAndLength_data();
    void chunkSizeFollowsFormatAndLength();
    void toneSurvivesTheRoundTrip();
    void onlyWholeChunksAreDecoded();
    void floodKeepsTheNewestChunks();
};

namespace {

// Amplitude 8000 at an 8000 Hz sample rate; offset continues the same wave, so consecutive chunks
// join without a phase jump.
QList<qint16> tone(int samples, double hz, int offset = 0)
{
    QList<qint16> out(samples);
    for (int i = 0; i < samples; ++i)
        out[i] = qint16(8000 * std::sin(2 * M_PI * hz * (i + offset) / 8000.0));
    return out;
}

QByteArray chunkNumber(int n)
{
    // Any bytes are a valid GSM block; a pattern per chunk tells them apart.
    QByteArray chunk(325, char(n * 37 + 11));
    // Every seventh byte also carries i + n, so chunks differ in more than their fill byte.
    for (int i = 0; i < chunk.size(); i += 7)
        chunk[i] = char(i + n);
    return chunk;
}

} // namespace

using VoiceTestKit::shareAt;

void tst_WaveStream::chunkSizeFollowsFormatAndLength_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("samples");
    // The bytes and samples columns give one chunk's size; 0 marks a length the codec must refuse.
    QTest::newRow("0.2 s is five blocks") << 49 << 0.2 << 325 << 1600;
    QTest::newRow("40 ms is one block") << 49 << 0.04 << 65 << 320;
    QTest::newRow("0.1 s is not whole blocks") << 49 << 0.1 << 0 << 0;
    QTest::newRow("PCM is not known") << 1 << 0.2 << 0 << 0;
    QTest::newRow("no length") << 49 << 0.0 << 0 << 0;
    QTest::newRow("negative length") << 49 << -0.2 << 0 << 0;
    QTest::newRow("not a number") << 49 << std::nan("") << 0 << 0;
}

void tst_WaveStream::chunkSizeFollowsFormatAndLength()
{
    QFETCH(int, tag);
    QFETCH(double, seconds);
    QFETCH(int, bytes);
    QFETCH(int, samples);
    WaveStreamCodec codec;
    // Init succeeds exactly when a chunk size is expected: 0.1 s is 800 samples, which is 2.5
    // blocks of 320, so it fails.
    QCOMPARE(codec.InitACMCodec(tag, seconds), bytes > 0);
    QCOMPARE(codec.chunkBytes(), bytes);
    QCOMPARE(codec.chunkSamples(), samples);
    WaveStream stream;
    QCOMPARE(stream.InitACMCodec(tag, seconds), bytes > 0);
    QCOMPARE(stream.waveChunkSize(), bytes);
    // A tone one chunk long must encode to exactly one chunk's bytes.
    if (bytes > 0)
        QCOMPARE(codec.encode(tone(samples, 440)).size(), bytes);
}

void tst_WaveStream::toneSurvivesTheRoundTrip()
{
    WaveStreamCodec sender;
    WaveStreamCodec receiver;
    QVERIFY(sender.InitACMCodec(49, 0.2));
    QVERIFY(receiver.InitACMCodec(49, 0.2));
    QList<qint16> heard;
    for (int c = 0; c < 3; ++c)
        heard = receiver.decode(sender.encode(tone(1600, 440, c * 1600)));
    QCOMPARE(heard.size(), 1600);
    // The tone comes through as that tone, at about its loudness.
    QVERIFY2(shareAt(heard, 440) > 0.8, qPrintable(QString::number(shareAt(heard, 440))));
    // Little energy at an unrelated frequency shows the tone was not smeared into noise.
    QVERIFY(shareAt(heard, 1000) < 0.05);
    double energy = 0;
    for (qint16 v : heard)
        energy += double(v) * v;
    const double rms = std::sqrt(energy / heard.size());
    // A sine of amplitude 8000 has RMS 8000/√2 ≈ 5657; anything from about 2828 to 8485 passes.
    QVERIFY2(rms > 8000 / std::sqrt(2.0) * 0.5 && rms < 8000 / std::sqrt(2.0) * 1.5,
             qPrintable(QString::number(rms)));
}

void tst_WaveStream::onlyWholeChunksAreDecoded()
{
    WaveStreamCodec codec;
    QVERIFY(codec.InitACMCodec(49, 0.2));
    // One byte short of or past a 325-byte chunk decodes to nothing.
    QVERIFY(codec.decode(QByteArray(324, 'x')).isEmpty());
    QVERIFY(codec.decode(QByteArray(326, 'x')).isEmpty());
    // One sample short of the 1600 a chunk needs encodes to nothing.
    QVERIFY(codec.encode(tone(1599, 440)).isEmpty());
    WaveStream stream;
    QVERIFY(stream.InitACMCodec(49, 0.2));
    stream.SaveStreamBuffer(1, QByteArray(200, 'x'));
    stream.AddStreamToQueue(1);
    stream.SaveStreamBuffer(33, chunkNumber(1));
    stream.AddStreamToQueue(33);
    // Neither buffer saved above leaves a chunk in the queue.
    QCOMPARE(stream.queuedChunks(), 0);
    QCOMPARE(stream.StreamInQueue(), 0);
}

void tst_WaveStream::floodKeepsTheNewestChunks()
{
    WaveStream stream;
    QVERIFY(stream.InitACMCodec(49, 0.2));
    WaveStreamCodec reference;
    QVERIFY(reference.InitACMCodec(49, 0.2));
    QList<QList<qint16>> expected;
    // Twenty-five chunks are pushed, and the assertions below expect the queue to be capped at
    // kQueueLimit.
    for (int n = 0; n < 25; ++n) {
        stream.SaveStreamBuffer(1, chunkNumber(n));
        stream.AddStreamToQueue(1);
        expected << reference.decode(chunkNumber(n));
    }
    QCOMPARE(stream.queuedChunks(), WaveStream::kQueueLimit);
    QCOMPARE(stream.StreamInQueue(), 1);
    for (int i = 0; i < WaveStream::kQueueLimit; ++i)
        QCOMPARE(stream.queuedSound(i), expected.at(25 - WaveStream::kQueueLimit + i));
    // Stream 2 was never queued, so removing it changes nothing; removing stream 1 drops one
    // chunk.
    stream.RemoveStreamFromQueue(2);
    QCOMPARE(stream.queuedChunks(), WaveStream::kQueueLimit);
    stream.RemoveStreamFromQueue(1);
    QCOMPARE(stream.queuedChunks(), WaveStream::kQueueLimit - 1);
}

VELMORA_TEST(tst_WaveStream)
#include "tst_WaveStream.moc"
