#include "platform/ReaderPriority.h"

#include <sys/resource.h>
#include <unistd.h>

namespace ReaderPriority {

namespace {
// A few steps ahead of ordinary programs, not of the system's own: a flood
// that keeps the reader busy must not freeze the desktop.
constexpr int kHighest = -10;
} // namespace

bool raise()
{
    // For a thread, "process" in these calls means the thread given by its id.
    const id_t self = id_t(gettid());
    for (int nice = kHighest; nice < 0; ++nice) {
        if (setpriority(PRIO_PROCESS, self, nice) == 0)
            return true;
    }
    return false;
}

} // namespace ReaderPriority
