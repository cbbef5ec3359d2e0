#include "platform/FileWriteQueue.h"

#include "platform/FileLock.h"
#include "platform/PlatformLog.h"
#include "platform/UnwrittenFile.h"
#include "platform/richtext/RtfFileAppender.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

using Kind = UnwrittenFile::Kind;

enum class Outcome { Written, Busy, Failed, Abandoned };

// Where the write in progress stands: the exit may take it back only until
// the writer has begun the step that makes it part of the file.
enum Step : int { Running, Committing, Taken };

} // namespace

struct FileWriteQueue::State
{
    // Documents still to be made (append with a Make), made once by
    // whichever thread comes to them first.
    struct Made
    {
        std::once_flag once;
        Make make;
        QList<UserFile::Planned> documents;

        const QList<UserFile::Planned> &get()
        {
            std::call_once(once, [this] {
                documents = make();
                make = {};
            });
            return documents;
        }
    };

    struct Job
    {
        quint64 id = 0;
        Kind kind = Kind::Replace;
        QList<UserFile::Planned> files; // Append: one, its bytes the entry
        QFileDevice::Permissions permissions;
        Failed failed;
        std::shared_ptr<Made> made; // Append: the entries still to be made

        QString path() const { return files.first().path; }
    };

    std::mutex mutex;
    std::condition_variable wake;    // the writer: new work, or stop
    std::condition_variable settled; // finish(): the writer has nothing left it can do now
    std::deque<Job> jobs;
    quint64 nextId = 1;
    quint64 running = 0; // the id of the job the writer is at, 0 for none
    std::atomic<int> step{Running};
    bool stop = false;
    bool ended = false; // the writer's thread has returned
    QObject *receiver = nullptr;

    void add(Job job)
    {
        std::lock_guard lock(mutex);
        job.id = nextId++;
        if (job.kind == Kind::Replace) {
            // An older whole file that has not started is this one's past.
            std::erase_if(jobs, [&](const Job &j) {
                return j.kind == Kind::Replace && j.id != running && j.path() == job.path();
            });
        }
        jobs.push_back(std::move(job));
        wake.notify_all();
    }

    // The made documents of job id take its place, each a write of its own;
    // a job the exit has taken is left to the exit.
    void expand(quint64 id)
    {
        const auto at =
            std::find_if(jobs.begin(), jobs.end(), [&](const Job &j) { return j.id == id; });
        if (at == jobs.end())
            return;
        std::vector<Job> writes;
        for (const UserFile::Planned &document : at->made->get())
            writes.push_back({nextId++, Kind::Append, {document}, {}, at->failed, {}});
        jobs.insert(jobs.erase(at), writes.begin(), writes.end());
    }

    // Failures wait here for the owner's thread, which takes them at its next
    // turn, or at the end of finish() when there is no next turn.
    std::vector<std::pair<Failed, QString>> failures;

    void tell(const Failed &failed, const QString &error)
    {
        if (!failed)
            return;
        std::lock_guard lock(mutex);
        failures.emplace_back(failed, error);
        if (receiver && failures.size() == 1)
            QMetaObject::invokeMethod(
                receiver, [this] { tellFailures(); }, Qt::QueuedConnection);
    }

    void tellFailures()
    {
        std::vector<std::pair<Failed, QString>> told;
        {
            std::lock_guard lock(mutex);
            told.swap(failures);
        }
        for (const auto &[failed, error] : told)
            failed(error);
    }

    bool mayCommit()
    {
        int expected = Running;
        return step.compare_exchange_strong(expected, Committing);
    }

