#include "platform/FileWriteQueue.h"

#include "platform/FileWriteSteps.h"
#include "platform/PlatformLog.h"
#include "platform/UnwrittenFile.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace FileWriteSteps;
using Clock = std::chrono::steady_clock;

} // namespace

struct FileWriteQueue::State
{
    // Documents still to be made, made once by whichever thread comes to
    // them first.
    struct Made
    {
        std::once_flag once;
        Make make;
        QList<UserFile::Planned> documents;
        bool claimed = false; // a writer has taken it up (under the queue's mutex)

        const QList<UserFile::Planned> &get()
        {
            std::call_once(once, [this] {
                documents = make();
                make = {};
            });
            return documents;
        }
    };

    enum class Type { Append, Replace, Locked, Make };

    struct Job
    {
        quint64 seq = 0;  // the order of hand-over
        quint32 part = 0; // a made document's place among its call's
        Type type = Type::Append;
        QList<UserFile::Planned> files; // Append: one, its bytes the entry
        QFileDevice::Permissions permissions;
        Failed failed;
        Room room = Room::Floor;
        std::shared_ptr<Made> made;
        std::shared_ptr<Locked> locked;

        qint64 bytes() const { return type == Type::Append ? files.first().bytes.size() : 0; }
        bool before(const Job &other) const
        {
            return seq < other.seq || (seq == other.seq && part < other.part);
        }
    };

    // One file's writes, in the order they came.
    struct Lane
    {
        std::deque<Job> jobs;
        qint64 bytes = 0;       // of the entries waiting in memory
        bool running = false;   // a writer is at it
        bool held = false;      // another program held it at the last try
        bool kept = false;      // its kept file may hold entries
        bool keptWhole = false; // ...or a whole file to put in place
        bool keptFailed = false;
        Failed keptTeller; // hears of kept entries that cannot be written
        bool floor = true; // its entries stop at the disk's floor (the last handed over)
        Clock::time_point retryAt;
        Clock::time_point spillAt;          // after a kept file another desk held
        std::shared_ptr<Progress> progress; // of the write in progress

        bool hasWork() const { return !jobs.empty() || (kept && !keptFailed); }
    };

    struct Task
    {
        enum class Kind { None, Write, Spill, Make } kind = Kind::None;
        QString path;
        std::vector<Job> batch;
        bool keptToo = false;
        bool floor = true;
        bool keptWhole = false; // the batch is empty: the whole file kept beside goes in place
        std::shared_ptr<Made> made;
        quint64 seq = 0;
        std::shared_ptr<Progress> progress;
    };

    std::mutex mutex;
    std::condition_variable wake;    // the writers: new work, or stop
    std::condition_variable settled; // finish(): a writer is done with a step
    std::map<QString, Lane> lanes;
    quint64 nextSeq = 1;
    int writers = 0; // started
    int alive = 0;
    bool stop = false;
    bool exiting = false; // finish() is taking what is left: no new steps
    bool floorTold = false;
    bool quiet = false; // the owner is going: nothing is told any more
    QObject *receiver = nullptr;
    // Told on the owner's thread at its next turn, in order.
    std::vector<std::function<void()>> notices;

    void startWriters(const std::shared_ptr<State> &self)
    {
        while (writers < kWriters) {
            ++writers;
            ++alive;
            std::thread(work, self).detach();
        }
    }

    void notice(std::function<void()> told)
    {
        if (quiet)
            return;
        notices.push_back(std::move(told));
        if (receiver && notices.size() == 1)
            QMetaObject::invokeMethod(
                receiver, [this] { tellNotices(); }, Qt::QueuedConnection);
    }

    // A write handed over by the owner's thread: a list operation under the
    // mutex, the writers started on the first.
    void hand(const std::shared_ptr<State> &self, const QString &path, Job job)
    {
        std::lock_guard lock(mutex);
        startWriters(self);
        add(path, std::move(job));
    }

