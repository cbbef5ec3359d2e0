/*
 * Hands datagrams from the reader thread to the window thread in turns and within two bounds.
 * Senders live in a map keyed by IPv4 address; mTurns gives their round-robin order, and each
 * sender holding bytes is also linked into one of 64 size-class lists, so the heaviest is found
 * from the top class down. push() and tryPush() queue entries through add() under the mutex;
 * take() serves one datagram per turn and turns the queue idle when nothing is left.
 */
#include "core/DatagramQueue.h"

#include "core/CoreLog.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace {

// Known users remembered as named in one spell of losses, at most; past it
// their losses are still counted and logged.
constexpr qsizetype kMostNamed = 4096;
// Taken datagrams a sender's list keeps before it is moved down.
constexpr size_t kTakenKept = 32;

} // namespace

DatagramQueue::DatagramQueue(Limits limits, Limits perSender, LogSummary::Clock clock)
    : mLimits(limits)
    , mPerSender(perSender)
    , mDropLog{LogSummary(clock), LogSummary(clock)}
{}

int DatagramQueue::classOf(qsizetype bytes)
{
    // The class is the byte count's bit width, capped at 63: 200 bytes give 8 and 300 give 9, so
    // anyone in class 9 holds more than anyone in class 8.
    return std::min(kClasses - 1, int(std::bit_width(quint64(bytes))));
}

void DatagramQueue::unlink(Sender &sender)
{
    // A sender in no list has nothing to unlink; going on would read mClasses at index -1.
    if (sender.heldClass < 0)
        return;
    if (sender.previous)
        sender.previous->next = sender.next;
    else
        mClasses[size_t(sender.heldClass)] = sender.next;
    if (sender.next)
        sender.next->previous = sender.previous;
    sender.previous = sender.next = nullptr;
    sender.heldClass = -1;
}

void DatagramQueue::reclass(Sender &sender)
{
    const int wanted = sender.bytes > 0 ? classOf(sender.bytes) : -1;
    if (wanted == sender.heldClass)
        return;
    unlink(sender);
    if (wanted < 0)
        return;
    Sender *&head = mClasses[size_t(wanted)];
    sender.next = head;
    if (head)
        head->previous = &sender;
    head = &sender;
    sender.heldClass = wanted;
}

void DatagramQueue::forget(Sender &sender)
{
    unlink(sender);
    mSenders.erase(sender.address);
}

void DatagramQueue::droppedOne(quint32 source, bool known)
{
    const Kind kind = known ? kKnown : kStrangers;
    ++mDropped[kind];
    mDropLog[kind].add();
    // Only known senders are named, each once per spell and at most kMostNamed; the counts above
    // grow regardless.
    if (known && mLostNamed.size() < kMostNamed && !mLostNamed.contains(source)) {
        mLostNamed.insert(source);
        mLostToName.append(source);
    }
}

bool DatagramQueue::dropFromHeaviest(const Sender *holder, qsizetype holderBytes)
{
    // Only one who holds more than the holder would with what he brings.
    const int above = classOf(holderBytes);
    // A sender in class c holds at least 2^(c-1) bytes. Example: holderBytes 300 is class 9, so
    // only classes 10 and up, holding 512 bytes or more, are searched.
    for (int c = kClasses - 1; c > above; --c) {
        Sender *victim = mClasses[size_t(c)];
        if (!victim || victim == holder)
            continue;
        // The victim's newest goes, so his oldest keep their order and still come out first.
        const Waiting newest = std::move(victim->items.back());
        victim->items.pop_back();
        const qsizetype freed = cost(newest.datagram);
        victim->bytes -= freed;
        --mUsed.records;
        mUsed.bytes -= freed;
        // One left with nothing keeps his place in the turns, which drops
        // him when it comes.
        reclass(*victim);
        droppedOne(victim->address, newest.known);
        return true;
    }
    return false;
}

