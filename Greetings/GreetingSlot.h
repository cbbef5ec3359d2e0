#pragma once

#include <QLockFile>
#include <QString>

#include <memory>

// The place a greeting card takes in the stack at the lower right corner.
// Each running card holds a lock file for its place, so a second card that
// starts while the first is still up goes above it instead of on it. A lock
// left by a card that died is taken over.
//
// There are kPlaces places, each a lock file of the folder, and no more:
// a card that finds them all taken shows in place 0, over the lowest. A
// start tries the places from the lowest up, a lock each.
class GreetingSlot
{
public:
    static constexpr int kPlaces = 8;

    // Takes the lowest free place among the lock files in folder; place 0
    // (and no lock) when the folder is unusable or every place is taken.
    explicit GreetingSlot(const QString &folder);

    int index() const { return mIndex; }

private:
    std::unique_ptr<QLockFile> mLock;
    int mIndex = 0;
};
