#include "core/ReceiveSlots.h"

#include <algorithm>

bool ReceiveSlots::hasRoom(const QString &peer)
{
    mSlots.removeIf([](const Slot &s) { return s.window.isNull(); });
    if (mSlots.size() >= kMaxSlots)
        return false;
    const auto held = std::count_if(mSlots.cbegin(), mSlots.cend(),
                                    [&](const Slot &s) { return s.peer == peer; });
    return held < kMaxPerPeer;
}

void ReceiveSlots::taken(QWidget *window, const QString &peer)
{
    mSlots.append({window, peer});
}