bool DatagramQueue::add(quint32 source, Waiting waiting)
{
    const qsizetype itemCost = cost(waiting.datagram);
    auto found = mSenders.find(source);
    const Sender *holder = found == mSenders.end() ? nullptr : &found->second;
    const qsizetype held = holder ? holder->bytes : 0;
    const qsizetype heldRecords = holder ? holder->waiting() : 0;
    // The sender's own cap comes first: at it he is dropped even when the whole room has space.
    if (heldRecords >= mPerSender.records || held + itemCost > mPerSender.bytes) {
        droppedOne(source, waiting.known);
        return false;
    }
    // Each pass drops one datagram of a heavier sender, so the loop ends once both totals fit or
    // no one heavier is left.
    while (mUsed.records >= mLimits.records || mUsed.bytes + itemCost > mLimits.bytes) {
        if (!dropFromHeaviest(holder, held + itemCost)) {
            droppedOne(source, waiting.known);
            return false;
        }
    }
    if (found == mSenders.end()) {
        found = mSenders.try_emplace(source).first;
        found->second.address = source;
    }
    Sender &sender = found->second;
    if (!sender.inTurns) {
        mTurns.push_back(source);
        sender.inTurns = true;
    }
    sender.items.push_back(std::move(waiting));
    sender.bytes += itemCost;
    reclass(sender);
    ++mUsed.records;
    mUsed.bytes += itemCost;
    mPeakRecords = std::max(mPeakRecords, mUsed.records);
    mPeakBytes = std::max(mPeakBytes, mUsed.bytes);
    return true;
}

DatagramQueue::Pushed DatagramQueue::queued()
{
    // Only the first push after the queue turned idle returns QueuedAndIdle, so one hand-over is
    // started per idle spell.
    if (!mIdle)
        return Pushed::Queued;
    mIdle = false;
    return Pushed::QueuedAndIdle;
}

DatagramQueue::Pushed DatagramQueue::push(Item item, bool known)
{
    Batch batch;
    batch.entries.push_back({std::move(item.datagram), item.source.toIPv4Address(), item.answered,
                             known, item.unreachable});
    return push(std::move(batch));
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
        // Without wait, a busy lock returns before any entry is moved, leaving the batch as it
        // was.
        std::unique_lock lock(mMutex, std::defer_lock);
        if (wait)
            lock.lock();
        else if (!lock.try_lock())
            return std::nullopt;
        bool any = false;
        for (Batch::Entry &entry : batch.entries) {
            // add() comes before || so every entry is tried even after one has been queued.
            any = add(entry.source, {std::move(entry.datagram), entry.answered, entry.unreachable,
                                     entry.known}) ||
                  any;
        }
        batch.entries.clear();
        if (any)
            pushed = queued();
        // Taken under the lock but written after it, so logging never holds up the other thread.
        reports = dueReports(false, totals);
    }
    write(reports, totals);
    return pushed;
}

std::optional<DatagramQueue::Item> DatagramQueue::take()
{
    std::lock_guard lock(mMutex);
    while (!mTurns.empty()) {
        const quint32 source = mTurns.front();
        mTurns.pop_front();
        const auto found = mSenders.find(source);
        if (found == mSenders.end())
            continue;
        Sender &sender = found->second;
        // A sender emptied by dropFromHeaviest still holds his turn; he is forgotten when it
        // comes.
        if (sender.waiting() == 0) {
            forget(sender);
            continue;
        }
        // first moves on instead of erasing from the front, so a take shifts nothing.
        Waiting &first = sender.items[sender.first++];
        Item item{std::move(first.datagram), QHostAddress(source), first.unreachable,
                  first.answered};
        const qsizetype itemCost = cost(item.datagram);
        sender.bytes -= itemCost;
        --mUsed.records;
        mUsed.bytes -= itemCost;
        if (sender.waiting() == 0) {
            forget(sender);
            return item;
        }
        reclass(sender);
        // Compacts once at least 32 are taken and they make half the vector or more: with first 40
        // of 70 items, 40 are erased and 30 remain.
        if (sender.first >= kTakenKept && sender.first * 2 >= sender.items.size()) {
            sender.items.erase(sender.items.begin(),
                               sender.items.begin() + std::ptrdiff_t(sender.first));
            sender.first = 0;
        }
        // His next turn comes after everybody else's.
        mTurns.push_back(source);
        return item;
    }
    // Set here when the turns run out, so the next queued push asks for a new hand-over.
    mIdle = true;
    // The spell of losses is over: the next loss of anyone is told again.
    mLostNamed.clear();
    return std::nullopt;
}