    Outcome run(const Job &job)
    {
        QString error;
        const std::function<bool()> commit = [this] {
            return mayCommit();
        };
        QDir().mkpath(QFileInfo(job.path()).absolutePath());
        if (job.kind == Kind::Append) {
            RtfFileAppender::Options options;
            options.lockWait = kLockTry;
            options.mayCommit = commit;
            switch (
                RtfFileAppender::appendRtf(job.path(), job.files.first().bytes, options, &error)) {
            case RtfFileAppender::Result::Appended:
                return Outcome::Written;
            case RtfFileAppender::Result::Busy:
                return Outcome::Busy;
            case RtfFileAppender::Result::Abandoned:
                return Outcome::Abandoned;
            case RtfFileAppender::Result::Failed:
                break;
            }
            tell(job.failed, error);
            return Outcome::Failed;
        }
        FileLock lock(job.path());
        if (!lock.lock(kLockTry) && lock.busy())
            return Outcome::Busy;
        // A file that cannot even be locked fails below on its own.
        QList<UserFile::Planned> files = job.files;
        if (UserFile::WriteLocked(files, job.permissions, commit))
            return Outcome::Written;
        if (step.load() == Taken)
            return Outcome::Abandoned;
        if (!files.last().error.isEmpty())
            tell(job.failed, files.last().error);
        return Outcome::Failed;
    }
};

FileWriteQueue::FileWriteQueue(QObject *parent)
    : QObject(parent)
    , mState(std::make_shared<State>())
{
    mState->receiver = this;
    std::thread(work, mState).detach();
}

FileWriteQueue::~FileWriteQueue()
{
    std::unique_lock lock(mState->mutex);
    mState->receiver = nullptr;
    mState->stop = true;
    mState->step = Taken;
    mState->wake.notify_all();
    // A writer still inside a write ends it on its own; it holds its state.
    mState->settled.wait_for(lock, kLockTry * 2, [this] { return mState->ended; });
}

void FileWriteQueue::work(const std::shared_ptr<State> &state)
{
    std::unique_lock lock(state->mutex);
    QSet<QString> held; // files found locked in this round
    while (!state->stop) {
        const auto next = std::find_if(state->jobs.begin(), state->jobs.end(),
                                       [&](const auto &j) { return !held.contains(j.path()); });
        if (next == state->jobs.end()) {
            state->settled.notify_all();
            if (state->jobs.empty())
                state->wake.wait(lock);
            else
                state->wake.wait_for(lock, kRetry);
            held.clear();
            continue;
        }
        const State::Job job = *next;
        state->running = job.id;
        state->step = Running;
        lock.unlock();
        if (job.made) {
            job.made->get();
            lock.lock();
            state->running = 0;
            state->expand(job.id);
            continue;
        }
        const Outcome outcome = state->run(job);
        lock.lock();
        state->running = 0;
        if (outcome == Outcome::Busy) {
            held.insert(job.path());
            continue;
        }
        // A job the exit took stays where it is, and is kept by the exit.
        if (outcome == Outcome::Abandoned)
            continue;
        std::erase_if(state->jobs, [&](const State::Job &j) { return j.id == job.id; });
        if (state->jobs.empty())
            state->settled.notify_all();
    }
    state->ended = true;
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
    mState->add({0, Kind::Replace, files, permissions, std::move(failed), {}});
}

void FileWriteQueue::append(const QString &path, const QByteArray &rtf, Failed failed)
{
    mState->add({0, Kind::Append, {{path, rtf, {}}}, {}, std::move(failed), {}});
}

void FileWriteQueue::append(const QString &path, Make make, Failed failed)
{
    auto made = std::make_shared<State::Made>();
    made->make = std::move(make);
    mState->add({0, Kind::Append, {{path, {}, {}}}, {}, std::move(failed), std::move(made)});
}

