#pragma once

#include <QHash>
#include <QSet>
#include <QString>

#include <ctime>

// The names of the folders in the data folder, read once and read again only
// when the folder has changed since. Every user who comes on line asks for his
// queue folder, and reading the whole data folder for each of them costs more
// than everything else a log-in does.
//
// The folder's modification time tells whether the names are still right. A
// change made within the same tick of the file system's clock as the reading
// would leave that time as it was, so names read less than a second after the
// last change are not trusted and are read again next time.
//
// It keeps the names of the data folder's folders, as many as there are (one
// per recipient something waits for, and the few of the program). A log-in
// costs a look at the folder's time and a look-up; only a change to the
// folder costs a new reading of it.
class DataFolderListing
{
public:
    // The child folder of dataFolder named name: name itself when that folder
    // exists, else the first in name order that differs from it only in case;
    // "" when there is none.
    QString find(const QString &dataFolder, const QString &name);

private:
    bool stillRight(const QString &dataFolder, const timespec &modified) const;
    void read(const QString &dataFolder, const timespec &modified);

    QString mFolder;
    timespec mModified{};
    bool mTrusted = false;
    QSet<QString> mNames;
    // Case-folded name: the first folder in name order with that name.
    QHash<QString, QString> mByFolded;
};
