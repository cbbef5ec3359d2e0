/*
 * Keeps the windows peers opened and the messages dropped while they fill the budget, so the user
 * hears of it once per full stretch.
 */
#include "core/PeerWindowBudget.h"

bool PeerWindowBudget::hasRoom()
{
    // A closed window's pointer turns null, so pruning it first frees its place.
    mOpen.removeIf([](const QPointer<QWidget> &w) { return w.isNull(); });
    if (mOpen.size() >= kMaxWindows)
        return false;
    mToldFull = false;
    return true;
}

void PeerWindowBudget::opened(QWidget *window)
{
    if (window)
        mOpen.append(window);
}

bool PeerWindowBudget::dropped()
{
    ++mDropped;
    if (mToldFull)
        return false;
    mToldFull = true;
    return true;
}
