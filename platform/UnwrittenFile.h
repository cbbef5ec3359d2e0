#pragma once

#include "platform/FileLock.h"

#include <QByteArray>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// What could not be written to a file yet, kept beside it as ".NAME.unwritten"
// so that it is written later, in this run or the next: either the whole file
// to put in its place, or the entries to add to its end, oldest first. Hidden,
// so that no folder listing of ours takes it for a log, a note or a queue of
// its own; never reached through a symbolic link.
//
// Entries are added to its end and taken from its start a piece at a time,
// each step durable when it returns, so that neither costs more than the
// piece, however much waits: an entry leaves the file only once it is
// written where it belongs (taken()), and an entry added is there for the
// next start even when this run is killed. Each step is taken under the
// kept file's own lock, so two desks on one home add to it and take from it
// in turn; its target's lock is never asked for while this one is held.
//
// Grows with what waits for a held file; bounded by the disk's free-space
// floor (DiskRoom) of whoever adds to it.
class UnwrittenFile
{
public:
    enum class Kind : quint8 { Replace = 1, Append = 2 };

    static QString PathFor(const QString &target);
    // The target of a kept file's name; "" when the name is not one.
    static QString TargetOf(const QString &keptPath);
    // The names of the kept files in folder (no links).
    static QStringList In(const QString &folder);

    explicit UnwrittenFile(const QString &target);
    UnwrittenFile(const UnwrittenFile &) = delete;
    UnwrittenFile &operator=(const UnwrittenFile &) = delete;

    // Locks the kept file, waiting at most wait; create makes an empty one
    // when there is none. False with why in errorString(), and missing() or
    // busy() where that is why. A kept file of an older build is turned
    // into this form first.
    bool lock(std::chrono::milliseconds wait, bool create);
    void unlock();
    bool missing() const { return mLock.missing(); }
    bool busy() const { return mLock.busy(); }
    QString errorString() const { return mError; }
    QString path() const { return mPath; }

    // Under the lock: what the file holds.
    bool holdsNothing() const { return mTaken >= mEnd; }
    Kind kind() const { return mKind; }
    QFileDevice::Permissions permissions() const { return mPermissions; }
    qint64 waitingBytes() const { return mEnd - mTaken; }
    // next, from read(), is past the last entry the file held when read.
    bool readsToEnd(qint64 next) const { return next >= mEnd; }
    // What kind of kept file keptPath is, read without its lock; nothing
    // when it is none of ours.
    static std::optional<Kind> KindOf(const QString &keptPath);

    // The entries not yet taken, from the first on, as many as make up
    // maxBytes (one at least); next is where the ones after them start.
    std::optional<QList<QByteArray>> read(qint64 maxBytes, qint64 *next);
    // Everything before next is where it belongs: the file forgets it, and
    // goes when nothing is left.
    bool taken(qint64 next);
    // Adds entries at the end (an Append file, or a new one). mayCommit,
    // when given, is asked right before they become part of the file: false
    // leaves the file as it was.
    bool add(const QList<QByteArray> &entries, const std::function<bool()> &mayCommit = {});
    // The whole file to put in the target's place (a Replace file, or a new one).
    bool keepWhole(const QByteArray &bytes, QFileDevice::Permissions permissions);
    // Removes the kept file.
    bool remove();

private:
    bool fail(const QString &what, int error);
    bool readHeader();
    bool setAside();
    bool writeEnds(qint64 taken, qint64 end);
    bool convertOlder();

    const QString mPath;
    FileLock mLock;
    QString mError;
    Kind mKind = Kind::Append;
    QFileDevice::Permissions mPermissions;
    qint64 mTaken = 0;
    qint64 mEnd = 0;
};
