#include "core/ReceiveSlots.h"

#include "core/ReceiveWindow.h"

#include <algorithm>

bool ReceiveSlots::hasRoom(const QString &peer, bool known)
{
    mSlots.removeIf([](const Slot &s) { return s.widget.isNull() || s.window->transferEnded(); });
    if (mSlots.size() >= kMaxSlots)
        return false;
    const auto held = std::count_if(mSlots.cbegin(), mSlots.cend(),
                                    [&](const Slot &s) { return s.peer == peer; });
    if (held >= kMaxPerPeer)
        return false;
    if (known)
        return true;
    const auto strangers =
        std::count_if(mSlots.cbegin(), mSlots.cend(), [](const Slot &s) { return !s.known; });
    return strangers < kMaxSlots - kKeptForKnown;
}

void ReceiveSlots::taken(ReceiveWindow *window, const QString &peer, bool known)
{
    mSlots.append({window->widget(), window, peer, known});
}
