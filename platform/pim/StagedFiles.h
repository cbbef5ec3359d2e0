#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Many new files written as one: each goes to a hidden name beside its final
// one (".<name>.part", 0600), all are made durable with one sync of their
// file system, then each is renamed to its final name and the folders are
// synced. One sync for the lot instead of one per file, and a crash leaves
// no part-written file under a final name, only hidden parts.
class StagedFiles
{
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles &) = delete;
    StagedFiles &operator=(const StagedFiles &) = delete;
    // Removes what was staged and never put in place.
    ~StagedFiles();

    // Writes the bytes under the hidden name of the path; false when they
    // could not be written.
    bool add(const QString &path, const QByteArray &bytes);
    // Makes every staged file durable and puts it under its final name;
    // false when any is not in place.
    bool commit();

private:
    struct File
    {
        QString staged;
        QString path;
        QString folder;
    };
    QList<File> mFiles;
    QStringList mFolders;
};
