#include "core/NoticeLimiter.h"

#include "platform/Clock.h"

NoticeLimiter::NoticeLimiter(const Clock &clock, int windowSeconds)
    : mClock(clock)
    , mWindowSeconds(windowSeconds)
{}

bool NoticeLimiter::allow(const QString &sender, const QString &kind)
{
    const QDateTime now = mClock.now();
    const QString key = sender + QLatin1Char('\n') + kind;
    const auto it = mLast.constFind(key);
    if (it != mLast.constEnd() && it->secsTo(now) < mWindowSeconds && it->secsTo(now) >= 0)
        return false;
    mLast.insert(key, now);
    // Forget old entries now and then so the table stays small.
    if (mLast.size() > 4096) {
        for (auto i = mLast.begin(); i != mLast.end();)
            i = i->secsTo(now) >= mWindowSeconds ? mLast.erase(i) : std::next(i);
    }
    return true;
}
