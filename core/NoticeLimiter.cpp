#include "core/NoticeLimiter.h"

#include "platform/Clock.h"

NoticeLimiter::NoticeLimiter(const Clock &clock, int windowSeconds)
    : mClock(clock)
    , mWindowSeconds(windowSeconds)
{}

bool NoticeLimiter::withinWindow(const QDateTime &then, const QDateTime &now) const
{
    const qint64 age = then.secsTo(now);
    return age >= 0 && age < mWindowSeconds;
}

bool NoticeLimiter::allow(const QString &sender, const QString &kind)
{
    const QDateTime now = mClock.now();
    mRecent.removeIf([&](const QDateTime &t) { return !withinWindow(t, now); });
    const QString key = sender + QLatin1Char('\n') + kind;
    const auto it = mLast.constFind(key);
    if (mRecent.size() >= kMaxPerWindow || (it != mLast.constEnd() && withinWindow(*it, now))) {
        ++mRefused;
        return false;
    }
    mRecent.append(now);
    mLast.insert(key, now);
    // Only allowed notices are remembered, so the table stays small; forget
    // the old ones now and then.
    if (mLast.size() > 4 * kMaxPerWindow) {
        for (auto i = mLast.begin(); i != mLast.end();)
            i = withinWindow(*i, now) ? std::next(i) : mLast.erase(i);
    }
    return true;
}
