/*
 * Decides whether a new connection gets a slot, first dropping ended transfers and, when still
 * full, letting each window read what waits.
 */
#include "core/ReceiveSlots.h"

#include "core/ReceiveWindow.h"

#include <algorithm>

bool ReceiveSlots::hasRoom(const QString &peer, bool known)
{
    prune();
    if (fits(peer, known))
        return true;
    // A sender takes his next turn once his last word has reached this
    // machine, which may not have read it yet.
    const QList<Slot> held = mSlots;
    for (const Slot &s : held) {
        if (!s.widget.isNull())
            s.window->takeWaiting();
    }
    prune();
    return fits(peer, known);
}

bool ReceiveSlots::fits(const QString &peer, bool known) const
{
    if (mSlots.size() >= kMaxSlots)
        return false;
    const auto fromPeer = std::count_if(mSlots.cbegin(), mSlots.cend(),
                                        [&](const Slot &s) { return s.peer == peer; });
    if (fromPeer >= kMaxPerPeer)
        return false;
    if (known)
        return true;
    const auto strangers =
        std::count_if(mSlots.cbegin(), mSlots.cend(), [](const Slot &s) { return !s.known; });
    // A stranger is refused once 24 slots serve strangers; a known peer needs only a free slot and
    // fewer than four of his own.
    return strangers < kMaxSlots - kKeptForKnown;
}

void ReceiveSlots::prune()
{
    // The null check comes first, so a window whose widget is gone is never asked.
    mSlots.removeIf([](const Slot &s) { return s.widget.isNull() || s.window->transferEnded(); });
}

void ReceiveSlots::taken(ReceiveWindow *window, const QString &peer, bool known)
{
    mSlots.append({window->widget(), window, peer, known});
}
