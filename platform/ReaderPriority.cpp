#include "platform/ReaderPriority.h"

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// A few steps ahead of ordinary programs, not of the system's own.
constexpr int kHighest = -10;

// For a thread, "process" in these calls means the thread given by its id.
id_t self()
{
    return id_t(gettid());
}
} // namespace

bool ReaderPriority::raise()
{
    if (mRaised || mRefused)
        return mRaised;
    errno = 0;
    const int original = getpriority(PRIO_PROCESS, self());
    if (errno != 0) {
        mRefused = true;
        return false;
    }
    for (int nice = kHighest; nice < original; ++nice) {
        if (setpriority(PRIO_PROCESS, self(), nice) == 0) {
            mOriginal = original;
            mRaised = true;
            return true;
        }
    }
    mRefused = true;
    return false;
}

void ReaderPriority::restore()
{
    if (!mRaised)
        return;
    // Lowering one's own priority is always allowed.
    setpriority(PRIO_PROCESS, self(), mOriginal);
    mRaised = false;
}