void DatagramQueue::clear()
{
    std::lock_guard lock(mMutex);
    mSenders.clear();
    mTurns.clear();
    mClasses.fill(nullptr);
    mUsed = {};
    mIdle = true;
    mLostNamed.clear();
    mLostToName.clear();
}

void DatagramQueue::squeeze()
{
    std::lock_guard lock(mMutex);
    // An empty map is swapped with a fresh one to free its buckets; otherwise rehash(0) asks for
    // as few buckets as the remaining senders need.
    if (mSenders.empty())
        std::unordered_map<quint32, Sender>().swap(mSenders);
    else
        mSenders.rehash(0);
    mTurns.shrink_to_fit();
    mLostNamed.squeeze();
    mLostToName.squeeze();
}

QList<QHostAddress> DatagramQueue::takeLostKnown()
{
    QList<quint32> lost;
    {
        std::lock_guard lock(mMutex);
        if (mLostToName.isEmpty())
            return {};
        // The lock is held only for the swap; mLostNamed stays, so the same user is not named
        // again in this spell.
        lost.swap(mLostToName);
    }
    QList<QHostAddress> addresses;
    addresses.reserve(lost.size());
    for (quint32 address : lost)
        addresses.append(QHostAddress(address));
    return addresses;
}

DatagramQueue::Reports DatagramQueue::dueReports(bool all, Reports &totals)
{
    Reports reports{};
    for (Kind kind : {kStrangers, kKnown}) {
        // A kind is reported when drops wait and its minute is up, or when all is set; totals
        // always carry the running counts.
        if (mDropLog[kind].waiting() > 0 && (all || mDropLog[kind].due()))
            reports[kind] = mDropLog[kind].take();
        totals[kind] = mDropped[kind];
    }
    return reports;
}

void DatagramQueue::write(const Reports &reports, const Reports &totals)
{
    // One line a minute for each kind at most, whatever a flood's rate.
    if (reports[kStrangers] > 0)
        qCWarning(lcCore,
                  "datagrams dropped: the queue to the window is full (%llu since the last "
                  "line, %llu in all)",
                  reports[kStrangers], totals[kStrangers]);
    if (reports[kKnown] > 0)
        qCWarning(lcCore,
                  "datagrams of known users dropped: the queue to the window is full (%llu "
                  "since the last line, %llu in all)",
                  reports[kKnown], totals[kKnown]);
}

qsizetype DatagramQueue::size() const
{
    std::lock_guard lock(mMutex);
    return mUsed.records;
}

qsizetype DatagramQueue::senders() const
{
    std::lock_guard lock(mMutex);
    return qsizetype(mSenders.size());
}

quint64 DatagramQueue::dropped() const
{
    std::lock_guard lock(mMutex);
    return mDropped[kStrangers];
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

std::optional<qint64> DatagramQueue::reportDueIn(bool wait) const
{
    std::unique_lock lock(mMutex, std::defer_lock);
    if (wait)
        lock.lock();
    else if (!lock.try_lock())
        return std::nullopt;
    const qint64 a = mDropLog[kStrangers].dueIn();
    const qint64 b = mDropLog[kKnown].dueIn();
    // A negative value means that kind has nothing waiting: then the other's value is the answer,
    // -1 when neither waits; else the sooner one.
    if (a < 0 || b < 0)
        return std::max(a, b);
    return std::min(a, b);
}

void DatagramQueue::writeDueReports(bool all, bool wait)
{
    Reports reports{};
    Reports totals{};
    {
        std::unique_lock lock(mMutex, std::defer_lock);
        if (wait)
            lock.lock();
        else if (!lock.try_lock())
            return;
        reports = dueReports(all, totals);
    }
    write(reports, totals);
}
