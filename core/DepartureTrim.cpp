#include "core/DepartureTrim.h"

#include "platform/HeapTuning.h"

DepartureTrim::DepartureTrim(std::function<void()> shrink, int quietMilliseconds)
{
    alsoShrink(std::move(shrink));
    mQuiet.setSingleShot(true);
    mQuiet.setInterval(quietMilliseconds);
    QObject::connect(&mQuiet, &QTimer::timeout, [this] { trim(); });
}

void DepartureTrim::left()
{
    ++mLeft;
    // Once the crowd is large enough, every further log-out puts the trim off:
    // it runs once, after the last of them.
    if (mLeft >= kCrowd)
        mQuiet.start();
}

void DepartureTrim::alsoShrink(std::function<void()> shrink)
{
    if (shrink)
        mShrink.push_back(std::move(shrink));
}

void DepartureTrim::trim()
{
    mLeft = 0;
    ++mTrims;
    for (const auto &shrink : mShrink)
        shrink();
    HeapTuning::GiveBackFreeMemory();
}
