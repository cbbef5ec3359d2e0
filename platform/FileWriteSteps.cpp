#include "platform/FileWriteSteps.h"

#include "platform/DiskRoom.h"
#include "platform/FileLock.h"
#include "platform/PlatformLog.h"
#include "platform/UnwrittenFile.h"
#include "platform/richtext/RtfFileAppender.h"

#include <QDir>
#include <QFileInfo>

namespace FileWriteSteps {

namespace {

// The exit waits this long for a kept file another desk is adding to.
constexpr std::chrono::milliseconds kKeepWait = FileWriteQueue::kLockTry * 5;

std::function<bool()> commitGate(Progress &progress)
{
    return [&progress] {
        int expected = Running;
        return progress.compare_exchange_strong(expected, Committing);
    };
}

std::function<bool()> stillWanted(Progress &progress)
{
    return [&progress] {
        return progress.load() != Taken;
    };
}

qint64 sizeOf(const QList<QByteArray> &entries)
{
    qint64 bytes = 0;
    for (const QByteArray &entry : entries)
        bytes += entry.size();
    return bytes;
}

// Entries of the kept file, read from its first not yet written.
struct KeptPiece
{
    QList<QByteArray> entries;
    qint64 next = 0;
    bool toEnd = true;
};

// The next piece of path's kept file; Busy when another desk is at it.
Outcome readKept(const QString &path, KeptPiece *piece, QString *keptError)
{
    UnwrittenFile kept(path);
    if (!kept.lock(FileWriteQueue::kLockTry, false)) {
        if (kept.busy())
            return Outcome::Busy;
        if (!kept.missing())
            *keptError = kept.errorString();
        return Outcome::Written;
    }
    if (kept.holdsNothing()) {
        kept.remove();
        return Outcome::Written;
    }
    if (kept.kind() != UnwrittenFile::Kind::Append)
        return Outcome::Written;
    const std::optional<QList<QByteArray>> read =
        kept.read(FileWriteQueue::kBatchBytes, &piece->next);
    if (!read) {
        *keptError = kept.errorString();
        return Outcome::Written;
    }
    piece->entries = *read;
    piece->toEnd = kept.readsToEnd(piece->next);
    return Outcome::Written;
}

// The kept entries before next are in their place. True when the kept file
// holds more.
bool markKeptWritten(const QString &path, qint64 next)
{
    UnwrittenFile kept(path);
    // Another desk adds to it only for a moment.
    if (!kept.lock(FileLock::kWait, false)) {
        if (!kept.missing())
            qCWarning(lcPlatform, "%s: its written entries may be written once more: %s",
                      qUtf8Printable(kept.path()), qUtf8Printable(kept.errorString()));
        return false;
    }
    if (!kept.taken(next)) {
        qCWarning(lcPlatform, "%s: its written entries may be written once more: %s",
                  qUtf8Printable(kept.path()), qUtf8Printable(kept.errorString()));
        return true;
    }
    return QFileInfo::exists(kept.path());
}

} // namespace

Appended Append(const QString &path, const QList<QByteArray> &memory, bool keptToo, bool floor,
                Progress &progress)
{
    Appended out;
    QDir().mkpath(QFileInfo(path).absolutePath());
    FileLock lock(path);
    if (!lock.lock(FileWriteQueue::kLockTry)) {
        out.outcome = lock.busy() ? Outcome::Busy : Outcome::Failed;
        out.error = lock.errorString();
        return out;
    }
    // What was kept for the file is older than anything in memory: it goes
    // first, and memory only with its last piece.
    KeptPiece piece;
    if (keptToo || QFileInfo::exists(UnwrittenFile::PathFor(path))) {
        if (readKept(path, &piece, &out.keptError) == Outcome::Busy) {
            out.outcome = Outcome::Busy;
            return out;
        }
    }
    const bool fromKept = !piece.entries.isEmpty();
    QList<QByteArray> entries = piece.entries;
    out.memoryWritten = piece.toEnd;
    if (out.memoryWritten)
        entries += memory;
    out.keptLeft = !piece.toEnd;
    if (entries.isEmpty())
        return out;

    // Past the floor entries are dropped, kept ones too: what stops there is
    // not kept either. Those before it still go, in order.
    qsizetype fit = entries.size();
    if (floor) {
        const qint64 room = DiskRoom::Above(path, &out.error);
        qint64 used = 0;
        for (fit = 0; fit < entries.size() && used + entries.at(fit).size() <= room; ++fit)
            used += entries.at(fit).size();
    }
    const bool dropped = fit < entries.size();
    entries.resize(fit);
    if (entries.isEmpty()) {
        if (fromKept)
            out.keptLeft = markKeptWritten(path, piece.next);
        out.outcome = Outcome::NoRoom;
        return out;
    }
    RtfFileAppender::Options options;
    options.lock = &lock;
    options.mayCommit = commitGate(progress);
    options.keepGoing = stillWanted(progress);
    // Kept entries leave their file only once they are on the disk here.
    options.syncCommit = fromKept;
    QString error;
    switch (RtfFileAppender::appendRtf(path, entries, options, &error)) {
    case RtfFileAppender::Result::Appended:
        if (fromKept)
            out.keptLeft = markKeptWritten(path, piece.next);
        if (dropped) {
            // Said as the disk is now.
            DiskRoom::Above(path, &out.error);
            out.outcome = Outcome::NoRoom;
        }
        return out;
    case RtfFileAppender::Result::Abandoned:
        out.outcome = Outcome::TakenBack;
        return out;
    case RtfFileAppender::Result::Busy:
        out.outcome = Outcome::Busy;
        return out;
    case RtfFileAppender::Result::Failed:
        break;
    }
    out.outcome = Outcome::Failed;
    out.error = error;
    if (fromKept) {
        // The kept entries stay where they are; what was handed over since
        // is tried again without them.
        out.keptError = error;
        out.memoryWritten = false;
        out.keptLeft = true;
    }
    return out;
}

Result Replace(const QString &path, QList<UserFile::Planned> files,
               QFileDevice::Permissions permissions, Progress &progress)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    FileLock lock(path);
    if (!lock.lock(FileWriteQueue::kLockTry) && lock.busy())
        return {Outcome::Busy, lock.errorString()};
    // A file that cannot even be locked fails below on its own.
    const bool fromKept = files.isEmpty();
    if (fromKept) {
        UnwrittenFile kept(path);
        if (!kept.lock(FileWriteQueue::kLockTry, false)) {
            if (kept.busy())
                return {Outcome::Busy, kept.errorString()};
            return {kept.missing() ? Outcome::Written : Outcome::Failed, kept.errorString()};
        }
        qint64 next = 0;
        const std::optional<QList<QByteArray>> whole =
            kept.read(FileWriteQueue::kBatchBytes, &next);
        if (kept.kind() != UnwrittenFile::Kind::Replace || kept.holdsNothing())
            return {};
        if (!whole)
            return {Outcome::Failed, kept.errorString()};
        files = {{path, whole->value(0), {}}};
        permissions = kept.permissions();
    }
    if (!UserFile::WriteLocked(files, permissions, commitGate(progress))) {
        if (progress.load() == Taken)
            return {Outcome::TakenBack, {}};
        return {Outcome::Failed, files.last().error};
    }
    // A whole file kept by an earlier run is older than the one just written.
    for (const UserFile::Planned &file : std::as_const(files)) {
        UnwrittenFile kept(file.path);
        if (kept.lock(FileWriteQueue::kLockTry, false) &&
            kept.kind() == UnwrittenFile::Kind::Replace)
            kept.remove();
    }
    return {};
}

