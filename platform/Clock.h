#pragma once

#include <QDateTime>

#include <chrono>

// The time of day, and a steady count of milliseconds for measuring spans,
// both injectable so that tests can drive them.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Milliseconds from some fixed moment; never steps with the time of day
    // and costs no look at the time zone, so bounds that count notices in a
    // storm can read it for every record.
    virtual qint64 steadyMs() const
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};
