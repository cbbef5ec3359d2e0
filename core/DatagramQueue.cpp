#include "core/DatagramQueue.h"

#include "core/CoreLog.h"

#include <algorithm>
#include <utility>

DatagramQueue::DatagramQueue(Limits limits)
    : mLimits(limits)
{}

bool DatagramQueue::fits(qsizetype itemCost) const
{
    return mRecords < mLimits.records && mBytes + itemCost <= mLimits.bytes;
}

void DatagramQueue::counted(qsizetype itemCost)
{
    ++mRecords;
    mBytes += itemCost;
    mPeakRecords = std::max(mPeakRecords, mRecords);
    mPeakBytes = std::max(mPeakBytes, mBytes);
}

void DatagramQueue::overflowed()
{
    // Once per spell of a full queue, not once per datagram: a storm that
    // overflows it is one line.
    if (!std::exchange(mOverflowing, true))
        qCWarning(lcCore, "datagrams dropped: the queue to the window is full (%lld records)",
                  qlonglong(mRecords));
}

DatagramQueue::Pushed DatagramQueue::queued()
{
    if (!mIdle)
        return Pushed::Queued;
    mIdle = false;
    return Pushed::QueuedAndIdle;
}

DatagramQueue::Pushed DatagramQueue::push(Item item, bool urgent)
{
    const qsizetype size = item.datagram.size();
    const qsizetype itemCost = size + kRecordOverhead;
    std::lock_guard lock(mMutex);
    // An urgent datagram past its lane's room waits in line like the others.
    urgent = urgent && qsizetype(mUrgent.size()) < kUrgentRecords;
    if (!fits(itemCost)) {
        ++mDropped;
        overflowed();
        return Pushed::Dropped;
    }
    counted(itemCost);
    mOverflowing = false;
    if (urgent) {
        mUrgent.push_back(std::move(item));
    } else {
        Held held;
        held.batch.entries.push_back({0, size, size, item.source.toIPv4Address(), item.answered});
        held.batch.bytes = std::move(item.datagram);
        held.unreachable = item.unreachable;
        mBatches.push_back(std::move(held));
    }
    return queued();
}

DatagramQueue::Pushed DatagramQueue::push(Batch batch)
{
    std::lock_guard lock(mMutex);
    size_t kept = 0;
    while (kept < batch.entries.size() && fits(cost(batch.entries[kept])))
        counted(cost(batch.entries[kept++]));
    mDropped += batch.entries.size() - kept;
    if (kept < batch.entries.size())
        overflowed();
    else
        mOverflowing = false;
    if (kept == 0)
        return Pushed::Dropped;
    batch.entries.resize(kept);
    mBatches.push_back({std::move(batch), 0, false});
    return queued();
}

std::optional<DatagramQueue::Item> DatagramQueue::take()
{
    std::lock_guard lock(mMutex);
    if (!mUrgent.empty()) {
        Item item = std::move(mUrgent.front());
        mUrgent.pop_front();
        --mRecords;
        mBytes -= item.datagram.size() + kRecordOverhead;
        return item;
    }
    if (mBatches.empty()) {
        mIdle = true;
        return std::nullopt;
    }
    Held &held = mBatches.front();
    const Batch::Entry &entry = held.batch.entries[held.next++];
    --mRecords;
    mBytes -= cost(entry);
    Item item{QByteArray(), QHostAddress(entry.source), held.unreachable, entry.answered};
    if (held.next == held.batch.entries.size() && entry.offset == 0 &&
        entry.size == held.batch.bytes.size()) {
        // The whole buffer is this one datagram: it goes as it is.
        item.datagram = std::move(held.batch.bytes);
    } else {
        item.datagram = held.batch.bytes.sliced(entry.offset, entry.size);
    }
    if (held.next == held.batch.entries.size())
        mBatches.pop_front();
    return item;
}

void DatagramQueue::clear()
{
    std::lock_guard lock(mMutex);
    mBatches.clear();
    mUrgent.clear();
    mRecords = 0;
    mBytes = 0;
    mIdle = true;
}

qsizetype DatagramQueue::size() const
{
    std::lock_guard lock(mMutex);
    return mRecords;
}

quint64 DatagramQueue::dropped() const
{
    std::lock_guard lock(mMutex);
    return mDropped;
}

qsizetype DatagramQueue::peakRecords() const
{
    std::lock_guard lock(mMutex);
    return mPeakRecords;
}

qsizetype DatagramQueue::peakBytes() const
{
    std::lock_guard lock(mMutex);
    return mPeakBytes;
}
