#include "core/DatagramQueue.h"

#include <algorithm>

DatagramQueue::DatagramQueue(Limits limits)
    : mLimits(limits)
{}

DatagramQueue::Pushed DatagramQueue::push(Item item, bool urgent)
{
    const qsizetype itemCost = cost(item);
    std::lock_guard lock(mMutex);
    const qsizetype held = qsizetype(mItems.size() + mUrgent.size());
    // An urgent datagram past its lane's room waits in line like the others.
    urgent = urgent && qsizetype(mUrgent.size()) < kUrgentRecords;
    if (held >= mLimits.records || mBytes + itemCost > mLimits.bytes) {
        ++mDropped;
        return Pushed::Dropped;
    }
    (urgent ? mUrgent : mItems).push_back(std::move(item));
    mBytes += itemCost;
    mPeakRecords = std::max(mPeakRecords, held + 1);
    mPeakBytes = std::max(mPeakBytes, mBytes);
    if (!mIdle)
        return Pushed::Queued;
    mIdle = false;
    return Pushed::QueuedAndIdle;
}

std::optional<DatagramQueue::Item> DatagramQueue::take()
{
    std::lock_guard lock(mMutex);
    std::deque<Item> &lane = mUrgent.empty() ? mItems : mUrgent;
    if (lane.empty()) {
        mIdle = true;
        return std::nullopt;
    }
    Item item = std::move(lane.front());
    lane.pop_front();
    mBytes -= cost(item);
    return item;
}

void DatagramQueue::clear()
{
    std::lock_guard lock(mMutex);
    mItems.clear();
    mUrgent.clear();
    mBytes = 0;
    mIdle = true;
}

qsizetype DatagramQueue::size() const
{
    std::lock_guard lock(mMutex);
    return qsizetype(mItems.size() + mUrgent.size());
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
