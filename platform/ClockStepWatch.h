#pragma once

#include <QObject>

class QSocketNotifier;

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
    explicit ClockStepWatch(QObject *parent = nullptr);
    ~ClockStepWatch() override;

signals:
    void stepped();

private:
    void arm();
    void readable();

    int mFd = -1;
    QSocketNotifier *mNotifier = nullptr;
};
