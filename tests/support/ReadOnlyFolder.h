#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// Folders that cannot be written while this object lives, as a home on a
// disk mounted (or remounted) read-only: the folder is bound onto itself and
// the binding made read-only, which holds for root too. Each folder must exist. The mount is made
// in the test program's own mount namespace (TestMain), which all its threads share and nothing
// outside it sees; where it has none, in one of the calling thread's own, and the program's files
// must then be written on that thread.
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
