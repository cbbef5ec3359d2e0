#pragma once

#include <QtGlobal>

#include <algorithm>
#include <thread>
#include <vector>

// Runs work(begin, end) over [0, count) in slices on the machine's processors
// and returns when every slice is done. Slices of fewer than minSlice
// elements are not worth a thread: a small count runs on the calling thread
// alone. work must touch nothing but its own slice. It waits for every
// slice: it makes long work shorter, it does not move it off the caller's thread.
template<typename Work> void ParallelFor(qsizetype count, qsizetype minSlice, Work work)
{
    const qsizetype wanted = count / std::max<qsizetype>(minSlice, 1);
    if (wanted < 2) {
        // Asking for the processors reads a file: not for one slice.
        work(0, count);
        return;
    }
    const qsizetype processors = qsizetype(std::max(1u, std::thread::hardware_concurrency()));
    const qsizetype slices = std::clamp<qsizetype>(wanted, 1, processors);
    const qsizetype size = (count + slices - 1) / slices;
    std::vector<std::thread> helpers;
    helpers.reserve(size_t(slices - 1));
    for (qsizetype begin = size; begin < count; begin += size)
        helpers.emplace_back(
            [&work, begin, end = std::min(count, begin + size)] { work(begin, end); });
    work(0, std::min(count, size));
    for (std::thread &helper : helpers)
        helper.join();
}
