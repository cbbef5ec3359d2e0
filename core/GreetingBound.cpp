#include "core/GreetingBound.h"

GreetingBound::GreetingBound(const Clock &clock)
    : mRate(clock, 10, kRate)
{}

bool GreetingBound::mayStart(const QString &name, const QString &kind)
{
    // A pop-up refused for the ones on screen does not use up the rate.
    return !refusedForRoom() && mRate.allow(name, kind);
}

bool GreetingBound::refusedForRoom()
{
    if (mAlive < kMaxAlive)
        return false;
    ++mRefusedAlive;
    return true;
}

void GreetingBound::ended()
{
    if (mAlive > 0)
        --mAlive;
}
