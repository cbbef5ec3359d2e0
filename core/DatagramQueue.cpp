#include "core/DatagramQueue.h"

#include "core/CoreLog.h"

#include <algorithm>
#include <utility>

DatagramQueue::DatagramQueue(Limits limits, Limits known, Limits perKnownUser,
                             LogSummary::Clock clock)
    : mLimits{limits, known}
    , mPerKnownUser(perKnownUser)
    , mDropLog{LogSummary(clock), LogSummary(clock)}
{}

bool DatagramQueue::fits(Room room, quint32 source, qsizetype itemCost) const
{
    const Used &used = mUsed[room];
    if (used.records >= mLimits[room].records || used.bytes + itemCost > mLimits[room].bytes)
        return false;
    if (room == kOthers)
        return true;
    const Used mine = mUsedByKnown.value(source);
    return mine.records < mPerKnownUser.records && mine.bytes + itemCost <= mPerKnownUser.bytes;
}

void DatagramQueue::counted(Room room, quint32 source, qsizetype itemCost)
{
    ++mUsed[room].records;
    mUsed[room].bytes += itemCost;
    if (room == kKnown) {
        Used &mine = mUsedByKnown[source];
        ++mine.records;
        mine.bytes += itemCost;
    }
    mPeakRecords = std::max(mPeakRecords, mUsed[kOthers].records + mUsed[kKnown].records);
    mPeakBytes = std::max(mPeakBytes, mUsed[kOthers].bytes + mUsed[kKnown].bytes);
}

void DatagramQueue::uncounted(Room room, quint32 source, qsizetype itemCost)
{
    --mUsed[room].records;
    mUsed[room].bytes -= itemCost;
    if (room != kKnown)
        return;
    const auto mine = mUsedByKnown.find(source);
    if (mine == mUsedByKnown.end())
        return;
    if (--mine->records == 0)
        mUsedByKnown.erase(mine);
    else
        mine->bytes -= itemCost;
}

void DatagramQueue::droppedOne(Room room)
{
    ++mDropped[room];
    mDropLog[room].add();
}

DatagramQueue::Reports DatagramQueue::dueReports(bool all, Reports &totals)
{
    Reports reports{};
    for (Room room : {kOthers, kKnown}) {
        if (mDropLog[room].waiting() > 0 && (all || mDropLog[room].due()))
            reports[room] = mDropLog[room].take();
        totals[room] = mDropped[room];
    }
    return reports;
}

void DatagramQueue::write(const Reports &reports, const Reports &totals)
{
    // One line a minute for each room at most, whatever a flood's rate.
    if (reports[kOthers] > 0)
        qCWarning(lcCore,
                  "datagrams dropped: the queue to the window is full (%llu since the last "
                  "line, %llu in all)",
                  reports[kOthers], totals[kOthers]);
    if (reports[kKnown] > 0)
        qCWarning(lcCore,
                  "datagrams of known users dropped: their room in the queue to the window is "
                  "full (%llu since the last line, %llu in all)",
                  reports[kKnown], totals[kKnown]);
}

bool DatagramQueue::toKnownLine(const Batch::Entry &entry) const
{
    // Behind what of his still waits among the others, so that his
    // datagrams keep their order.
    return entry.known && !mWaitingInBatches.contains(entry.source);
}

void DatagramQueue::keptFrom(QHash<quint32, int> &waiting, quint32 source, int change)
{
    auto it = waiting.find(source);
    if (it == waiting.end()) {
        waiting.insert(source, change);
        return;
    }
    *it += change;
    if (*it == 0)
        waiting.erase(it);
}

DatagramQueue::Pushed DatagramQueue::queued()
{
    if (!mIdle)
        return Pushed::Queued;
    mIdle = false;
    return Pushed::QueuedAndIdle;
}

DatagramQueue::Pushed DatagramQueue::push(Item item, bool known)
{
    const qsizetype size = item.datagram.size();
    Batch batch;
    batch.entries.push_back({0, size, size, item.source.toIPv4Address(), item.answered, known});
    if (!item.unreachable) {
        batch.bytes = std::move(item.datagram);
        return push(std::move(batch));
    }
    Reports reports{};
    Reports totals{};
    Pushed pushed = Pushed::Dropped;
    {
        std::lock_guard lock(mMutex);
        const Batch::Entry &entry = batch.entries.front();
        if (!fits(kOthers, entry.source, cost(entry))) {
            droppedOne(kOthers);
        } else {
            counted(kOthers, entry.source, cost(entry));
            keptFrom(mWaitingInBatches, entry.source, 1);
            mBatches.push_back({std::move(batch), 0, true});
            pushed = queued();
        }
        reports = dueReports(false, totals);
    }
    write(reports, totals);
    return pushed;
}

