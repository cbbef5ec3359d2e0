#include "platform/WaveStream.h"

#include "platform/SoundServerInput.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QAudioSource>
#include <QMediaDevices>

#include <cstring>

namespace {

constexpr int kBytesPerSample = 2;
// The output holds two chunks: enough to ride out the jitter of one late
// chunk, short enough that speech is not held back.
constexpr int kSinkChunks = 2;
// How often a waiting queue looks for room in the output.
constexpr int kRoomPollMs = 10;

bool deviceWorks(QAudio::Error error)
{
    // Running dry or over is the normal edge of streaming, not a fault.
    return error == QAudio::NoError || error == QAudio::UnderrunError;
}

} // namespace

WaveStream::WaveStream(QObject *parent)
    : VoiceStream(parent)
{
    mFormat.setSampleRate(WaveStreamCodec::kSampleRate);
    mFormat.setChannelCount(1);
    mFormat.setSampleFormat(QAudioFormat::Int16);
    mRoomWatch.setInterval(kRoomPollMs);
    mClock.start();
    connect(&mRoomWatch, &QTimer::timeout, this, &WaveStream::checkRoom);
}

WaveStream::~WaveStream()
{
    stopSource();
    if (mSink)
        mSink->stop();
}

bool WaveStream::InitACMCodec(int formatTag, double seconds)
{
    return mCodec.InitACMCodec(formatTag, seconds);
}

void WaveStream::SaveStreamBuffer(int index, const QByteArray &chunk)
{
    if (index < 0 || index > kMaxIndex || chunk.size() != waveChunkSize() || !mCodec.ready())
        return;
    mSaved.insert(index, chunk);
}

void WaveStream::AddStreamToQueue(int index)
{
    const QByteArray chunk = mSaved.take(index);
    if (chunk.isEmpty())
        return;
    // Decoded on arrival: the decoder follows the stream in the order sent.
    QList<qint16> samples = mCodec.decode(chunk);
    if (samples.isEmpty())
        return;
    mDelay.arrived(mClock.elapsed(), inHandMs());
    if (int(mQueue.size()) >= kQueueLimit) {
        // Far behind any delay worth riding out: the oldest waiting sound
        // goes at once, the rest of a chunk still waiting for the output included.
        mQueue.pop_front();
        mOutput.clear();
    }
    mQueue.push_back({index, std::move(samples)});
}

int WaveStream::StreamInQueue() const
{
    return mQueue.empty() ? 0 : mQueue.front().index;
}

bool WaveStream::PlayWave(quint64 hWnd, int index)
{
    (void)hWnd;
    if (mQueue.empty() || mQueue.front().index != index || !openSink())
        return false;
    const QList<qint16> &samples = mQueue.front().samples;
    feedSink();
    // One chunk may wait beside the output's own buffer, no more.
    if (!mOutput.isEmpty()) {
        mRoomWatch.start();
        return false;
    }
    // Ahead of the target by more than the slack: a few milliseconds of this
    // chunk's end are left out, so the delay shrinks without a gap one hears.
    const qsizetype trim = qMin<qsizetype>(samples.size(), qsizetype(mDelay.trimMs(bufferedMs())) *
                                                               WaveStreamCodec::kSampleRate / 1000);
    mSamplesTrimmed += trim;
    mOutput.append(reinterpret_cast<const char *>(samples.constData()),
                   (samples.size() - trim) * kBytesPerSample);
    ++mChunksPlayed;
    feedSink();
    if (!mOutput.isEmpty())
        mRoomWatch.start();
    return true;
}

int WaveStream::bufferedMs() const
{
    return soundMs(1);
}

int WaveStream::inHandMs() const
{
    return soundMs(0);
}

int WaveStream::soundMs(size_t fromQueued) const
{
    qint64 bytes = mOutput.size();
    if (mSink)
        bytes += qMax<qint64>(0, mSink->bufferSize() - mSink->bytesFree());
    for (size_t i = fromQueued; i < mQueue.size(); ++i)
        bytes += mQueue[i].samples.size() * kBytesPerSample;
    return int(bytes * 1000 / (kBytesPerSample * WaveStreamCodec::kSampleRate));
}