    void tellFailure(const Failed &failed, const QString &error)
    {
        if (quiet)
            qCWarning(lcPlatform, "%s", qUtf8Printable(error));
        else if (failed)
            notice([failed, error] { failed(error); });
    }

    void tellNotices()
    {
        std::vector<std::function<void()>> told;
        {
            std::lock_guard lock(mutex);
            told.swap(notices);
            if (quiet)
                return;
        }
        for (const auto &notice : told)
            notice();
    }

    void insert(const QString &path, Job job)
    {
        Lane &lane = lanes[path];
        const auto at = std::find_if(lane.jobs.begin(), lane.jobs.end(),
                                     [&](const Job &j) { return job.before(j); });
        lane.bytes += job.bytes();
        lane.jobs.insert(at, std::move(job));
    }

    void add(const QString &path, Job job)
    {
        job.seq = nextSeq++;
        Lane &lane = lanes[path];
        if (job.type == Type::Replace) {
            // An older whole file that has not started is this one's past.
            const bool frontRuns = lane.running;
            for (auto it = lane.jobs.begin(); it != lane.jobs.end();) {
                const bool started = frontRuns && it == lane.jobs.begin();
                it = it->type == Type::Replace && !started ? lane.jobs.erase(it) : std::next(it);
            }
        }
        if (job.type == Type::Append || job.type == Type::Make)
            lane.floor = job.room == Room::Floor;
        lane.bytes += job.bytes();
        lane.jobs.push_back(std::move(job));
        wake.notify_all();
    }

    bool idleLocked() const
    {
        return std::all_of(lanes.begin(), lanes.end(),
                           [](const auto &l) { return !l.second.running && !l.second.hasWork(); });
    }

    void dropIfDone(const QString &path)
    {
        const auto it = lanes.find(path);
        if (it != lanes.end() && !it->second.running && !it->second.hasWork())
            lanes.erase(it);
    }

    // The leading entries of a lane, up to limit bytes (one at least).
    static std::vector<Job> leadingEntries(const Lane &lane, qint64 limit)
    {
        std::vector<Job> batch;
        qint64 bytes = 0;
        for (const Job &job : lane.jobs) {
            if (job.type != Type::Append || (!batch.empty() && bytes + job.bytes() > limit))
                break;
            batch.push_back(job);
            bytes += job.bytes();
        }
        return batch;
    }

    Task pick(Clock::time_point now)
    {
        Task task;
        if (exiting)
            return task;
        // A held file's entries past the bound go to its kept file first:
        // that keeps memory bounded however long it is held.
        for (auto &[path, lane] : lanes) {
            if (lane.running || !lane.held || lane.bytes <= kHeldBytes || lane.spillAt > now)
                continue;
            std::vector<Job> batch = leadingEntries(lane, std::numeric_limits<qint64>::max());
            if (batch.empty())
                continue;
            task.kind = Task::Kind::Spill;
            task.path = path;
            task.batch = std::move(batch);
            return begin(task, lane);
        }
        for (auto &[path, lane] : lanes) {
            if (lane.running || !lane.hasWork() || lane.retryAt > now)
                continue;
            if (!lane.jobs.empty() && lane.jobs.front().type == Type::Make)
                continue; // waits for its documents
            task.kind = Task::Kind::Write;
            task.path = path;
            task.keptToo = lane.kept && !lane.keptFailed;
            task.keptWhole = lane.keptWhole && task.keptToo;
            const bool entries = !lane.jobs.empty() && lane.jobs.front().type == Type::Append;
            const bool whole = !lane.jobs.empty() && lane.jobs.front().type == Type::Replace;
            if (entries)
                task.batch = leadingEntries(lane, kBatchBytes);
            // Kept entries go before any other write (a queue read for
            // delivery sees them); a whole file handed over since is newer
            // than the one kept.
            else if (whole || (!lane.jobs.empty() && !task.keptToo))
                task.batch = {lane.jobs.front()};
            return begin(task, lane);
        }
        for (auto &[path, lane] : lanes) {
            for (const Job &job : lane.jobs) {
                if (job.type != Type::Make || job.made->claimed)
                    continue;
                job.made->claimed = true;
                task.kind = Task::Kind::Make;
                task.path = path;
                task.made = job.made;
                task.seq = job.seq;
                return task;
            }
        }
        return task;
    }