DatagramQueue::Pushed DatagramQueue::push(Batch batch)
{
    return *tryPush(batch, true);
}

std::optional<DatagramQueue::Pushed> DatagramQueue::tryPush(Batch &batch, bool wait)
{
    Reports reports{};
    Reports totals{};
    Pushed pushed = Pushed::Dropped;
    {
        std::unique_lock lock(mMutex, std::defer_lock);
        if (wait)
            lock.lock();
        else if (!lock.try_lock())
            return std::nullopt;
        size_t kept = 0;
        bool any = false;
        for (Batch::Entry entry : batch.entries) {
            // In the known users' line it is a copy of its own bytes.
            const bool ownLine = toKnownLine(entry);
            const qsizetype itemCost = ownLine ? entry.size + kRecordOverhead : cost(entry);
            // A known user past his share takes what room the others leave,
            // so he never has less than they.
            Room room = kOthers;
            if (entry.known && fits(kKnown, entry.source, itemCost))
                room = kKnown;
            else if (!fits(kOthers, entry.source, itemCost)) {
                droppedOne(entry.known ? kKnown : kOthers);
                continue;
            }
            counted(room, entry.source, itemCost);
            any = true;
            // From here on known tells the room it is counted in.
            entry.known = room == kKnown;
            if (ownLine) {
                mKnownLine.push_back({{batch.bytes.sliced(entry.offset, entry.size),
                                       QHostAddress(entry.source), false, entry.answered},
                                      room});
                keptFrom(mWaitingInKnownLine, entry.source, 1);
            } else {
                keptFrom(mWaitingInBatches, entry.source, 1);
                batch.entries[kept++] = entry;
            }
        }
        batch.entries.resize(kept);
        if (kept > 0)
            mBatches.push_back({std::move(batch), 0, false});
        if (any)
            pushed = queued();
        reports = dueReports(false, totals);
    }
    write(reports, totals);
    return pushed;
}

bool DatagramQueue::othersNext() const
{
    if (mBatches.empty())
        return false;
    if (mKnownLine.empty())
        return true;
    // Their turn, unless the next of them is from a sender whose earlier
    // datagrams still wait in the known users' line.
    const Held &held = mBatches.front();
    return mKnownInARow >= kKnownInARow &&
           !mWaitingInKnownLine.contains(held.batch.entries[held.next].source);
}

std::optional<DatagramQueue::Item> DatagramQueue::take()
{
    std::lock_guard lock(mMutex);
    if (!mKnownLine.empty() && !othersNext()) {
        Item item = std::move(mKnownLine.front().item);
        const Room room = mKnownLine.front().room;
        mKnownLine.pop_front();
        ++mKnownInARow;
        const quint32 source = item.source.toIPv4Address();
        uncounted(room, source, item.datagram.size() + kRecordOverhead);
        keptFrom(mWaitingInKnownLine, source, -1);
        return item;
    }
    mKnownInARow = 0;
    if (mBatches.empty()) {
        mIdle = true;
        return std::nullopt;
    }
    Held &held = mBatches.front();
    const Batch::Entry &entry = held.batch.entries[held.next++];
    uncounted(entry.known ? kKnown : kOthers, entry.source, cost(entry));
    keptFrom(mWaitingInBatches, entry.source, -1);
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
    mKnownLine.clear();
    mWaitingInBatches.clear();
    mWaitingInKnownLine.clear();
    mUsedByKnown.clear();
    mUsed[kOthers] = {};
    mUsed[kKnown] = {};
    mIdle = true;
}

void DatagramQueue::squeeze()
{
    std::lock_guard lock(mMutex);
    mWaitingInBatches.squeeze();
    mWaitingInKnownLine.squeeze();
    mUsedByKnown.squeeze();
}

qsizetype DatagramQueue::size() const
{
    std::lock_guard lock(mMutex);
    return mUsed[kOthers].records + mUsed[kKnown].records;
}

quint64 DatagramQueue::dropped() const
{
    std::lock_guard lock(mMutex);
    return mDropped[kOthers];
}

quint64 DatagramQueue::droppedKnown() const
{
    std::lock_guard lock(mMutex);
    return mDropped[kKnown];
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

qint64 DatagramQueue::reportDueIn() const
{
    std::lock_guard lock(mMutex);
    const qint64 a = mDropLog[kOthers].dueIn();
    const qint64 b = mDropLog[kKnown].dueIn();
    if (a < 0 || b < 0)
        return std::max(a, b);
    return std::min(a, b);
}

void DatagramQueue::writeDueReports(bool all)
{
    Reports reports{};
    Reports totals{};
    {
        std::lock_guard lock(mMutex);
        reports = dueReports(all, totals);
    }
    write(reports, totals);
}
