#pragma once

#include "platform/UserFile.h"

#include <QByteArray>
#include <QFileDevice>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>

class FileLock;

// Writes the user's files that other programs may hold locked (the day logs,
// the offline message queues, the settings, the reminders file, the
// offline-user list) on threads of its own, so that the window never waits
// for a lock, nor for a file that takes long to write, nor for the disk.
//
// Each file has a line of its own: its writes are done in the order they
// came, and everything that waits for it when its turn comes is written
// together, under one lock and with one sync (up to kBatchBytes at a time).
// A few writers (kWriters) serve the lines, so a large file's writes never
// hold back another file's; documents still to be made are made by whichever
// writer is free, while another writes. Each write is whole or not at all, as
// UserFile and RtfFileAppender make them, under the file's lock (FileLock).
//
// While another program holds a file, what waits for it stays in memory up
// to kHeldBytes; past it the entries go to the file kept beside it
// (UnwrittenFile), which is written first once the lock goes, a piece at a
// time, each piece leaving the kept file only once it is in its place. At the
// exit the writers get kExitWait in all; what is left (also a write under way
// that has not yet become part of its file) goes to the kept files, for the
// next start (resume()) or whichever run frees the file first.
//
// What peers can make this copy write unasked (entries added to a file's
// end) stops at the disk's free-space floor (DiskRoom): past it the entries
// are dropped and the first caller's failure says so, once until there is
// room again.
//
// A write that fails for another reason than a held lock is not tried again:
// failed is told why, on the thread that owns this queue, once for the
// entries of one write.
//
// Grows with the files that have writes waiting (one line each, gone once
// written) and, per held file, up to kHeldBytes of entries; one hand-over
// costs a list operation under a mutex that the writers hold only for list
// operations, never while they wait for a lock or for the disk.
class FileWriteQueue : public QObject
{
    Q_OBJECT

public:
    using Failed = std::function<void(const QString &error)>;

    // How long a writer waits for a lock at a time, before it turns to
    // another file's writes and comes back.
    static constexpr std::chrono::milliseconds kLockTry{100};
    // How long a held file is left alone before the next try.
    static constexpr std::chrono::milliseconds kRetry{250};
    // How long the exit waits for what is left, in all.
    static constexpr std::chrono::milliseconds kExitWait{2000};
    // What waits in memory for a file another program holds.
    static constexpr qint64 kHeldBytes = 1 << 20;
    // What one write of one file takes at most.
    static constexpr qint64 kBatchBytes = 16 << 20;
    static constexpr int kWriters = 3;

    explicit FileWriteQueue(QObject *parent = nullptr);
    // What waits then is kept, as at the exit, without waiting.
    ~FileWriteQueue() override;

    // bytes take the place of path's file. A replace of the same files that
    // has not started yet is dropped: this one holds everything it would have.
    void replace(const QString &path, const QByteArray &bytes, Failed failed = {},
                 QFileDevice::Permissions permissions = {});
    // A set of files written together under the first one's lock, as
    // UserFile::WriteAll writes them; failed is told when the last of them
    // could not be written.
    void replace(const QList<UserFile::Planned> &files, Failed failed = {},
                 QFileDevice::Permissions permissions = {});
    // Whether an entry stops at the disk's free-space floor: what peers can
    // make the copy write unasked (a day log) does; what the user wrote
    // himself (a message queued for a colleague) does not.
    enum class Room { Floor, Any };
    // The paragraphs of the RTF document rtf go at the end of the RTF
    // document in path (RtfFileAppender).
    void append(const QString &path, const QByteArray &rtf, Failed failed = {},
                Room room = Room::Floor);
    // The same for documents made on a writer's thread, right before they
    // are written, so that making a large one costs the caller nothing: make
    // gives each with the file it goes to (its first one path, as a rule),
    // and they are written in that order, in the place of this call among
    // the writes handed over. make runs once, on a writer's thread or, at the
    // exit, on the thread that calls finish(); it shares nothing with another
    // call's.
    using Make = std::function<QList<UserFile::Planned>()>;
    void append(const QString &path, Make make, Failed failed = {});

    // A write of the caller's own under path's lock, in its place among the
    // writes to path: one whose new content depends on what the file holds
    // (the settings), or a read that must see every write handed over
    // before it (a queue taken for delivery).
    enum class Ran { Done, Failed, TakenBack };
    struct Locked
    {
        // On a writer's thread, path locked. mayCommit is asked right before
        // the step that makes the change (false: leave the file as it was,
        // and answer TakenBack); error says why a write Failed.
        std::function<Ran(FileLock &lock, const std::function<bool()> &mayCommit, QString *error)>
            run;
        // On this queue's thread, once run is Done.
        std::function<void()> done;
        // At the exit, when run never was Done: keeps what it was to write
        // (on the thread that calls finish()); "" or why it could not.
        std::function<QString()> keep;
        // A missing file is made to be locked; else run finds none, unlocked.
        bool create = true;
    };
    void locked(const QString &path, Locked job, Failed failed = {});

    // Takes up the writes kept beside the files in folder; they go before
    // any write handed over since. A whole file whose lock is free is
    // written at once, so that what reads it next reads it new. failed hears
    // of kept writes that cannot be read or written.
    void resume(const QString &folder, Failed failed = {});

    // Waits on the calling thread until every write is done or bound has
    // passed, then keeps what is left beside its file (and no longer writes
    // it). Returns why what could be neither written nor kept was lost.
    QStringList finish(std::chrono::milliseconds bound);

    // No write waits or runs.
    bool idle() const;
    // A write to path waits here (in memory, or in its kept file this run
    // knows of).
    bool waiting(const QString &path) const;
    // The bytes of the entries that wait in memory.
    qint64 waitingBytes() const;

private:
    struct State;
    static void work(const std::shared_ptr<State> &state);

    std::shared_ptr<State> mState;
};
