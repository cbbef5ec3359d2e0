#pragma once

// The priority of a thread that takes datagrams off a socket. On a busy
// machine such a thread competes for its core with everything else; the
// kernel's receive buffer fills within tens of milliseconds of a burst, so a
// reader that waits its turn behind a build or a browser loses what the
// buffer cannot hold.
namespace ReaderPriority {

// Raises the calling thread's priority as far as the system lets this user
// (root, CAP_SYS_NICE or a nice limit in the user's limits), up to a bound
// that still leaves the desktop ahead of a flood. Elsewhere the thread keeps
// the priority it has. True when it was raised.
bool raise();

} // namespace ReaderPriority
