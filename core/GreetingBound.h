#pragma once

#include "core/NoticeLimiter.h"

#include <QString>

class Clock;

// Greeting pop-ups are processes of their own, each on screen for a few
// seconds. Peers decide how many are asked for, so they pass the same bound as
// the other notices (a few per ten seconds, one per name and notice in that
// time) and no more than a few run at once.
class GreetingBound
{
public:
    static constexpr int kMaxAlive = 5;

    explicit GreetingBound(const Clock &clock);

    // True when a pop-up telling kind about name may start now (and counts it).
    bool mayStart(const QString &name, const QString &kind);
    void started() { ++mAlive; }
    void ended();

    int alive() const { return mAlive; }
    int refusedCount() const { return mRefusedAlive + mRate.refusedCount(); }

private:
    NoticeLimiter mRate;
    int mAlive = 0;
    int mRefusedAlive = 0;
};
