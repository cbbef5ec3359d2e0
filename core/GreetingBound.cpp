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

namespace {

template<typename Card> bool sameCardKind(const Card &a, const Card &b)
{
    return a.mode == b.mode && a.data == b.data;
}

} // namespace

void GreetingBound::notify(int mode, const QString &who, const QString &name, const QString &data,
                           const QString &sound)
{
    // In a storm every notice lands here with a card on screen or just shown:
    // it joins the last held card, which costs a comparison or two.
    const Held kind{mode, data, QString(), {}, {}, 0};
    Held *into = nullptr;
    // Only user notices name who did it; an item's card tells just what came.
    if (const qsizetype at = mode == 1 ? cardNaming(who) : -1; at >= 0) {
        if (sameCardKind(mHeld.at(at), kind))
            into = &mHeld[at];
        else
            takeOff(at, who);
    }
    if (!into && !mHeld.isEmpty() && sameCardKind(mHeld.last(), kind))
        into = &mHeld.last();
    else if (!into && mHeld.size() >= kMaxHeldCards) {
        const auto last = std::find_if(mHeld.rbegin(), mHeld.rend(),
                                       [&](const Held &h) { return sameCardKind(h, kind); });
        if (last != mHeld.rend())
            into = &*last;
    }
    if (!into) {
        mHeld.append(kind);
        into = &mHeld.last();
    }
    join(*into, who, name, sound);
    showHeld();
}

qsizetype GreetingBound::cardNaming(const QString &who) const
{
    for (qsizetype i = 0; i < mHeld.size(); ++i) {
        if (mHeld.at(i).mode == 1 && mHeld.at(i).told.contains(who))
            return i;
    }
    return -1;
}

void GreetingBound::renamed(const QString &who, const QString &name)
{
    if (const qsizetype at = cardNaming(who); at >= 0) {
        Held &held = mHeld[at];
        held.names[held.told.value(who)] = name;
    }
}

void GreetingBound::takeOff(qsizetype at, const QString &who)
{
    Held &held = mHeld[at];
    held.names.erase(held.told.take(who));
    if (--held.count > 0)
        return;
    mHeld.removeAt(at);
    // Two cards of one kind side by side would only be shown one after the
    // other: the later one's names join the earlier card.
    if (at == 0 || at >= mHeld.size() || !sameCardKind(mHeld.at(at - 1), mHeld.at(at)))
        return;
    const Held later = mHeld.takeAt(at);
    Held &earlier = mHeld[at - 1];
    for (auto it = later.told.cbegin(); it != later.told.cend(); ++it) {
        earlier.names.emplace(it.value(), later.names.at(it.value()));
        earlier.told.insert(it.key(), it.value());
    }
    earlier.count += later.count;
    if (earlier.sound.isEmpty())
        earlier.sound = later.sound;
}

void GreetingBound::join(Held &held, const QString &who, const QString &name, const QString &sound)
{
    if (held.sound.isEmpty())
        held.sound = sound;
    // The same user twice on one card is one notice, by the name he has now.
    if (const auto told = held.told.constFind(who); told != held.told.cend()) {
        held.names[*told] = name;
        return;
    }
    if (held.told.size() < kNamesKept) {
        const quint64 order = mJoined++;
        held.told.insert(who, order);
        held.names.emplace(order, name);
    }
    ++held.count;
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
    QStringList first;
    for (auto it = held.names.begin(); it != held.names.end() && first.size() < kNamesOnCard; ++it)
        first << it->second;
    return Card{held.mode, namesOnCard(first, held.count), held.data, held.sound};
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