    Task begin(Task &task, Lane &lane)
    {
        task.floor = task.batch.empty()
                         ? lane.floor
                         : std::any_of(task.batch.begin(), task.batch.end(),
                                       [](const Job &j) { return j.room == Room::Floor; });
        lane.running = true;
        lane.progress = std::make_shared<Progress>(Running);
        task.progress = lane.progress;
        return task;
    }

    // When a writer may have something to do again.
    std::optional<Clock::time_point> nextRetry() const
    {
        std::optional<Clock::time_point> next;
        for (const auto &[path, lane] : lanes) {
            if (!lane.running && lane.hasWork() && (!next || lane.retryAt < *next))
                next = lane.retryAt;
        }
        return next;
    }

    void removeJobs(Lane &lane, const std::vector<Job> &batch)
    {
        for (const Job &done : batch) {
            const auto it = std::find_if(lane.jobs.begin(), lane.jobs.end(), [&](const Job &j) {
                return j.seq == done.seq && j.part == done.part;
            });
            if (it == lane.jobs.end())
                continue;
            lane.bytes -= it->bytes();
            lane.jobs.erase(it);
        }
    }

    // One telling for the entries of one write, however many they are.
    void tellBatch(const std::vector<Job> &batch, const QString &error)
    {
        const auto first =
            std::find_if(batch.begin(), batch.end(), [](const Job &j) { return bool(j.failed); });
        if (first == batch.end())
            return;
        const qsizetype more =
            std::count_if(batch.begin(), batch.end(), [](const Job &j) { return bool(j.failed); }) -
            1;
        tellFailure(first->failed,
                    more > 0 ? error + QStringLiteral(" (and %1 more entries)").arg(more) : error);
    }

    void noRoom(const std::vector<Job> &batch, const QString &why, const Failed &keptTeller)
    {
        qCWarning(lcPlatform, "entries not written: %s", qUtf8Printable(why));
        if (floorTold)
            return;
        floorTold = true;
        const QString told = why + QStringLiteral(". No more is written to the conversation "
                                                  "logs until there is room.");
        if (std::any_of(batch.begin(), batch.end(), [](const Job &j) { return bool(j.failed); }))
            tellBatch(batch, told);
        else
            tellFailure(keptTeller, told);
    }

    void held(Lane &lane)
    {
        lane.held = true;
        lane.retryAt = Clock::now() + kRetry;
    }

    void wrote(Lane &lane, const Task &task, const Appended &appended)
    {
        if (!appended.keptError.isEmpty() && !lane.keptFailed) {
            lane.keptFailed = true;
            tellFailure(lane.keptTeller,
                        QStringLiteral("What was kept to be written to %1 later could not be "
                                       "written: %2")
                            .arg(QDir::toNativeSeparators(task.path), appended.keptError));
        }
        // A write that never got to the kept file (the log still held, or
        // taken back by the exit) says nothing of what it holds.
        if (appended.outcome != Outcome::Busy && appended.outcome != Outcome::TakenBack)
            lane.kept = appended.keptLeft && !lane.keptFailed;
        switch (appended.outcome) {
        case Outcome::Busy:
            held(lane);
            return;
        case Outcome::TakenBack:
            return;
        case Outcome::Written:
            lane.held = false;
            floorTold = false;
            break;
        case Outcome::NoRoom:
            noRoom(appended.memoryWritten ? task.batch : std::vector<Job>(), appended.error,
                   lane.keptTeller);
            break;
        case Outcome::Failed:
            if (!appended.memoryWritten && !appended.keptError.isEmpty())
                return; // tried again without the kept entries
            tellBatch(task.batch, appended.error);
            break;
        }
        if (appended.memoryWritten)
            removeJobs(lane, task.batch);
    }

