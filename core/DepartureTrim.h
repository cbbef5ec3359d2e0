#pragma once

#include <QTimer>

#include <functional>
#include <vector>

class Clock;

// Gives memory back once a crowd has left. A whole office logging in takes a
// few dozen megabytes (records, tree items, answers on their way); when they
// leave, the allocator keeps the pages the freed blocks lay on, scattered
// between what lives on, and the copy stays as large as at its busiest for
// the rest of the day. A few seconds after the last of many log-outs the
// collections that grew are shrunk to fit and the free pages go back to the
// system; a user or two leaving costs nothing.
//
// What lives on after the crowd but was made while it was here (the
// remembered users, the tree's nodes) lies in blocks scattered between the
// crowd's, one on nearly every page the crowd took, and shrinking cannot
// give those pages back. Such state is repacked: taken out of the heap into
// one block before the free pages go back, and made anew after, from pages
// now free, where it lies side by side.
//
// It keeps a count and the time of the last log-out, whatever the crowd's
// size: a log-out costs a look at the clock, and only the first of a crowd
// starts the timer. When the timer ends before the quiet has passed since
// the last one, it waits for the rest of it. A trim costs the shrinks, a walk
// of the allocator's free blocks and, when at least as many left as stay, a
// copy of what is repacked out and back (the remembered users, up to the
// list's bound, and a tree node for each of them and each user on line) and
// a second walk: no more than the log-outs that made it due.
class DepartureTrim
{
public:
    // Log-outs in one spell that make it worth the trim.
    static constexpr int kCrowd = 50;
    // The quiet after the last log-out before the trim: the windows and the
    // pop-up cards let go of the names they showed some seconds after.
    static constexpr int kQuietMilliseconds = 15000;

    // shrink: makes the collections that held the users fit what is left;
    // clock: whose steady time measures the quiet.
    DepartureTrim(const Clock &clock, std::function<void()> shrink,
                  int quietMilliseconds = kQuietMilliseconds);

    // A user has left.
    void left();
    // shrink runs too at each trim, after those given before: for indexes
    // that remember the users they met beside the list of those on line, and
    // for threads that took the crowd in on heaps of their own.
    void alsoShrink(std::function<void()> shrink);
    // Repacks at each trim, after the shrinks: every letGo runs, the last
    // given first, then the free pages go back, then every putBack in the
    // order given. So what one repacks may be read by the putBack of one
    // given after it, and never seen empty by anyone else.
    void alsoRepack(std::function<void()> letGo, std::function<void()> putBack);
    // How many are still here (those on line). The repack runs only when at
    // least as many left in the spell as stay: remaking what stays then costs
    // no more than the log-outs that made it due, and a few colleagues
    // leaving a large office free too little to be worth it. Unset, every
    // trim repacks.
    void countStaying(std::function<qsizetype()> staying);
    // Trims when the quiet has passed since the last log-out of a crowd, else
    // waits for the rest of it; the timer's slot.
    void checkQuiet();
    // Trims done so far.
    int trims() const { return mTrims; }
    // A trim waits for the quiet.
    bool pending() const { return mQuiet.isActive(); }

private:
    void trim();

    const Clock &mClock;
    const int mQuietMs;
    std::vector<std::function<void()>> mShrink;
    struct Repack
    {
        std::function<void()> letGo;
        std::function<void()> putBack;
    };
    std::vector<Repack> mRepack;
    std::function<qsizetype()> mStaying;
    QTimer mQuiet;
    int mLeft = 0;
    qint64 mLastLeftMs = 0;
    int mTrims = 0;
};
