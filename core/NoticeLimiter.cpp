#include "core/NoticeLimiter.h"

#include "platform/Clock.h"

namespace {

// A held-back sender leaves the summary once he has been quiet this long.
constexpr int kHeldWindows = 6;

} // namespace

NoticeLimiter::NoticeLimiter(const Clock &clock, int windowSeconds, Limits limits)
    : mClock(clock)
    , mWindowSeconds(windowSeconds)
    , mLimits(limits)
{}

bool NoticeLimiter::withinWindow(const QDateTime &then, const QDateTime &now) const
{
    const qint64 age = then.secsTo(now);
    return age >= 0 && age < mWindowSeconds;
}

bool NoticeLimiter::allow(const QString &sender, const QString &kind)
{
    const QDateTime now = mClock.now();
    mHeldGrew = false;
    const auto recent = [&](const QDateTime &t) {
        return !withinWindow(t, now);
    };
    mRecent.removeIf(recent);
    QList<QDateTime> &own = mBySender[sender];
    own.removeIf(recent);
    const QString key = sender + QLatin1Char('\n') + kind;
    const auto it = mLast.constFind(key);
    const bool repeated = it != mLast.constEnd() && withinWindow(*it, now);
    if (repeated || mRecent.size() >= mLimits.total || own.size() >= mLimits.perSender) {
        if (own.isEmpty())
            mBySender.remove(sender);
        ++mRefused;
        // The same notice again within the window is no news; more than the
        // share is, and the summary tells it.
        if (!repeated)
            hold(sender, now);
        return false;
    }
    mRecent.append(now);
    own.append(now);
    mLast.insert(key, now);
    // Only allowed notices are remembered, so the tables stay small; forget
    // the old ones now and then.
    if (mLast.size() > 4 * mLimits.total || mBySender.size() > 4 * mLimits.total)
        forgetOld(now);
    return true;
}

void NoticeLimiter::forgetOld(const QDateTime &now)
{
    for (auto i = mLast.begin(); i != mLast.end();)
        i = withinWindow(*i, now) ? std::next(i) : mLast.erase(i);
    for (auto i = mBySender.begin(); i != mBySender.end();) {
        i->removeIf([&](const QDateTime &t) { return !withinWindow(t, now); });
        i = i->isEmpty() ? mBySender.erase(i) : std::next(i);
    }
}

void NoticeLimiter::hold(const QString &sender, const QDateTime &now)
{
    const qint64 keep = qint64(kHeldWindows) * mWindowSeconds;
    mHeld.removeIf([&](const Held &h) { return h.last.secsTo(now) >= keep; });
    for (Held &h : mHeld) {
        if (h.sender == sender) {
            ++h.count;
            h.last = now;
            return;
        }
    }
    // Past the senders remembered, the rest share the last line.
    if (mHeld.size() >= kMaxHeldSenders) {
        Held &others = mHeld.last();
        others.sender.clear();
        ++others.count;
        others.last = now;
        return;
    }
    mHeld.append(Held{sender, 1, now});
    mHeldGrew = true;
}

QList<NoticeLimiter::Held> NoticeLimiter::heldBack() const
{
    return mHeld;
}
