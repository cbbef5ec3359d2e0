#pragma once

// The priority of a thread that takes datagrams off a socket. On a busy
// machine such a thread competes for its core with everything else; the
// kernel's receive buffer fills within tens of milliseconds of a burst, so a
// reader that waits its turn behind a build or a browser loses what the
// buffer cannot hold. A flood that keeps the reader busy for long, though,
// must not take the core from the program's own window: past a burst the
// thread goes back to the priority it had, and is raised again once it has
// caught up.
//
// One object per thread, used by that thread only.
class ReaderPriority
{
public:
    // Raises the calling thread's priority as far as the system lets this
    // user (root, CAP_SYS_NICE or a nice limit in the user's limits), up to a
    // bound that still leaves the desktop ahead of a flood. Elsewhere the
    // thread keeps the priority it has, and later calls cost nothing. True
    // when the thread runs raised.
    bool raise();
    // Back to the priority the thread had before raise().
    void restore();
    bool raised() const { return mRaised; }

private:
    int mOriginal = 0;
    bool mRaised = false;
    bool mRefused = false;
};
