/*
 * Answers look-ups of child folders in the data folder from a cached listing keyed on the folder's
 * path and modification time. find() stats the folder, calls read() only when stillRight() refuses
 * the cache, then tries the exact name before the case-folded map.
 */
#include "core/DataFolderListing.h"

#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace {

// Far longer than a tick of the clock a local file system stamps changes with.
constexpr time_t kListingSettleSeconds = 1;

bool modifiedAt(const QString &folder, timespec &modified)
{
    struct stat st
    {
    };
    // A missing path or a non-directory gives "" without touching the cache.
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    modified = st.st_mtim;
    return true;
}

bool sameTime(const timespec &a, const timespec &b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool DataFolderListing::stillRight(const QString &dataFolder, const timespec &modified) const
{
    return mTrusted && dataFolder == mFolder && sameTime(modified, mModified);
}

void DataFolderListing::read(const QString &dataFolder, const timespec &modified)
{
    mFolder = dataFolder;
    mModified = modified;
    mNames.clear();
    mByFolded.clear();
    QDirIterator it(dataFolder, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString folder = it.fileName();
        mNames.insert(folder);
        QString &first = mByFolded[folder.toCaseFolded()];
        // Keeps the least name in QString order, so "Bob" wins over "bob" whatever order the
        // iterator yields.
        if (first.isEmpty() || folder < first)
            first = folder;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Example: changed at 100.2 s and read at 100.9 s, the difference in whole seconds is 0, so
    // the next find() reads again.
    mTrusted = now.tv_sec - modified.tv_sec >= kListingSettleSeconds;
}

QString DataFolderListing::find(const QString &dataFolder, const QString &name)
{
    timespec modified{};
    if (!modifiedAt(dataFolder, modified))
        return {};
    if (!stillRight(dataFolder, modified))
        read(dataFolder, modified);
    if (mNames.contains(name))
        return name;
    return mByFolded.value(name.toCaseFolded());
}
