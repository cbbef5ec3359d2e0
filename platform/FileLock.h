#pragma once

#include <QString>

#include <chrono>

// Keeps other copies of the program off a file while this one reads it and
// writes it anew: two desks on one home (a home on a file server) that end at
// the same moment would otherwise each read the old file, add their part and
// put their file in its place, and the one that comes second drops the
// other's part.
//
// The lock is flock() on the file itself, which a file server's clients take
// as a lock on the whole file (Linux turns it into a byte-range lock on NFS).
// Since whole files are replaced by a rename, a waiter may find, once it gets
// the lock, that the name now belongs to a new file: it then locks that one.
// A missing file is created empty to have something to lock; for every file
// locked so (the settings, the day logs, the reminders, the offline-user list)
// an empty file means what no file means.
class FileLock
{
public:
    // How long a lock is waited for: other copies hold it only for one write.
    static constexpr std::chrono::milliseconds kWait{10000};

    // What a name that is a symbolic link gets. The user's files are locked
    // (and written) at the link's target; a file of the program's own, kept
    // under a hidden name beside them, is never reached through a link: a
    // link found there is no file of ours.
    enum class Links { Follow, Refuse };
    // Whether a missing file is made to have something to lock.
    enum class Missing { Create, Leave };

    explicit FileLock(QString path, Links links = Links::Follow, Missing missing = Missing::Create);
    ~FileLock();
    FileLock(const FileLock &) = delete;
    FileLock &operator=(const FileLock &) = delete;

    // Waits for the lock. False, with why in errorString(), when the file
    // cannot be opened or created, or another copy held it for all of kWait.
    // A file system that offers no locks gets the writes unlocked, as before.
    bool lock(std::chrono::milliseconds wait = kWait);
    void unlock();

    // The locked file (through any link), open for reading and, where the
    // file lets us, for writing; -1 while not locked.
    int handle() const { return mFd; }
    bool writable() const { return mWritable; }
    QString path() const { return mPath; }
    QString errorString() const { return mError; }
    // The lock failed because another copy held it, not because of the file.
    bool busy() const { return mBusy; }
    // The lock failed because there is no file (Missing::Leave), or only a
    // link where links are refused.
    bool missing() const { return mMissing; }

private:
    bool fail(const QString &what, int error);
    bool open();
    bool stillNamed() const;

    QString mPath;
    const Links mLinks;
    const Missing mMissingFile;
    QString mError;
    int mFd = -1;
    bool mWritable = false;
    bool mBusy = false;
    bool mMissing = false;
};
