#pragma once

#include "platform/FileLock.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFileDevice>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Writes a whole file so that it is either all there or not touched at all.
// The bytes go to a new file beside the target; every write is checked, the
// data is synced to the disk, and only then does the new file take the
// target's name. On any failure (a full disk above all) the new file is
// removed, the old one stays exactly as it was, and errorString() says why.
//
// Nothing is buffered in between: a write that cannot land fails at once,
// not later in a flush nobody checks.
//
// A target that is a symbolic link is written through the link: the new file
// is made beside the link's target and takes the target's name, and the link
// stays. A link that leads nowhere is refused, and errorString() says so.
// A file of the program's own (Links::Refuse) is never written through a
// link: the new file takes the link's place.
//
// The new file is hidden (".name.XXXXXX") and locked while it is written, so
// that RemoveLeftovers() at the next start tells one a crash left behind from
// one another copy is writing.
class UserFile
{
public:
    // permissions: those of the new file; empty keeps the old file's, or for
    // a new one read and write for the user and what the umask lets others have.
    explicit UserFile(QString path, QFileDevice::Permissions permissions = {},
                      FileLock::Links links = FileLock::Links::Follow);
    ~UserFile(); // a file never committed is removed
    UserFile(const UserFile &) = delete;
    UserFile &operator=(const UserFile &) = delete;

    bool open();
    // Every byte or a failure; after one failure every later call fails.
    bool write(QByteArrayView bytes);
    // The same at a place already written (a header whose figures are
    // known only at the end); the next write() still goes to the end.
    bool writeAt(qint64 offset, QByteArrayView bytes);
    // Waits until what was written is on the disk; commit() after it costs
    // only the rename.
    bool syncData();
    // Syncs, closes and renames. False leaves the old file as it was. The
    // new file stays locked (flock) until this object goes.
    bool commit();
    void cancel();

    QString errorString() const { return mError; }

    // The whole file in one call; error (when given) says why it failed.
    static bool Write(const QString &path, QByteArrayView bytes, QString *error = nullptr,
                      QFileDevice::Permissions permissions = {},
                      FileLock::Links links = FileLock::Links::Follow);

    // One file of a set written together.
    struct Planned
    {
        QString path;
        QByteArray bytes;
        QString error; // why it was not written; "" once it was
    };
    // Writes every file of the set as Write does, each whole or not at all and
    // each on its own, but with the syncs shared: the data of all is sent to
    // the disk before the first is waited for, and each folder is synced once
    // after all the renames. On a busy disk a set then costs about what one
    // file does, not one wait per file. True when every file was written.
    //
    // The first file of the set stands for the set: it is locked (FileLock)
    // while the set is written, so that of two copies on one home each leaves
    // a whole set of its own, never one file of each.
    static bool WriteAll(QList<Planned> &files);
    // The same with the set's lock already held by the caller. mayCommit, when
    // given, is asked before the first rename: false writes nothing (and
    // leaves every error empty).
    static bool WriteLocked(QList<Planned> &files, QFileDevice::Permissions permissions = {},
                            const std::function<bool()> &mayCommit = {});

    // Removes the hidden new files that writes cut short by a crash left in
    // folder: those whose name, without the leading dot and the six letters
    // after it, matches one of names (wildcards). A file that a write (of
    // this copy or another on the same home) still holds is left. Returns how
    // many were removed.
    static int RemoveLeftovers(const QString &folder, const QStringList &names);

private:
    bool fail(const QString &what, int error);
    // Syncs, closes and renames; the folder is left to the caller.
    bool commitFile();

    const QString mPath;
    QString mTarget; // mPath through its links
    const QFileDevice::Permissions mPermissions;
    const FileLock::Links mLinks;
    QString mTemporary;
    int mFd = -1;
    int mHeld = -1; // the new file's lock, kept from the rename until this object goes
    QString mError;
};