    void finished(const Task &task, const Result &result)
    {
        Lane &lane = lanes[task.path];
        switch (result.outcome) {
        case Outcome::Busy:
            if (task.kind == Task::Kind::Spill)
                lane.spillAt = Clock::now() + kRetry;
            else
                held(lane);
            return;
        case Outcome::TakenBack:
            return;
        case Outcome::NoRoom:
            noRoom(task.batch, result.error, lane.keptTeller);
            break;
        case Outcome::Failed:
            if (task.kind == Task::Kind::Spill) {
                // The entries stay in memory, to be tried again.
                qCWarning(lcPlatform, "entries for %s not kept aside: %s",
                          qUtf8Printable(task.path), qUtf8Printable(result.error));
                lane.spillAt = Clock::now() + kRetry;
                return;
            }
            tellBatch(task.batch, result.error);
            break;
        case Outcome::Written:
            if (task.kind == Task::Kind::Spill) {
                lane.kept = true;
                lane.keptFailed = false;
            } else {
                lane.held = false;
                if (task.keptWhole)
                    lane.kept = lane.keptWhole = false; // it went in place
            }
            for (const Job &job : task.batch) {
                if (job.type == Type::Locked && job.locked->done)
                    notice(job.locked->done);
            }
            break;
        }
        removeJobs(lane, task.batch);
    }

    // The made documents of the call seq take its place, each in the line
    // of its own file; a call the exit has taken is left to the exit.
    void expand(const QString &path, quint64 seq, const std::shared_ptr<Made> &made)
    {
        Lane &lane = lanes[path];
        const auto at = std::find_if(lane.jobs.begin(), lane.jobs.end(), [&](const Job &j) {
            return j.seq == seq && j.type == Type::Make;
        });
        if (at == lane.jobs.end())
            return;
        const Failed failed = at->failed;
        const Room room = at->room;
        lane.jobs.erase(at);
        quint32 part = 0;
        for (const UserFile::Planned &document : made->documents) {
            Job entry;
            entry.seq = seq;
            entry.part = ++part;
            entry.files = {document};
            entry.failed = failed;
            entry.room = room;
            insert(document.path, std::move(entry));
        }
    }

    void run(Task &task, std::unique_lock<std::mutex> &lock)
    {
        lock.unlock();
        Appended appended;
        Result result;
        QList<QByteArray> entries;
        for (const Job &job : task.batch) {
            if (job.type == Type::Append)
                entries.append(job.files.first().bytes);
        }
        switch (task.kind) {
        case Task::Kind::Make:
            task.made->get();
            break;
        case Task::Kind::Spill:
            result = Spill(task.path, entries, task.floor, *task.progress);
            break;
        case Task::Kind::Write:
            if (appends(task))
                appended = Append(task.path, entries, task.keptToo, task.floor, *task.progress);
            else if (task.batch.empty())
                result = Replace(task.path, {}, {}, *task.progress);
            else if (task.batch.front().type == Type::Replace)
                result = Replace(task.path, task.batch.front().files,
                                 task.batch.front().permissions, *task.progress);
            else
                result = RunLocked(task.path, *task.batch.front().locked, *task.progress);
            break;
        case Task::Kind::None:
            break;
        }
        lock.lock();
        if (task.kind == Task::Kind::Make) {
            expand(task.path, task.seq, task.made);
        } else {
            Lane &lane = lanes[task.path];
            lane.running = false;
            if (task.kind == Task::Kind::Write && appends(task))
                wrote(lane, task, appended);
            else
                finished(task, result);
        }
        dropIfDone(task.path);
        settled.notify_all();
        wake.notify_all();
    }

    // A write of entries (or of the entries kept beside the file).
    static bool appends(const Task &task)
    {
        return task.batch.empty() ? !task.keptWhole : task.batch.front().type == Type::Append;
    }
};

FileWriteQueue::FileWriteQueue(QObject *parent)
    : QObject(parent)
    , mState(std::make_shared<State>())
{
    mState->receiver = this;
}

