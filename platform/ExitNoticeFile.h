#pragma once

#include <QString>
#include <QStringList>

// Room on the disk, taken while the program starts, for the notices of its
// exit. An exit that fails because the disk is full cannot grow any file, not
// even the settings that would keep its notices; it can still write over bytes
// that a file already holds. So the file is made its full size at start, filled
// with blanks, and an exit writes its lines over the blanks.
class ExitNoticeFile
{
public:
    static constexpr qint64 kRoom = 16 * 1024;

    explicit ExitNoticeFile(QString path);

    // The lines an earlier exit wrote, oldest first; the room is blank again
    // afterwards (and made when it was missing). A room that is whole and
    // blank already is not written.
    QStringList Take();
    // Writes one line into the room, synced. False when the room is missing or full.
    bool Add(const QString &line);

private:
    bool Blank();

    const QString mPath;
    qint64 mUsed = 0;
};
