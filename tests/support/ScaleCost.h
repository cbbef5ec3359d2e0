#pragma once

#include <QByteArray>
#include <QTest>
#include <QtGlobal>

#include <algorithm>
#include <ctime>
#include <functional>
#include <limits>

// What one event of a mechanism costs at a size: for tests that run a
// mechanism with 1, 100 and 10,000 entries (users, senders, exits) and hold
// what an event costs at the largest near what it costs at 100.
//
// What is measured is the processor time the test's thread spends, not the
// time on the clock: on a machine loaded several times over the thread waits
// for a core far longer than it works, and a wait is no cost of the
// mechanism. The least of a few rounds leaves out what caches and the heap
// add now and then. A cost that follows the entries (a scan of them) is a
// hundred times as large at 10,000 as at 100, far past the generous factor
// such a test allows.
namespace ScaleCost {

// How much more an event may cost at 10,000 entries than at 100.
inline constexpr double kFlatFactor = 5.0;
// Below this an event is too quick to compare at all (nanoseconds).
inline constexpr double kFloorNs = 2000.0;

// Processor time this thread has used, in nanoseconds.
inline qint64 threadNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Nanoseconds per event: event(i) runs for i in [0, events) in each round,
// between setups; the least of the rounds.
inline double nsPerEvent(int events, const std::function<void(int)> &event,
                         const std::function<void()> &setup = {}, int rounds = 5)
{
    double least = std::numeric_limits<double>::max();
    for (int round = 0; round < rounds; ++round) {
        if (setup)
            setup();
        const qint64 start = threadNs();
        for (int i = 0; i < events; ++i)
            event(i);
        least = std::min(least, double(threadNs() - start) / std::max(events, 1));
    }
    return least;
}

// The rows of a data-driven test at 1, 100 and 10,000 of what column counts.
inline void addSizeRows(const char *column)
{
    QTest::addColumn<int>(column);
    QTest::newRow("1") << 1;
    QTest::newRow("100") << 100;
    QTest::newRow("10,000") << 10000;
}

// The cost at a size is flat when it is within the factor of the cost at
// 100 entries, or too small to tell (below floorNs, for events whose cost
// is a difference of two larger figures).
inline bool flat(double atSize, double at100, double floorNs = kFloorNs)
{
    return atSize <= kFlatFactor * at100 + floorNs;
}

// What a test says when the cost was not flat.
inline QByteArray told(double atSize, double atReference, int size, int reference = 100)
{
    return QByteArray::number(atSize, 'f', 0) + " ns an event at " + QByteArray::number(size) +
           ", " + QByteArray::number(atReference, 'f', 0) + " ns at " +
           QByteArray::number(reference);
}

} // namespace ScaleCost
