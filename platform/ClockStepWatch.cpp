#include "platform/ClockStepWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

ClockStepWatch::TimerCalls ClockStepWatch::systemCalls()
{
    return {
        [](int clockId, int flags) { return ::timerfd_create(clockId, flags); },
        [](int fd, int flags, const itimerspec &value) {
            return ::timerfd_settime(fd, flags, &value, nullptr);
        },
        [](int fd, void *buffer, unsigned long size) { return long(::read(fd, buffer, size)); },
    };
}

ClockStepWatch::ClockStepWatch(QObject *parent)
    : ClockStepWatch(systemCalls(), parent)
{}

ClockStepWatch::ClockStepWatch(TimerCalls calls, QObject *parent)
    : QObject(parent)
    , mCalls(std::move(calls))
{
    mFd = mCalls.create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (mFd < 0)
        return;
    mNotifier = new QSocketNotifier(mFd, QSocketNotifier::Read, this);
    connect(mNotifier, &QSocketNotifier::activated, this, &ClockStepWatch::readable);
    arm();
}

ClockStepWatch::~ClockStepWatch()
{
    delete mNotifier;
    if (mFd >= 0)
        ::close(mFd);
}

void ClockStepWatch::arm()
{
    // Far beyond any real date: it never runs out, it is only ever cancelled.
    itimerspec far{};
    far.it_value.tv_sec = time_t(7258118400); // the year 2200
    mCalls.settime(mFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, far);
}

void ClockStepWatch::readable()
{
    std::uint64_t expirations = 0;
    const long n = mCalls.read(mFd, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN)
        return;
    // ECANCELED: the clock was set. The timer must be armed again to hear of
    // the next time.
    arm();
    emit stepped();
}
