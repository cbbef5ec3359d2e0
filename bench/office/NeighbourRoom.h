#pragma once

#include <QString>

#include <memory>

// Room in the kernel's neighbour table for an office of desks simulated on
// one machine. The table is the machine's, shared by every network
// namespace, and its limits (net.ipv4.neigh.default.gc_thresh2 and 3, 512
// and 1,024 out of the box) are set for one machine's neighbours; fifty desks
// that each learn the forty-nine others need some 2,450 entries at once, and
// past the limits the kernel refuses their sends. Each real desk of an office
// has a table of its own and never meets that.
//
// raise() lifts both limits by what the office needs, for the run; the values
// found are put back exactly by restore(), by the destructor, and when the
// bench is asked to end by SIGINT, SIGTERM or SIGHUP (then the bench ends as
// the signal asks, once they are back). A SIGKILL cannot be caught: the
// limits then stay raised, and the next run finds and prints them. One bench
// at a time may change them (a lock file): a second is refused rather than
// made to wait, so two never put back each other's values.
//
// Make it first thing in main(): it blocks those signals in the thread that
// makes it, so every thread started after leaves them to the one that waits
// for them. A program the bench starts must unblock them
// (UnblockEndSignals() in the child, before exec).
class NeighbourRoom
{
public:
    NeighbourRoom();
    ~NeighbourRoom();
    NeighbourRoom(const NeighbourRoom &) = delete;
    NeighbourRoom &operator=(const NeighbourRoom &) = delete;

    // Makes room for this many more entries. Empty when it did; otherwise
    // why the machine refused (nothing is changed then).
    QString raise(long entries);
    // Puts back the values found; nothing when nothing was raised.
    void restore();

    // "gc_thresh2 512, gc_thresh3 1024": as found, and as set for the run.
    QString found() const;
    QString raised() const;

    struct Limits;

private:
    std::shared_ptr<Limits> mLimits;
};

// In a child the bench forks, before it runs another program: the signals
// that end a program end it again.
void UnblockEndSignals();
