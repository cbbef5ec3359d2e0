#include "platform/ClockStepWatch.h"

#include <QSocketNotifier>

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

ClockStepWatch::ClockStepWatch(QObject *parent)
    : QObject(parent)
{
    mFd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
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
    ::timerfd_settime(mFd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr);
}

void ClockStepWatch::readable()
{
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(mFd, &expirations, sizeof expirations);
    if (n < 0 && errno == EAGAIN)
        return;
    // ECANCELED: the clock was set. The timer must be armed again to hear of
    // the next time.
    arm();
    emit stepped();
}
