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

// Writes the user's files that other programs may hold locked (the day logs,
// the reminders file, the offline-user list) on a thread of its own, so
// that the window never waits for a lock, nor for a file that takes long to
// append to. What a held lock keeps out waits in memory, in the order it was
// handed over, and is written once the lock goes; at the exit it waits a
// short while in total and keeps the rest beside each file (UnwrittenFile),
// for the next start to write first.
//
// Writes to one file are done in the order they came; writes to different
// files do not wait for each other. Each is whole or not at all, as
// UserFile and RtfFileAppender make them, under the file's lock (FileLock).
// A write that fails for another reason than a held lock is not tried again:
// failed is told why, on the thread that owns this queue.
//
// The window's thread only ever takes a mutex that the writer holds for a few
// list operations, never while it waits for a lock or for the disk.
class FileWriteQueue : public QObject
{
    Q_OBJECT

public:
    using Failed = std::function<void(const QString &error)>;

    // How long the writer waits for a lock at a time, before it turns to
    // another file's writes and comes back.
    static constexpr std::chrono::milliseconds kLockTry{100};
    // How long it rests when every file with writes waiting is held.
    static constexpr std::chrono::milliseconds kRetry{250};
    // How long the exit waits for what is left, in all.
    static constexpr std::chrono::milliseconds kExitWait{2000};

    explicit FileWriteQueue(QObject *parent = nullptr);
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
    // The paragraphs of the RTF document rtf go at the end of the RTF
    // document in path (RtfFileAppender).
    void append(const QString &path, const QByteArray &rtf, Failed failed = {});
    // The same for documents made on the writer's thread, right before they
    // are written, so that making a large one costs the caller nothing: make
    // gives each with the file it goes to (its first one path, as a rule),
    // and they are written in that order, in the place of this call among
    // the writes handed over. make runs once, on the writer's thread or, at
    // the exit, on the thread that calls finish(); it shares nothing with
    // another call's.
    using Make = std::function<QList<UserFile::Planned>()>;
    void append(const QString &path, Make make, Failed failed = {});

    // Takes up the writes an earlier run kept beside files in folder; they
    // go before any write handed over since. A whole file whose lock is free
    // is written at once, so that what reads it next reads it new.
    void resume(const QString &folder);

    // Waits on the calling thread until every write is done or bound has
    // passed, then keeps what is left beside its file (and no longer writes
    // it). Returns why what could be neither written nor kept was lost.
    QStringList finish(std::chrono::milliseconds bound);

    // No write waits or runs.
    bool idle() const;

private:
    struct State;
    static void work(const std::shared_ptr<State> &state);

    std::shared_ptr<State> mState;
};
