#include "core/IdleDetector.h"

#include "core/AppContext.h"
#include "core/StatusMenu.h"
#include "platform/InputActivityProbe.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {
constexpr int kOnlineEntry = 1;
constexpr int kIdleEntry = 3;
} // namespace

IdleDetector::IdleDetector(AppContext &ctx)
    : mCtx(ctx)
    , mTimer(new QTimer(this))
{
    mTimer->setSingleShot(true);
    // A long wait ends on time: the switch to "Idle" is due within two polls
    // of the threshold.
    mTimer->setTimerType(Qt::PreciseTimer);
    connect(mTimer, &QTimer::timeout, this, &IdleDetector::pollAndWait);
}

// The probe goes before the detector (it is one of the context's services);
// its call-back checks that the detector is still there.
IdleDetector::~IdleDetector() = default;

void IdleDetector::setEnabled(bool on)
{
    if (mEnabled)
        mCtx.inputProbe().cancelCallOnInput();
    mEnabled = on;
    if (on)
        mTimer->start(kIntervalMs);
    else
        mTimer->stop();
}

bool IdleDetector::isEnabled() const
{
    return mEnabled;
}

void IdleDetector::statusChanged()
{
    if (!mEnabled || (mTimer->isActive() && mTimer->remainingTime() <= kIntervalMs))
        return;
    mCtx.inputProbe().cancelCallOnInput();
    mTimer->start(kIntervalMs);
}

bool IdleDetector::statusIsIdle() const
{
    return mCtx.CurrentUser &&
           mCtx.CurrentUser->UserStatus.compare(QLatin1String("Idle"), Qt::CaseInsensitive) == 0;
}

void IdleDetector::pollAndWait()
{
    tmrIdle_Timer();
    waitForNextPoll();
}

void IdleDetector::tmrIdle_Timer()
{
    const QDateTime now = mCtx.clock().now();
    if (!mbolIdleInit) {
        mIdleStart = now;
        mbolIdleInit = true;
    }
    InputActivityProbe &probe = mCtx.inputProbe();
    bool noInput = !probe.inputSinceLastCall();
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
        // Where the desktop knows when the input came, the idle time runs
        // from then, not from this poll, which may come long after it.
        const qint64 quiet = std::max<qint64>(0, probe.quietMilliseconds().value_or(0));
        mIdleStart = now.addMSecs(-quiet);
        mIdleTime = double(quiet) / 1000.0;
    }
}

int IdleDetector::msecsToNextPoll() const
{
    const InputActivityProbe &probe = mCtx.inputProbe();
    // Without the time of the last input, only frequent polls see input.
    if (!probe.quietMilliseconds())
        return kIntervalMs;
    // Away, or "Idle" chosen: only input changes anything now.
    if (mbolIdleSet || statusIsIdle())
        return kUntilInput;
    // The next poll measures the threshold reached, the one after switches.
    const double left = double(mCtx.IdleSeconds) - mIdleTime;
    if (left <= 0)
        return kIntervalMs;
    return int(std::clamp<double>(std::ceil(left * 1000.0), kIntervalMs, 24.0 * 3600 * 1000));
}

void IdleDetector::waitForNextPoll()
{
    if (!mEnabled)
        return;
    const int wait = msecsToNextPoll();
    if (wait != kUntilInput) {
        mTimer->start(wait);
        return;
    }
    // The call-back may come inside callOnNextInput() or after this detector
    // is gone; the poll always runs from the event loop.
    const QPointer<IdleDetector> self(this);
    const bool reported = mCtx.inputProbe().callOnNextInput([self] {
        if (self && self->mEnabled)
            self->mTimer->start(0);
    });
    if (!reported)
        mTimer->start(kIntervalMs);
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
