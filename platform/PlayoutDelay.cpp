#include "platform/PlayoutDelay.h"

#include <algorithm>
#include <cmath>

namespace {
// Chunks remembered to find the earliest arrival (10 s of 0.2 s chunks).
constexpr size_t kWindow = 50;
// After a silence this long the talk starts a new schedule.
constexpr qint64 kNewTalkMs = 2000;
// Chunks over which sound in hand must have stayed spare (3 s).
constexpr size_t kSpareWindow = 15;
} // namespace

PlayoutDelay::PlayoutDelay(int chunkMs)
    : mChunkMs(chunkMs)
{}

void PlayoutDelay::arrived(qint64 nowMs, int inHandMs)
{
    if (mLast < 0 || nowMs - mLast > kNewTalkMs) {
        mStart = nowMs;
        mChunks = 0;
        mLateness.clear();
        mInHand.clear();
    }
    mInHand.push_back(inHandMs);
    if (mInHand.size() > kSpareWindow)
        mInHand.pop_front();
    mLast = nowMs;
    const double late = double(nowMs - mStart) - double(mChunks++) * mChunkMs;
    mLateness.push_back(late);
    if (mLateness.size() > kWindow)
        mLateness.pop_front();
    const double earliest = *std::min_element(mLateness.begin(), mLateness.end());
    // A need fades to half in about kWindow chunks.
    mPeak = std::max(late - earliest, mPeak * std::pow(0.5, 1.0 / kWindow));
}

int PlayoutDelay::targetMs() const
{
    // The latest chunk seen must find a chunk's worth still playing.
    const int need = int(std::lround(mPeak)) + mChunkMs;
    return std::clamp(need, kFloorMs, kCeilingMs);
}

int PlayoutDelay::trimMs(int bufferedMs)
{
    const bool spare = mInHand.size() == kSpareWindow &&
                       *std::min_element(mInHand.begin(), mInHand.end()) > kKeepMs + kTrimMs;
    if (bufferedMs <= targetMs() + kSlackMs && !spare)
        return 0;
    // What is left out now is not in hand when the next chunks come.
    for (int &ms : mInHand)
        ms -= kTrimMs;
    return kTrimMs;
}
