#include "core/DatagramQueue.h"

#include <algorithm>

DatagramQueue::DatagramQueue(Limits limits)
    : mLimits(limits)
{}

DatagramQueue::Pushed DatagramQueue::push(Item item)
{
    const qsizetype itemCost = cost(item);
    std::lock_guard lock(mMutex);
    if (qsizetype(mItems.size()) >= mLimits.records || mBytes + itemCost > mLimits.bytes) {
        ++mDropped;
        return Pushed::Dropped;
    }
    mItems.push_back(std::move(item));
    mBytes += itemCost;
    mPeakRecords = std::max(mPeakRecords, qsizetype(mItems.size()));
    mPeakBytes = std::max(mPeakBytes, mBytes);
    if (!mIdle)
        return Pushed::Queued;
    mIdle = false;
    return Pushed::QueuedAndIdle;
}

std::optional<DatagramQueue::Item> DatagramQueue::take()
{
    std::lock_guard lock(mMutex);
    if (mItems.empty()) {
        mIdle = true;
        return std::nullopt;
    }
    Item item = std::move(mItems.front());
    mItems.pop_front();
    mBytes -= cost(item);
    return item;
}

void DatagramQueue::clear()
{
    std::lock_guard lock(mMutex);
    mItems.clear();
    mBytes = 0;
    mIdle = true;
}

qsizetype DatagramQueue::size() const
{
    std::lock_guard lock(mMutex);
    return qsizetype(mItems.size());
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
