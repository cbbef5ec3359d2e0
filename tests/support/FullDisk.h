#pragma once

#include <QString>

#include <functional>

// A real file system that runs out of room: a small tmpfs, mounted in a mount
// namespace of a child process of its own, so nothing outside sees it.
namespace FullDisk {

struct Outcome
{
    // Empty when the check ran; else why the machine refused the tmpfs.
    QString refused;
    // What the check found wrong; empty when it passed.
    QString failure;
};

// Mounts a tmpfs of bytes at folder in a forked child and runs check there;
// check returns "" when all is well, else what it found. Only plain file
// calls belong in check: the child has no event loop and no other threads.
Outcome Run(const QString &folder, qint64 bytes, const std::function<QString()> &check);

// Takes every byte left on the file system that holds folder, with a file
// of its own there ("filler"), then gives back leave bytes of it. False when
// the disk never filled.
bool Fill(const QString &folder, qint64 leave = 0);

// A tmpfs of bytes at folder while this object lives, in a mount namespace
// that a child of its own holds open: a program started with enter() as its
// child process modifier sees the tmpfs at folder and writes to it, and this
// process reaches the same files through outside().
class Mount
{
public:
    Mount(const QString &folder, qint64 bytes);
    ~Mount();
    Mount(const Mount &) = delete;
    Mount &operator=(const Mount &) = delete;

    // Empty when the tmpfs is in place; else why the machine refused it.
    QString refused() const { return mRefused; }
    // Where this process finds path, a path as the namespace sees it.
    QString outside(const QString &path) const;
    // For QProcess::setChildProcessModifier: joins the namespace, or ends
    // the child with status 126.
    std::function<void()> enter() const;

private:
    int mHolder = -1;
    int mRelease = -1;
    int mUserNamespace = -1;
    int mMountNamespace = -1;
    QString mRefused;
};

} // namespace FullDisk
