#pragma once

#include <QByteArray>
#include <QList>

#include <memory>

struct gsm_state;

// GSM 6.10 in its WAV49 framing: every 40 ms of 8 kHz mono sound (two
// frames of 160 samples) packs into one block of 65 bytes. A chunk is a whole
// number of blocks; 0.2 s is five blocks, 325 bytes.
class WaveStreamCodec
{
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kFormatGsm610 = 49;
    static constexpr int kBlockBytes = 65;
    static constexpr int kBlockSamples = 320;

    WaveStreamCodec();
    ~WaveStreamCodec();
    WaveStreamCodec(const WaveStreamCodec &) = delete;
    WaveStreamCodec &operator=(const WaveStreamCodec &) = delete;

    // Prepares the codec for chunks of the given length in seconds. Only GSM
    // 6.10 (tag 49) is known, and the length must be whole 40 ms blocks (up to
    // two seconds); anything else fails and leaves the codec unprepared.
    bool InitACMCodec(int formatTag, double seconds);
    bool ready() const { return mBlocks > 0; }

    int chunkBytes() const { return mBlocks * kBlockBytes; }
    int chunkSamples() const { return mBlocks * kBlockSamples; }

    // One chunk of exactly chunkSamples() samples in, chunkBytes() bytes out.
    QByteArray encode(const QList<qint16> &samples);
    // One chunk of exactly chunkBytes() bytes in, its samples out; anything
    // that is not one whole chunk gives nothing.
    QList<qint16> decode(const QByteArray &chunk);

private:
    struct Release
    {
        void operator()(gsm_state *g) const;
    };
    using Gsm = std::unique_ptr<gsm_state, Release>;

    int mBlocks = 0;
    Gsm mEncoder;
    Gsm mDecoder;
};