FileWriteQueue::~FileWriteQueue()
{
    {
        // Those who would hear of a write may be gone already: what they
        // were to be told is logged.
        std::lock_guard lock(mState->mutex);
        mState->receiver = nullptr;
        mState->quiet = true;
    }
    for (const QString &lost : finish(std::chrono::milliseconds(0)))
        qCWarning(lcPlatform, "%s", qUtf8Printable(lost));
    std::unique_lock lock(mState->mutex);
    mState->stop = true;
    mState->wake.notify_all();
    // A writer still inside a step ends it on its own; it holds its state.
    mState->settled.wait_for(lock, kLockTry * 2, [this] { return mState->alive == 0; });
}

void FileWriteQueue::work(const std::shared_ptr<State> &state)
{
    std::unique_lock lock(state->mutex);
    while (!state->stop) {
        State::Task task = state->pick(Clock::now());
        if (task.kind == State::Task::Kind::None) {
            state->settled.notify_all();
            const std::optional<Clock::time_point> next = state->nextRetry();
            if (next && !state->exiting)
                state->wake.wait_until(lock, *next);
            else
                state->wake.wait(lock);
            continue;
        }
        state->run(task, lock);
    }
    --state->alive;
    state->settled.notify_all();
}

void FileWriteQueue::replace(const QString &path, const QByteArray &bytes, Failed failed,
                             QFileDevice::Permissions permissions)
{
    replace(QList<UserFile::Planned>{{path, bytes, {}}}, std::move(failed), permissions);
}

void FileWriteQueue::replace(const QList<UserFile::Planned> &files, Failed failed,
                             QFileDevice::Permissions permissions)
{
    if (files.isEmpty())
        return;
    State::Job job;
    job.type = State::Type::Replace;
    job.files = files;
    job.permissions = permissions;
    job.failed = std::move(failed);
    std::lock_guard lock(mState->mutex);
    mState->startWriters(mState);
    mState->add(files.first().path, std::move(job));
}

void FileWriteQueue::append(const QString &path, const QByteArray &rtf, Failed failed, Room room)
{
    State::Job job;
    job.files = {{path, rtf, {}}};
    job.failed = std::move(failed);
    job.room = room;
    mState->hand(mState, path, std::move(job));
}

void FileWriteQueue::append(const QString &path, Make make, Failed failed)
{
    State::Job job;
    job.type = State::Type::Make;
    job.files = {{path, {}, {}}};
    job.made = std::make_shared<State::Made>();
    job.made->make = std::move(make);
    job.failed = std::move(failed);
    mState->hand(mState, path, std::move(job));
}

void FileWriteQueue::locked(const QString &path, Locked locked, Failed failed)
{
    State::Job job;
    job.type = State::Type::Locked;
    job.files = {{path, {}, {}}};
    job.locked = std::make_shared<Locked>(std::move(locked));
    job.failed = std::move(failed);
    mState->hand(mState, path, std::move(job));
}

void FileWriteQueue::resume(const QString &folder, Failed failed)
{
    QList<std::pair<QString, bool>> waiting; // the target, and whether a whole file waits
    for (const QString &keptPath : UnwrittenFile::In(folder)) {
        const QString target = UnwrittenFile::TargetOf(keptPath);
        const std::optional<UnwrittenFile::Kind> kind = UnwrittenFile::KindOf(keptPath);
        // A whole file is read soon after the start (the reminders, the
        // users met): where nobody holds it, it is put in place now, before
        // that read; else it waits with the rest. Entries are left where
        // they are for the writers, which take them a piece at a time.
        QString error;
        if (kind == UnwrittenFile::Kind::Replace &&
            FileWriteSteps::PutKeptWholeInPlace(target, &error))
            continue;
        if (!error.isEmpty() && failed)
            failed(error);
        waiting.append({target, kind == UnwrittenFile::Kind::Replace});
    }
    if (waiting.isEmpty())
        return;
    std::lock_guard lock(mState->mutex);
    mState->startWriters(mState);
    for (const auto &[target, whole] : std::as_const(waiting)) {
        State::Lane &lane = mState->lanes[target];
        lane.kept = true;
        lane.keptWhole = whole;
        lane.keptFailed = false;
        lane.keptTeller = failed;
    }
    mState->wake.notify_all();
}

