/*
 * Runs three single-shot timers for one receive connection: the sender's turn, the next item's
 * header, and the user's answer. The session's calls start and stop them. When the turn runs out,
 * turnElapsed either starts a fresh stretch or calls the idle callback; the item timer calls that
 * callback directly.
 */
#include "transfer/ReceiveIdleWatch.h"

ReceiveIdleWatch::ReceiveIdleWatch(QObject *parent, const Limits &limits,
                                   std::function<void()> idle, std::function<void()> unanswered)
    : QObject(parent)
    , mIdle(std::move(idle))
    , mMinProgress(limits.minProgress)
{
    for (QTimer *timer : {&mTurn, &mItem, &mAnswer})
        timer->setSingleShot(true);
    mTurn.setInterval(limits.idleMs);
    mItem.setInterval(limits.itemMs);
    mAnswer.setInterval(limits.answerMs);
    connect(&mTurn, &QTimer::timeout, this, &ReceiveIdleWatch::turnElapsed);
    connect(&mItem, &QTimer::timeout, this, [this] { mIdle(); });
    connect(&mAnswer, &QTimer::timeout, this, std::move(unanswered));
}

void ReceiveIdleWatch::arm()
{
    mAnswer.stop();
    mBytes = 0;
    mTurn.start();
}

void ReceiveIdleWatch::pause()
{
    mTurn.stop();
    mAnswer.stop();
}

void ReceiveIdleWatch::stop()
{
    pause();
    mItem.stop();
}

void ReceiveIdleWatch::itemDue()
{
    mItem.start();
}

void ReceiveIdleWatch::offered()
{
    mTurn.stop();
    mAnswer.start();
}

void ReceiveIdleWatch::turnElapsed()
{
    // With minProgress 1024, a stretch that brought 1024 bytes starts another stretch, while one
    // that brought 1000 ends in mIdle.
    if (mBytes >= mMinProgress) {
        // He is getting on: the next stretch is counted afresh.
        mBytes = 0;
        mTurn.start();
        return;
    }
    mIdle();
}
