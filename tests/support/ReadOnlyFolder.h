#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// Folders that cannot be written while this object lives, as a home on a
// disk mounted (or remounted) read-only: the folder is bound onto itself and
// the binding made read-only, which holds for root too. Each folder must exist. The mount is made
// in a mount namespace of the calling thread's own, so nothing outside this thread sees it; the
// program's files are written on that thread.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QStringList &folders);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // Empty when the folders are read-only now; else why the machine refused.
    QString refused() const { return mRefused; }

private:
    QByteArrayList mMounted;
    QString mRefused;
};
