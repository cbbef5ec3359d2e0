#include "core/GreetingBound.h"

GreetingBound::GreetingBound(const Clock &clock)
    : mRate(clock, 10, kRate)
{}

bool GreetingBound::mayStart(const QString &name, const QString &kind)
{
    // A pop-up refused for the ones on screen does not use up the rate.
    if (mAlive >= kMaxAlive) {
        ++mRefusedAlive;
        return false;
    }
    return mRate.allow(name, kind);
}

void GreetingBound::ended()
{
    if (mAlive > 0)
        --mAlive;
}
