#include "platform/ClockStepWatch.h"

#include "support/TestRegistry.h"

#include <QSignalSpy>
#include <QtTest>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

// The watch itself on a clock the test sets: whether it hears each set.
class tst_ClockStepWatch : public QObject
{
    Q_OBJECT
private slots:
    void everySetOfTheClockIsHeard();
};

namespace {

// A clock the test may set, under the rule of a timer of the time of day: a
// set cuts short only a timer of CLOCK_REALTIME armed to a time of day
// (TFD_TIMER_ABSTIME) to be cancelled on a set (TFD_TIMER_CANCEL_ON_SET),
// whose next read then fails with ECANCELED; once cancelled it is spent and
// hears of no further set until it is armed again.
class SettableClock
{
public:
    ClockStepWatch::TimerCalls calls()
    {
        return {
            [this](int clockId, int) {
                mClockId = clockId;
                mFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
                return mFd;
            },
            [this](int fd, int flags, const itimerspec &) {
                constexpr int kCancelled = TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET;
                mArmed =
                    fd == mFd && mClockId == CLOCK_REALTIME && (flags & kCancelled) == kCancelled;
                return 0;
            },
            [](int fd, void *, unsigned long) {
                std::uint64_t sets = 0;
                // Nothing waiting: EAGAIN, as the timer's own read gives.
                if (::read(fd, &sets, sizeof sets) < 0)
                    return -1L;
                errno = ECANCELED;
                return -1L;
            },
        };
    }
    void set()
    {
        if (!mArmed)
            return;
        mArmed = false;
        const std::uint64_t one = 1;
        QCOMPARE(::write(mFd, &one, sizeof one), ssize_t(sizeof one));
    }

private:
    int mFd = -1;
    int mClockId = -1;
    bool mArmed = false;
};

} // namespace

void tst_ClockStepWatch::everySetOfTheClockIsHeard()
{
    SettableClock clock;
    ClockStepWatch watch(clock.calls());
    QSignalSpy stepped(&watch, &ClockStepWatch::stepped);
    // Once for every set, the second and third too.
    for (int sets = 1; sets <= 3; ++sets) {
        clock.set();
        QTRY_COMPARE_WITH_TIMEOUT(stepped.count(), sets, 2000);
    }
}

VELMORA_TEST(tst_ClockStepWatch)
#include "tst_ClockStepWatch.moc"
