#pragma once

#include "core/NoticeLimiter.h"

#include <QString>

class Clock;

// Greeting pop-ups are processes of their own, each on screen for a few
// seconds, and each costs a program's start. Peers decide how many are asked
// for: when a whole office logs in within a minute, every copy would start one
// per colleague, all at the same moments. So one is on screen at a time, and
// a new one starts at most once in ten seconds (and once per name and notice
// in that time); the notices in between are not shown, as the user list
// already tells who came and went.
class GreetingBound
{
public:
    static constexpr int kMaxAlive = 1;
    static constexpr NoticeLimiter::Limits kRate{1, 1};

    explicit GreetingBound(const Clock &clock);

    // True when a pop-up telling kind about name may start now (and counts it).
    bool mayStart(const QString &name, const QString &kind);
    // True, and counted as refused, while the pop-ups on screen leave no room:
    // the cheap first look, before a pop-up is made ready.
    bool refusedForRoom();
    void started() { ++mAlive; }
    void ended();

    int alive() const { return mAlive; }
    int refusedCount() const { return mRefusedAlive + mRate.refusedCount(); }

private:
    NoticeLimiter mRate;
    int mAlive = 0;
    int mRefusedAlive = 0;
};
