#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;
struct itimerspec;

// Tells when the computer's clock is set (by hand, by time synchronisation)
// or jumps on waking from sleep. Timers count time that passes, not the time
// of day, so a timer armed for the next whole minute is late by as much as
// the clock was set forward; whoever keeps to the time of day arms anew here.
//
// Linux tells through a timer of the time of day armed far ahead, whose wait
// is cut short ("cancelled") when the clock is set. Elsewhere it stays silent.
class ClockStepWatch : public QObject
{
    Q_OBJECT
public:
    // The calls the watch makes on that timer: the system's own
    // (timerfd_create, timerfd_settime, read), or a stand-in whose clock a
    // test sets, since setting the computer's clock is no test's business.
    // create hands over a descriptor the watch closes.
    struct TimerCalls
    {
        std::function<int(int clockId, int flags)> create;
        std::function<int(int fd, int flags, const itimerspec &value)> settime;
        std::function<long(int fd, void *buffer, unsigned long size)> read;
    };
    static TimerCalls systemCalls();

    explicit ClockStepWatch(QObject *parent = nullptr);
    explicit ClockStepWatch(TimerCalls calls, QObject *parent = nullptr);
    ~ClockStepWatch() override;

signals:
    void stepped();

private:
    void arm();
    void readable();

    TimerCalls mCalls;
    int mFd = -1;
    QSocketNotifier *mNotifier = nullptr;
};