void WaveStream::feedSink()
{
    if (!mSink || !mSinkIo || mOutput.isEmpty())
        return;
    // The output starts only once its buffer is full, so it is topped up with
    // whatever fits rather than with whole chunks.
    const qint64 room = qMin<qint64>(mSink->bytesFree(), mOutput.size());
    const qint64 written = room > 0 ? mSinkIo->write(mOutput.constData(), room) : 0;
    if (written > 0)
        mOutput.remove(0, written);
}

void WaveStream::RemoveStreamFromQueue(int index)
{
    if (!mQueue.empty() && mQueue.front().index == index)
        mQueue.pop_front();
}

bool WaveStream::openSink()
{
    if (mSink && mSinkIo && deviceWorks(mSink->error()))
        return true;
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull() || !mCodec.ready())
        return false;
    delete mSink;
    mOutput.clear();
    mSink = new QAudioSink(device, mFormat, this);
    mSink->setBufferSize(kSinkChunks * mCodec.chunkSamples() * kBytesPerSample);
    mSinkIo = mSink->start();
    return mSinkIo && deviceWorks(mSink->error());
}

void WaveStream::checkRoom()
{
    feedSink();
    if (!mOutput.isEmpty())
        return;
    mRoomWatch.stop();
    if (!mQueue.empty())
        emit roomForMore();
}

bool WaveStream::RecordWave(quint64 hWnd, const ChunkWriter &writer)
{
    (void)hWnd;
    if (!mRecording || mSource || !mCodec.ready() || !writer)
        return false;
    const QAudioDevice device = SoundServerInput::Chosen();
    if (device.isNull())
        return false;
    mWriter = writer;
    mRecorded.clear();
    mSource = new QAudioSource(device, mFormat, this);
    // Small periods: a chunk leaves as soon as its last sample is in.
    mSource->setBufferSize(mCodec.chunkSamples() * kBytesPerSample / 4);
    mSourceIo = mSource->start();
    if (!mSourceIo || !deviceWorks(mSource->error())) {
        stopSource();
        return false;
    }
    connect(mSourceIo, &QIODevice::readyRead, this, &WaveStream::readMicrophone);
    return true;
}

void WaveStream::setRecording(bool on)
{
    if (mRecording == on)
        return;
    mRecording = on;
    if (!on && mSource) {
        readMicrophone();
        // The last words go out too, filled up with silence to a whole chunk.
        sendSamples(true);
        stopSource();
    }
}

void WaveStream::readMicrophone()
{
    if (!mSourceIo)
        return;
    mRecorded.append(mSourceIo->readAll());
    sendSamples(false);
}

void WaveStream::sendSamples(bool padLast)
{
    const int chunkBytes = mCodec.chunkSamples() * kBytesPerSample;
    if (padLast && !mRecorded.isEmpty() && mRecorded.size() % chunkBytes != 0)
        mRecorded.append(QByteArray(chunkBytes - mRecorded.size() % chunkBytes, '\0'));
    qsizetype sent = 0;
    while (mRecorded.size() - sent >= chunkBytes && mWriter) {
        QList<qint16> samples(mCodec.chunkSamples());
        std::memcpy(samples.data(), mRecorded.constData() + sent, chunkBytes);
        sent += chunkBytes;
        if (!mWriter(mCodec.encode(samples))) {
            // The peer is gone: nobody is listening any more.
            mRecorded.clear();
            mRecording = false;
            stopSource();
            return;
        }
    }
    mRecorded.remove(0, sent);
}

void WaveStream::stopSource()
{
    if (!mSource)
        return;
    mSource->stop();
    mSource->deleteLater();
    mSource = nullptr;
    mSourceIo = nullptr;
    mWriter = nullptr;
}

bool WaveStream::HasMicrophone() const
{
    return !QMediaDevices::defaultAudioInput().isNull();
}

bool WaveStream::RecDeviceFree() const
{
    return !mSource || deviceWorks(mSource->error());
}

bool WaveStream::PlayDeviceFree() const
{
    if (QMediaDevices::defaultAudioOutput().isNull())
        return false;
    return !mSink || deviceWorks(mSink->error());
}
