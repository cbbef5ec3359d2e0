#include "ReadOnlyFolder.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>

ReadOnlyFolder::ReadOnlyFolder(const QStringList &folders)
{
    // The test program's own namespace holds for all its threads; without
    // one, only this thread moves to a new namespace, and nothing is shared back.
    const bool ownMounts = qgetenv("VELMORA_TEST_OWN_MOUNTS") == "1";
    if (!ownMounts && (::unshare(CLONE_NEWNS) != 0 ||
                       ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)) {
        mRefused = QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    for (const QString &folder : folders) {
        const QByteArray at = QFile::encodeName(folder);
        if (::mount(at.constData(), at.constData(), nullptr, MS_BIND, nullptr) != 0) {
            mRefused = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
        mMounted.append(at);
        if (::mount(nullptr, at.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) !=
            0) {
            mRefused = QString::fromLocal8Bit(std::strerror(errno));
            return;
        }
    }
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    for (const QByteArray &at : std::as_const(mMounted))
        ::umount2(at.constData(), MNT_DETACH);
}
