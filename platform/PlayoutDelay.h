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

    explicit PlayoutDelay(int chunkMs);

    // A chunk came at nowMs (a steady clock).
    void arrived(qint64 nowMs);
    // The sound to keep in hand, in milliseconds.
    int targetMs() const;
    // With bufferedMs in hand before a chunk is handed on: how much of that
    // chunk to leave out.
    int trimMs(int bufferedMs) const;

private:
    int mChunkMs;
    // Arrival times against a steady schedule of one chunk per mChunkMs:
    // how late each recent chunk came, relative to the earliest of them.
    std::deque<double> mLateness;
    qint64 mStart = -1;
    qint64 mChunks = 0;
    qint64 mLast = -1;
    double mPeak = 0;
};
