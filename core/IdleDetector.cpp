#include "core/IdleDetector.h"

#include "core/AppContext.h"
#include "core/StatusMenu.h"
#include "platform/InputActivityProbe.h"

#include <QTimer>

namespace {
constexpr int kOnlineEntry = 1;
constexpr int kIdleEntry = 3;
} // namespace

IdleDetector::IdleDetector(AppContext &ctx)
    : mCtx(ctx)
    , mTimer(new QTimer(this))
{
    mTimer->setInterval(kIntervalMs);
    connect(mTimer, &QTimer::timeout, this, &IdleDetector::tmrIdle_Timer);
}

void IdleDetector::setEnabled(bool on)
{
    if (on)
        mTimer->start();
    else
        mTimer->stop();
}

bool IdleDetector::isEnabled() const
{
    return mTimer->isActive();
}

bool IdleDetector::statusIsIdle() const
{
    return mCtx.CurrentUser &&
           mCtx.CurrentUser->UserStatus.compare(QLatin1String("Idle"), Qt::CaseInsensitive) == 0;
}

void IdleDetector::tmrIdle_Timer()
{
    const QDateTime now = mCtx.clock().now();
    if (!mbolIdleInit) {
        mIdleStart = now;
        mbolIdleInit = true;
    }
    bool noInput = !mCtx.inputProbe().inputSinceLastCall();
    // "Idle" chosen by hand: the click or key that chose it is the newest
    // input the poll after the choice sees, and it must not undo the choice.
    const bool idle = statusIsIdle();
    if (idle && !mSawIdle && !mbolIdleSet)
        noInput = true;
    mSawIdle = idle;
    if (!noInput && statusIsIdle())
        mCtx.mnuStatus->SelectStatusEntry(kOnlineEntry);

    if (mbolIdleSet && !noInput) {
        ClearIdleStatus();
        mbolIdleSet = false;
        mIdleTime = 0;
        mIdleStart = now;
    }
    // The threshold is judged on the previous poll's measure, so the switch
    // comes at most two polls after it was reached.
    if (mIdleTime >= double(mCtx.IdleSeconds) && !mbolIdleSet && noInput) {
        mbolIdleSet = true;
        SetIdleStatus();
    }
    if (noInput) {
        mIdleTime = double(mIdleStart.msecsTo(now)) / 1000.0;
    } else {
        mIdleStart = now;
        mIdleTime = 0;
    }
}

void IdleDetector::SetIdleStatus()
{
    // Only a user who is on line goes idle; a status of his own choice stays.
    if (mCtx.CurrentUser && mCtx.CurrentUser->UserStatus.isEmpty())
        mCtx.mnuStatus->SelectStatusEntry(kIdleEntry);
}

void IdleDetector::ClearIdleStatus()
{
    if (statusIsIdle())
        mCtx.mnuStatus->SelectStatusEntry(kOnlineEntry);
}
