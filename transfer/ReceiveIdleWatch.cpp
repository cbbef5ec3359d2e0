#include "transfer/ReceiveIdleWatch.h"

ReceiveIdleWatch::ReceiveIdleWatch(QObject *parent, std::function<void()> idle)
    : QObject(parent)
    , mIdle(std::move(idle))
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(kIdleMilliseconds);
    connect(&mTimer, &QTimer::timeout, this, &ReceiveIdleWatch::elapsed);
}

void ReceiveIdleWatch::arm()
{
    mBytes = 0;
    mTimer.start();
}

void ReceiveIdleWatch::pause()
{
    mTimer.stop();
}

void ReceiveIdleWatch::elapsed()
{
    if (mBytes >= kMinProgress) {
        // He is getting on: the next stretch is counted afresh.
        mBytes = 0;
        mTimer.start();
        return;
    }
    mIdle();
}
