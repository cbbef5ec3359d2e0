#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

// Many new files written as one: each goes to a hidden name beside its final
// one (".<name>.part", 0600), all are made durable with one sync of their
// file system (a batch of a few files with a sync of each), then each is
// renamed to its final name and the folders are synced. One sync for the lot
// instead of one per file, and a crash leaves no part-written file under a
// final name, only hidden parts.
// Files may be added from several threads at once: the hidden files are
// written by the threads that made their bytes.
class StagedFiles
{
public:
    // Up to this many files a batch syncs each of them: one sync of the whole
    // file system also waits for whatever else is pending on it, other
    // programs' files included, and costs about what a few files' own syncs cost.
    static constexpr qsizetype kSyncedOneByOneUpTo = 4;

    StagedFiles() = default;
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;
    // Removes what was staged and never put in place.
    ~StagedFiles();

    // Writes the bytes under the hidden name of the path, on the calling thread.
    void add(const QString &path, const QByteArray &bytes);
    // Once every add has returned: makes the files durable and puts each
    // under its final name; false when any could not be written or is not
    // in place.
    bool commit();

private:
    struct File
    {
        QString staged;
        QString path;
        QString folder;
    };
    // The file written under its hidden name; nothing when it could not be.
    static std::optional<File> write(const QString &path, const QByteArray &bytes);

    // Held only to note a file written or failed, never while writing.
    std::mutex mLock;
    QList<File> mFiles;
    QStringList mFolders;
    bool mWriteFailed = false;
};
