#pragma once

#include <QtGlobal>

#include <deque>

// How much received sound the voice player keeps ahead of the loudspeaker.
// The delay follows the jitter the chunks actually arrive with: a chunk that
// comes late by some time asks for that much more sound in hand, so that the
// next late one finds the output still playing. The need of a late chunk
// fades over about ten seconds, so a single pause costs a while of extra
// delay, not the rest of the call. Sound beyond the target is given up
// slowly, a small part of each chunk, so that little is lost.
//
// The delay a call gathers on its way (the output waiting to fill again
// after it ran dry, a late start) is given up the same way once it is seen
// to be spare: when for some seconds every chunk came while more than a
// chunk's worth of sound was still in hand.
class PlayoutDelay
{
public:
    // The output's own buffer: sound never starts with less in hand.
    static constexpr int kFloorMs = 400;
    // Sound in hand beyond this is not a jitter worth riding out.
    static constexpr int kCeilingMs = 2000;
    // Above the target by more than this, a chunk loses kTrimMs on its way.
    static constexpr int kSlackMs = 200;
    static constexpr int kTrimMs = 10;
    // Sound in hand when a chunk comes that is never given up as spare.
    static constexpr int kKeepMs = 200;

    explicit PlayoutDelay(int chunkMs);

    // A chunk came at nowMs (a steady clock) while inHandMs of sound were
    // still to be played.
    void arrived(qint64 nowMs, int inHandMs = 0);
    // The sound to keep in hand, in milliseconds.
    int targetMs() const;
    // With bufferedMs in hand before a chunk is handed on: how much of that
    // chunk to leave out. The caller leaves it out.
    int trimMs(int bufferedMs);

private:
    int mChunkMs;
    // Arrival times against a steady schedule of one chunk per mChunkMs:
    // how late each recent chunk came, relative to the earliest of them.
    std::deque<double> mLateness;
    qint64 mStart = -1;
    qint64 mChunks = 0;
    qint64 mLast = -1;
    double mPeak = 0;
    // The sound in hand as each recent chunk came, less what was left out
    // since: its lowest is what the output never needed.
    std::deque<int> mInHand;
};
