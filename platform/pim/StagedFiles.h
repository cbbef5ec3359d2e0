#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>

// Many new files written as one: each goes to a hidden name beside its final
// one (".<name>.part", 0600), all are made durable with one sync of their
// file system (a batch of a few files with a sync of each), then each is
// renamed to its final name and the folders are synced. One sync for the lot
// instead of one per file, and a crash leaves no part-written file under a
// final name, only hidden parts.
// The hidden files are written by a thread of their own, so the caller makes
// the next file's bytes while the system makes the last one's file.
class StagedFiles
{
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;
    // Removes what was staged and never put in place.
    ~StagedFiles();

    // Hands the bytes over to be written under the hidden name of the path.
    void add(const QString &path, QByteArray bytes);
    // Waits until every file handed over is written, makes them durable and
    // puts each under its final name; false when any could not be written
    // or is not in place.
    bool commit();

private:
    struct File
    {
        QString staged;
        QString path;
        QString folder;
    };
    struct Pending
    {
        QString path;
        QByteArray bytes;
    };
    // The writer's side: false when the bytes could not be written.
    bool write(const QString &path, const QByteArray &bytes);
    void writeHandedOver();
    void finishWriting();

    QList<File> mFiles;
    QStringList mFolders;
    // What the caller handed over and the writer has not yet taken.
    std::mutex mLock;
    std::condition_variable mWake;
    QList<Pending> mPending;
    bool mClosing = false;
    bool mWriteFailed = false; // the writer's alone until it has ended
    std::thread mWriter;
};
