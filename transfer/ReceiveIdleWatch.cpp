#include "transfer/ReceiveIdleWatch.h"

ReceiveIdleWatch::ReceiveIdleWatch(QObject *parent, std::function<void()> idle)
    : QObject(parent)
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(kIdleMilliseconds);
    connect(&mTimer, &QTimer::timeout, this, std::move(idle));
}

void ReceiveIdleWatch::arm()
{
    mTimer.start();
}

void ReceiveIdleWatch::pause()
{
    mTimer.stop();
}
