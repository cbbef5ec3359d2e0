#pragma once

#include "platform/FileWriteQueue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>

// The steps of FileWriteQueue's writers, each on one file and out of the
// queue's lock: they wait for file locks and for the disk.
//
// Each write in progress has a step: the exit may take it back (Taken) only
// until the writer has begun making it part of its file (Committing); a write
// taken back leaves its file as it was, and the exit keeps what it held.
namespace FileWriteSteps {

enum Step : int { Running, Committing, Taken };
using Progress = std::atomic<int>;

enum class Outcome {
    Written,
    Busy,      // another program holds the file (or its kept file)
    Failed,    // error says why
    TakenBack, // the exit took it
    NoRoom,    // past the disk's free-space floor: dropped
};

struct Appended
{
    Outcome outcome = Outcome::Written;
    QString error;
    bool memoryWritten = false; // the entries handed over this run went too
    bool keptLeft = false;      // the kept file holds more after this write
    QString keptError;          // its entries cannot be written (said once)
};

// The entries kept beside path go first, a piece at a time; memory goes
// after the last of them, in the same write (keptToo: look at the kept file).
// floor: the entries stop at the disk's free-space floor.
Appended Append(const QString &path, const QList<QByteArray> &memory, bool keptToo, bool floor,
                Progress &progress);

struct Result
{
    Outcome outcome = Outcome::Written;
    QString error;
};

// A whole file or a set of them (the first one's lock stands for the set);
// a whole file kept beside the first goes, as it is older. With no files,
// the whole file kept beside path is put in place.
Result Replace(const QString &path, QList<UserFile::Planned> files,
               QFileDevice::Permissions permissions, Progress &progress);

Result RunLocked(const QString &path, const FileWriteQueue::Locked &job, Progress &progress);

// Entries that wait for a held file go to its kept file.
Result Spill(const QString &path, const QList<QByteArray> &entries, bool floor, Progress &progress);

// The exit's: entries added to path's kept file, a whole file kept as one.
QString KeepEntries(const QString &path, const QList<QByteArray> &entries, bool floor);
QString KeepWhole(const QString &path, const QByteArray &bytes,
                  QFileDevice::Permissions permissions);

// At the start: a whole file kept beside path is put in place when nobody
// holds it. True when it was (or when nothing waited), false when it waits.
bool PutKeptWholeInPlace(const QString &path, QString *error);

} // namespace FileWriteSteps