void FileWriteQueue::resume(const QString &folder)
{
    std::deque<State::Job> taken;
    for (const QString &keptPath : UnwrittenFile::In(folder)) {
        const std::optional<UnwrittenFile> kept = UnwrittenFile::Read(keptPath);
        const QString target = UnwrittenFile::TargetOf(keptPath);
        if (!kept) {
            qCWarning(lcPlatform, "%s is no kept write, and is left alone",
                      qUtf8Printable(keptPath));
            continue;
        }
        // A whole file is read soon after the start (the reminders, the
        // users met): where nobody holds it, it is put in place now, before
        // that read; else it waits with the rest.
        if (kept->kind == Kind::Replace) {
            FileLock lock(target);
            QList<UserFile::Planned> files{{target, kept->parts.first(), {}}};
            if (lock.lock(std::chrono::milliseconds(0)) &&
                UserFile::WriteLocked(files, kept->permissions)) {
                QFile::remove(keptPath);
                continue;
            }
        }
        // Only what has left the disk is taken: the exit keeps it again if
        // it is still not written then, and nothing is written twice.
        if (!QFile::remove(keptPath)) {
            qCWarning(lcPlatform, "%s could not be taken up", qUtf8Printable(keptPath));
            continue;
        }
        if (kept->kind == Kind::Replace) {
            taken.push_back(
                {0, Kind::Replace, {{target, kept->parts.first(), {}}}, kept->permissions, {}, {}});
            continue;
        }
        for (const QByteArray &entry : kept->parts)
            taken.push_back({0, Kind::Append, {{target, entry, {}}}, {}, {}, {}});
    }
    if (taken.empty())
        return;
    std::lock_guard lock(mState->mutex);
    for (State::Job &job : taken)
        job.id = mState->nextId++;
    // Older than anything handed over since; a whole file handed over since
    // is newer than the kept one, which then has nothing left to say.
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        const bool superseded =
            it->kind == Kind::Replace &&
            std::any_of(mState->jobs.begin(), mState->jobs.end(),
                        [&](const State::Job &j) { return j.path() == it->path(); });
        if (!superseded)
            mState->jobs.push_front(*it);
    }
    mState->wake.notify_all();
}

QStringList FileWriteQueue::finish(std::chrono::milliseconds bound)
{
    std::deque<State::Job> left;
    {
        std::unique_lock lock(mState->mutex);
        // Held files may yet come free within the bound.
        mState->settled.wait_for(lock, bound,
                                 [this] { return mState->jobs.empty() || mState->ended; });
        int expected = Running;
        // A write already making itself part of its file is done.
        const bool inFile =
            mState->running != 0 && !mState->step.compare_exchange_strong(expected, Taken);
        for (const State::Job &job : mState->jobs) {
            if (!(inFile && job.id == mState->running))
                left.push_back(job);
        }
        mState->jobs.clear();
    }
    // What is still to be made is made here, out of the lock: the writer may
    // be making it now, and this waits for that.
    for (auto it = left.begin(); it != left.end();) {
        if (!it->made) {
            ++it;
            continue;
        }
        const std::shared_ptr<State::Made> made = it->made;
        it = left.erase(it);
        for (const UserFile::Planned &document : made->get())
            it = std::next(left.insert(it, {0, Kind::Append, {document}, {}, {}, {}}));
    }
    mState->tellFailures();
    QStringList lost;
    // One kept file per file, its writes in the order they came.
    while (!left.empty()) {
        const State::Job first = left.front();
        const QString target = first.path();
        const QString keptPath = UnwrittenFile::PathFor(target);
        UnwrittenFile kept;
        kept.kind = first.kind;
        kept.permissions = first.permissions;
        if (first.kind == Kind::Append) {
            // What an earlier run kept and this one never took up goes first.
            if (const std::optional<UnwrittenFile> earlier = UnwrittenFile::Read(keptPath);
                earlier && earlier->kind == Kind::Append)
                kept.parts = earlier->parts;
        }
        std::deque<State::Job> rest;
        for (const State::Job &job : left) {
            if (job.path() != target || job.kind != first.kind) {
                rest.push_back(job);
                continue;
            }
            if (job.kind == Kind::Append) {
                kept.parts.append(job.files.first().bytes);
                continue;
            }
            // The files of a set are each kept as a whole file of their own.
            kept.parts = {job.files.first().bytes};
            for (qsizetype i = 1; i < job.files.size(); ++i)
                rest.push_back({0, Kind::Replace, {job.files.at(i)}, job.permissions, {}, {}});
        }
        left = std::move(rest);
        QString error;
        if (!kept.Write(keptPath, &error))
            lost.append(QStringLiteral("What could not be written to %1 could not be kept "
                                       "either: %2")
                            .arg(QDir::toNativeSeparators(target), error));
    }
    return lost;
}

bool FileWriteQueue::idle() const
{
    std::lock_guard lock(mState->mutex);
    return mState->jobs.empty();
}