Result RunLocked(const QString &path, const FileWriteQueue::Locked &job, Progress &progress)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    FileLock lock(path, FileLock::Links::Follow,
                  job.create ? FileLock::Missing::Create : FileLock::Missing::Leave);
    if (!lock.lock(FileWriteQueue::kLockTry) && !lock.missing()) {
        if (lock.busy())
            return {Outcome::Busy, lock.errorString()};
        return {Outcome::Failed, lock.errorString()};
    }
    QString error;
    switch (job.run(lock, commitGate(progress), &error)) {
    case FileWriteQueue::Ran::Done:
        return {};
    case FileWriteQueue::Ran::TakenBack:
        return {Outcome::TakenBack, {}};
    case FileWriteQueue::Ran::Failed:
        break;
    }
    return {Outcome::Failed, error};
}

Result Spill(const QString &path, const QList<QByteArray> &entries, bool floor, Progress &progress)
{
    QString why;
    if (floor && !DiskRoom::Allows(path, sizeOf(entries), &why))
        return {Outcome::NoRoom, why};
    UnwrittenFile kept(path);
    if (!kept.lock(FileWriteQueue::kLockTry, true))
        return {kept.busy() ? Outcome::Busy : Outcome::Failed, kept.errorString()};
    if (kept.add(entries, commitGate(progress)))
        return {};
    if (progress.load() == Taken)
        return {Outcome::TakenBack, {}};
    return {Outcome::Failed, kept.errorString()};
}

QString KeepEntries(const QString &path, const QList<QByteArray> &entries, bool floor)
{
    QString why;
    if (floor && !DiskRoom::Allows(path, sizeOf(entries), &why))
        return why;
    UnwrittenFile kept(path);
    if (!kept.lock(kKeepWait, true) || !kept.add(entries))
        return kept.errorString();
    return {};
}

QString KeepWhole(const QString &path, const QByteArray &bytes,
                  QFileDevice::Permissions permissions)
{
    UnwrittenFile kept(path);
    if (!kept.lock(kKeepWait, true) || !kept.keepWhole(bytes, permissions))
        return kept.errorString();
    return {};
}

bool PutKeptWholeInPlace(const QString &path, QString *error)
{
    UnwrittenFile kept(path);
    if (!kept.lock(std::chrono::milliseconds(0), false)) {
        if (!kept.busy() && !kept.missing())
            *error = kept.errorString();
        return kept.missing();
    }
    if (kept.holdsNothing())
        return kept.remove();
    qint64 next = 0;
    const std::optional<QList<QByteArray>> whole = kept.read(FileWriteQueue::kBatchBytes, &next);
    if (kept.kind() != UnwrittenFile::Kind::Replace)
        return false;
    if (!whole) {
        *error = kept.errorString();
        return false;
    }
    // Tried without waiting while the kept file is held: no desk that holds
    // the target waits for this one.
    FileLock lock(path);
    QList<UserFile::Planned> files{{path, whole->value(0), {}}};
    if (!lock.lock(std::chrono::milliseconds(0)) ||
        !UserFile::WriteLocked(files, kept.permissions()))
        return false;
    kept.remove();
    return true;
}

} // namespace FileWriteSteps
