#include "core/NoticeLimiter.h"

#include "core/CoreLog.h"
#include "core/RepeatedWarnings.h"
#include "platform/Clock.h"

namespace {

// A held-back sender leaves the summary once he has been quiet this long.
constexpr int kHeldWindows = 6;
// Quiet senders are looked for at most this often, not at every refusal.
constexpr qint64 kHeldSweepMs = 1000;

} // namespace

NoticeLimiter::NoticeLimiter(const Clock &clock, RepeatedWarnings &warnings, int windowSeconds,
                             Limits limits)
    : mClock(clock)
    , mWarnings(warnings)
    , mWindowMs(qint64(windowSeconds) * 1000)
    , mLimits(limits)
{}

bool NoticeLimiter::withinWindow(qint64 thenMs, qint64 nowMs) const
{
    const qint64 age = nowMs - thenMs;
    return age >= 0 && age < mWindowMs;
}

bool NoticeLimiter::allow(const QString &sender, const QString &kind)
{
    const qint64 now = mClock.steadyMs();
    mHeldGrew = false;
    const auto old = [&](qint64 t) {
        return !withinWindow(t, now);
    };
    mRecent.removeIf(old);
    QList<qint64> &own = mBySender[sender];
    own.removeIf(old);
    const QString key = sender + QLatin1Char('\n') + kind;
    const auto it = mLast.constFind(key);
    const bool repeated = it != mLast.constEnd() && withinWindow(*it, now);
    if (repeated || mRecent.size() >= mLimits.total || own.size() >= mLimits.perSender) {
        if (own.isEmpty())
            mBySender.remove(sender);
        refuse(sender, now, repeated);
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

bool NoticeLimiter::allowWindow(const QString &sender, const QString &kind)
{
    // A notice refused for the boxes on screen does not use up the rate.
    if (mLimits.open > 0 && *mOpen >= mLimits.open) {
        mHeldGrew = false;
        refuse(sender, mClock.steadyMs(), false);
        return false;
    }
    return allow(sender, kind);
}

std::function<void()> NoticeLimiter::closer() const
{
    const std::weak_ptr<int> open = mOpen;
    return [open] {
        if (const auto count = open.lock(); count && *count > 0)
            --*count;
    };
}

bool NoticeLimiter::show(PromptService &prompt, const QString &sender, const QString &kind,
                         const QString &text, const QString &title, PromptService::Icon icon)
{
    if (!allowWindow(sender, kind))
        return false;
    ++*mOpen;
    prompt.askLater(text, title, PromptService::Buttons::Ok, icon,
                    [closed = closer()](PromptService::Answer) { closed(); });
    return true;
}

void NoticeLimiter::opened(QObject &window)
{
    ++*mOpen;
    QObject::connect(&window, &QObject::destroyed, [closed = closer()] { closed(); });
}

void NoticeLimiter::refuse(const QString &sender, qint64 nowMs, bool repeated)
{
    ++mRefused;
    // The same notice again within the window is no news; more than the
    // share is, and the summary tells it.
    if (!repeated)
        hold(sender, nowMs);
}

void NoticeLimiter::forgetOld(qint64 nowMs)
{
    for (auto i = mLast.begin(); i != mLast.end();)
        i = withinWindow(*i, nowMs) ? std::next(i) : mLast.erase(i);
    for (auto i = mBySender.begin(); i != mBySender.end();) {
        i->removeIf([&](qint64 t) { return !withinWindow(t, nowMs); });
        i = i->isEmpty() ? mBySender.erase(i) : std::next(i);
    }
}

void NoticeLimiter::forgetQuietHeld(qint64 nowMs)
{
    if (nowMs - mHeldSweptMs < kHeldSweepMs && nowMs >= mHeldSweptMs)
        return;
    mHeldSweptMs = nowMs;
    const qint64 keep = kHeldWindows * mWindowMs;
    if (mHeld.removeIf([&](const Held &h) { return nowMs - h.lastMs >= keep; }) == 0)
        return;
    mHeldAt.clear();
    for (qsizetype i = 0; i < mHeld.size(); ++i) {
        if (!mHeld.at(i).sender.isEmpty())
            mHeldAt.insert(mHeld.at(i).sender, i);
    }
}

void NoticeLimiter::hold(const QString &sender, qint64 nowMs)
{
    forgetQuietHeld(nowMs);
    if (const auto at = mHeldAt.constFind(sender); at != mHeldAt.constEnd()) {
        Held &h = mHeld[*at];
        ++h.count;
        h.lastMs = nowMs;
        return;
    }
    // Past the senders remembered, the rest share the last line.
    if (mHeld.size() >= kMaxHeldSenders) {
        Held &others = mHeld.last();
        if (!others.sender.isEmpty())
            mHeldAt.remove(std::exchange(others.sender, QString()));
        ++others.count;
        others.lastMs = nowMs;
        return;
    }
    // Counted with every other sender held back: a flood from however many
    // addresses is a line a minute.
    mWarnings.warn(lcCore, "notices held back: more than their share came at once",
                   QStringLiteral("from ") + sender);
    mHeldAt.insert(sender, mHeld.size());
    mHeld.append(Held{sender, 1, nowMs});
    mHeldGrew = true;
}