QStringList FileWriteQueue::finish(std::chrono::milliseconds bound)
{
    std::map<QString, State::Lane> left;
    {
        std::unique_lock lock(mState->mutex);
        // Held files may yet come free within the bound.
        mState->settled.wait_for(lock, bound, [this] { return mState->idleLocked(); });
        mState->exiting = true;
        // A write not yet making itself part of its file is taken back; one
        // that is, is waited for: it ends in a moment, and its entries are
        // then where they belong.
        for (auto &[path, lane] : mState->lanes) {
            int expected = Running;
            if (lane.running)
                lane.progress->compare_exchange_strong(expected, Taken);
        }
        mState->settled.wait_for(lock, kExitWait, [this] {
            return std::none_of(mState->lanes.begin(), mState->lanes.end(), [](const auto &l) {
                return l.second.running && l.second.progress->load() == Committing;
            });
        });
        for (auto &[path, lane] : mState->lanes) {
            if (!lane.jobs.empty())
                left[path].jobs = std::exchange(lane.jobs, {});
            lane.bytes = 0;
        }
        for (auto it = mState->lanes.begin(); it != mState->lanes.end();)
            it = it->second.running ? std::next(it) : mState->lanes.erase(it);
    }
    // What is still to be made is made here, out of the lock: a writer may
    // be making it now, and this waits for that.
    std::map<QString, std::vector<State::Job>> keep;
    for (auto &[path, lane] : left) {
        for (State::Job &job : lane.jobs) {
            if (job.type != State::Type::Make) {
                keep[path].push_back(std::move(job));
                continue;
            }
            quint32 part = 0;
            for (const UserFile::Planned &document : job.made->get()) {
                State::Job entry;
                entry.seq = job.seq;
                entry.part = ++part;
                entry.files = {document};
                entry.room = job.room;
                keep[document.path].push_back(std::move(entry));
            }
        }
    }
    mState->tellNotices();
    QStringList lost;
    const auto lose = [&lost](const QString &target, const QString &error) {
        if (!error.isEmpty())
            lost.append(QStringLiteral("What could not be written to %1 could not be kept "
                                       "either: %2")
                            .arg(QDir::toNativeSeparators(target), error));
    };
    for (auto &[path, jobs] : keep) {
        std::stable_sort(jobs.begin(), jobs.end(),
                         [](const State::Job &a, const State::Job &b) { return a.before(b); });
        QList<QByteArray> entries;
        bool floor = false;
        for (const State::Job &job : jobs) {
            if (job.type == State::Type::Append) {
                entries.append(job.files.first().bytes);
                floor = floor || job.room == Room::Floor;
            } else if (job.type == State::Type::Locked) {
                if (job.locked->keep)
                    lose(path, job.locked->keep());
            } else {
                // The files of a set are each kept as a whole file of their own.
                for (const UserFile::Planned &file : job.files)
                    lose(file.path,
                         FileWriteSteps::KeepWhole(file.path, file.bytes, job.permissions));
            }
        }
        if (!entries.isEmpty())
            lose(path, FileWriteSteps::KeepEntries(path, entries, floor));
    }
    {
        std::lock_guard lock(mState->mutex);
        mState->exiting = false;
        mState->wake.notify_all();
    }
    return lost;
}

bool FileWriteQueue::idle() const
{
    std::lock_guard lock(mState->mutex);
    return mState->idleLocked();
}

bool FileWriteQueue::waiting(const QString &path) const
{
    std::lock_guard lock(mState->mutex);
    const auto it = mState->lanes.find(path);
    return it != mState->lanes.end() && (it->second.running || it->second.hasWork());
}

qint64 FileWriteQueue::waitingBytes() const
{
    std::lock_guard lock(mState->mutex);
    qint64 bytes = 0;
    for (const auto &[path, lane] : mState->lanes)
        bytes += lane.bytes;
    return bytes;
}
