#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

// The conversation windows that other copies open here, counted together, so
// that no number of peers can bury the desktop (and the memory) in windows.
// A window the user opened himself does not count; a closed one frees its place.
//
// It keeps the windows peers opened, kMaxWindows at most; a message that
// would open one more is dropped, counted, and the user told once until
// there is room again. Asking costs a look at those few windows.
class PeerWindowBudget
{
public:
    static constexpr int kMaxWindows = 64;

    // True when a peer may open one more window now.
    bool hasRoom();
    // Counts a window a peer has opened.
    void opened(QWidget *window);
    // Counts a message dropped because no window could be opened for it. True
    // the first time since the budget last had room: the user is told then.
    bool dropped();
    int droppedCount() const { return mDropped; }

private:
    QList<QPointer<QWidget>> mOpen;
    int mDropped = 0;
    bool mToldFull = false;
};
