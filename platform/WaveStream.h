#pragma once

#include "platform/PlayoutDelay.h"
#include "platform/VoiceStream.h"
#include "platform/WaveStreamCodec.h"

#include <QAudioFormat>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

class QAudioSink;
class QAudioSource;
class QIODevice;

// The sound component of voice chat: records the microphone into compressed
// chunks of waveChunkSize bytes, and plays received chunks in the order they
// were queued. Sound is 8 kHz mono 16-bit; see WaveStreamCodec for the chunks.
class WaveStream : public VoiceStream
{
    Q_OBJECT

public:
    // Receives each recorded chunk; false when it could not be sent, which
    // ends the recording.
    using ChunkWriter = std::function<bool(const QByteArray &chunk)>;

    // Socket indexes 0 to 32 may keep a chunk. Received sound waits in a
    // queue whose delay follows the jitter the chunks arrive with (see
    // PlayoutDelay): a microphone or network that delivers in bursts is
    // ridden out, not cut, and sound beyond the target is given up a little
    // at a time. The queue never holds more than kQueueLimit chunks; beyond
    // that the oldest goes at once.
    static constexpr int kMaxIndex = 32;
    static constexpr int kQueueLimit = PlayoutDelay::kCeilingMs / 200 + 1;

    explicit WaveStream(QObject *parent = nullptr);
    ~WaveStream() override;

    bool InitACMCodec(int formatTag, double seconds) override;
    int waveChunkSize() const override { return mCodec.chunkBytes(); }

    void SaveStreamBuffer(int index, const QByteArray &chunk) override;
    void AddStreamToQueue(int index) override;
    int StreamInQueue() const override;
    int queuedChunks() const { return int(mQueue.size()); }
    // The sound of the queued chunk at a position, oldest first.
    QList<qint16> queuedSound(int position) const { return mQueue.at(position).samples; }
    // Chunks handed to the output since the component was made, and the
    // sound left out of them to shrink the delay.
    qint64 chunksPlayed() const { return mChunksPlayed; }
    qint64 samplesTrimmed() const { return mSamplesTrimmed; }
    // The sound the player means to keep in hand now.
    int targetDelayMs() const { return mDelay.targetMs(); }
    bool PlayWave(quint64 hWnd, int index) override;
    void RemoveStreamFromQueue(int index) override;

    // Records the microphone until Recording is set false; returns at once.
    // False when nothing could start.
    bool RecordWave(quint64 hWnd, const ChunkWriter &writer);

    bool Recording() const override { return mRecording; }
    void setRecording(bool on);
    bool Playing() const override { return mPlaying; }
    void setPlaying(bool on) override { mPlaying = on; }
    bool HasMicrophone() const override;
    bool RecDeviceFree() const override;
    bool PlayDeviceFree() const override;

private:
    struct Queued
    {
        int index;
        QList<qint16> samples;
    };

    bool openSink();
    void feedSink();
    void readMicrophone();
    void sendSamples(bool padLast);
    void stopSource();
    void checkRoom();
    // Sound waiting ahead of the queue's oldest chunk: in the output and
    // handed over to it, plus the queued chunks after the oldest.
    int bufferedMs() const;
    // All the sound received and not yet played.
    int inHandMs() const;
    // Sound in the output and handed over to it, plus the queued chunks from
    // the given position on.
    int soundMs(size_t fromQueued) const;

    WaveStreamCodec mCodec;
    QAudioFormat mFormat;
    QHash<int, QByteArray> mSaved;
    std::deque<Queued> mQueue;
    QAudioSink *mSink = nullptr;
    QIODevice *mSinkIo = nullptr;
    // Sound handed over that the output has had no room for yet.
    QByteArray mOutput;
    QAudioSource *mSource = nullptr;
    QIODevice *mSourceIo = nullptr;
    QByteArray mRecorded;
    ChunkWriter mWriter;
    QTimer mRoomWatch;
    qint64 mChunksPlayed = 0;
    qint64 mSamplesTrimmed = 0;
    PlayoutDelay mDelay{200};
    QElapsedTimer mClock;
    bool mRecording = false;
    bool mPlaying = false;
};
