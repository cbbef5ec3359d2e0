/*
 * Converts 8 kHz sound to GSM 6.10 chunks and back through libgsm in WAV49 mode, keeping one
 * encoder and one decoder state across chunks, so chunks must pass through each in stream order.
 * InitACMCodec must succeed first: the block count it sets fixes the chunk sizes that encode and
 * decode demand.
 */
#include "platform/WaveStreamCodec.h"

#include <gsm.h>

#include <cmath>

namespace {

constexpr int kFrameSamples = 160;
// The first frame of a block fills 32 bytes and half of the 33rd, which the
// second frame completes.
constexpr int kFirstFrameBytes = 32;
constexpr int kMaxBlocks = 50;

} // namespace

void WaveStreamCodec::Release::operator()(gsm_state *g) const
{
    gsm_destroy(g);
}

WaveStreamCodec::WaveStreamCodec() = default;
WaveStreamCodec::~WaveStreamCodec() = default;

bool WaveStreamCodec::InitACMCodec(int formatTag, double seconds)
{
    // Cleared first, so any failure below leaves ready() false.
    mBlocks = 0;
    mEncoder.reset();
    mDecoder.reset();
    if (formatTag != kFormatGsm610 || !std::isfinite(seconds))
        return false;
    // For example 0.2 s gives 0.2 × 8000 / 320 = 5 blocks, while 0.25 s gives 6.25 and is refused.
    const double blocks = seconds * kSampleRate / kBlockSamples;
    const long whole = std::lround(blocks);
    if (whole < 1 || whole > kMaxBlocks || std::abs(blocks - double(whole)) > 1e-6)
        return false;
    Gsm encoder(gsm_create());
    Gsm decoder(gsm_create());
    // Both states use the WAV49 packing, which fits two frames into one 65-byte block.
    int wav49 = 1;
    if (!encoder || !decoder || gsm_option(encoder.get(), GSM_OPT_WAV49, &wav49) < 0 ||
        gsm_option(decoder.get(), GSM_OPT_WAV49, &wav49) < 0)
        return false;
    mEncoder = std::move(encoder);
    mDecoder = std::move(decoder);
    mBlocks = int(whole);
    return true;
}

QByteArray WaveStreamCodec::encode(const QList<qint16> &samples)
{
    if (!ready() || samples.size() != chunkSamples())
        return {};
    QByteArray out(chunkBytes(), '\0');
    auto *bytes = reinterpret_cast<gsm_byte *>(out.data());
    // libgsm takes its input as writable; it does not change it.
    QList<qint16> frame(kFrameSamples);
    for (int b = 0; b < mBlocks; ++b) {
        gsm_byte *block = bytes + b * kBlockBytes;
        for (int half = 0; half < 2; ++half) {
            const qint16 *from = samples.constData() + b * kBlockSamples + half * kFrameSamples;
            std::copy(from, from + kFrameSamples, frame.begin());
            gsm_encode(mEncoder.get(), frame.data(), block + half * kFirstFrameBytes);
        }
    }
    return out;
}

QList<qint16> WaveStreamCodec::decode(const QByteArray &chunk)
{
    if (!ready() || chunk.size() != chunkBytes())
        return {};
    // A copy is made because gsm_decode takes its input through a writable pointer.
    QByteArray in = chunk;
    auto *bytes = reinterpret_cast<gsm_byte *>(in.data());
    QList<qint16> samples(chunkSamples());
    for (int b = 0; b < mBlocks; ++b) {
        gsm_byte *block = bytes + b * kBlockBytes;
        qint16 *to = samples.data() + b * kBlockSamples;
        // When reading, the second frame begins at byte 33, one past the offset encode writes it
        // at.
        if (gsm_decode(mDecoder.get(), block, to) < 0 ||
            gsm_decode(mDecoder.get(), block + kFirstFrameBytes + 1, to + kFrameSamples) < 0)
            return {};
    }
    return samples;
}
