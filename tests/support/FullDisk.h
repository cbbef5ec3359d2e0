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
// of its own there. False when the disk never filled.
bool Fill(const QString &folder);

} // namespace FullDisk
