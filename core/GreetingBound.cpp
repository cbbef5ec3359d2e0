#include "core/GreetingBound.h"

#include "platform/Clock.h"

#include <algorithm>
#include <utility>

GreetingBound::GreetingBound(const Clock &clock, Defer defer, Show show)
    : mClock(clock)
    , mDefer(std::move(defer))
    , mShow(std::move(show))
{
    tmrHeld.setSingleShot(true);
    QObject::connect(&tmrHeld, &QTimer::timeout, [this] { showHeld(); });
}

void GreetingBound::notify(int mode, const QString &name, const QString &data, const QString &sound)
{
    // In a storm every notice lands here with a card on screen or just shown:
    // it joins the last held card, which costs a comparison or two.
    const auto sameKind = [&](const Held &h) {
        return h.mode == mode && h.data == data;
    };
    Held *into = nullptr;
    if (!mHeld.isEmpty() && sameKind(mHeld.last()))
        into = &mHeld.last();
    else if (mHeld.size() >= kMaxHeldCards) {
        const auto last =
            std::find_if(mHeld.rbegin(), mHeld.rend(), [&](const Held &h) { return sameKind(h); });
        if (last != mHeld.rend())
            into = &*last;
    }
    if (!into) {
        mHeld.append(Held{mode, data, QString(), {}, {}, 0});
        into = &mHeld.last();
    }
    join(*into, name, sound);
    showHeld();
}

void GreetingBound::join(Held &held, const QString &name, const QString &sound)
{
    if (held.sound.isEmpty())
        held.sound = sound;
    // The same name twice on one card is one notice.
    if (held.told.size() < kNamesKept) {
        if (held.told.contains(name))
            return;
        held.told.insert(name);
    }
    ++held.count;
    if (held.names.size() < kNamesOnCard)
        held.names.append(name);
}

void GreetingBound::showHeld()
{
    if (mHeld.isEmpty() || mAlive >= kMaxAlive)
        return;
    const qint64 now = mClock.steadyMs();
    if (mLastStartMs) {
        const qint64 wait = *mLastStartMs + kGapMs - now;
        if (wait > 0) {
            if (!tmrHeld.isActive())
                tmrHeld.start(int(wait));
            return;
        }
    }
    tmrHeld.stop();
    // The place is taken now; what the card says is settled only when it
    // starts, so the notices that arrive meanwhile join it.
    ++mAlive;
    mLastStartMs = now;
    mDefer([this] {
        const Card card = takeCard();
        if (card.mode == 0)
            ended();
        else
            mShow(card);
    });
}

GreetingBound::Card GreetingBound::takeCard()
{
    if (mHeld.isEmpty())
        return {};
    const Held held = mHeld.takeFirst();
    return Card{held.mode, namesOnCard(held.names, held.count), held.data, held.sound};
}

void GreetingBound::ended()
{
    if (mAlive > 0)
        --mAlive;
    showHeld();
}

QString GreetingBound::namesOnCard(const QStringList &names, int count)
{
    if (names.isEmpty())
        return {};
    if (count <= 1 || names.size() < 2)
        return names.first();
    if (count == 2)
        return names.at(0) + QStringLiteral(" and ") + names.at(1);
    if (count == 3 && names.size() >= 3)
        return names.at(0) + QStringLiteral(", ") + names.at(1) + QStringLiteral(" and ") +
               names.at(2);
    return names.at(0) + QStringLiteral(", ") + names.at(1) +
           QStringLiteral(" and %1 others").arg(count - 2);
}
