#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>

// The daily conversation log: one RTF document a day, "LOG@YYYYMMDD.rtf" in
// the log folder, to which every conversation window appends one entry when
// its conversation is kept. An entry is an "Entry Time : #...#" line, the
// writer's label line, the conversation with its own formats and pictures,
// and an empty line.
//
// An entry costs what the entry costs: the day's document is read no further than
// its font and colour tables and its last entry; older entries are copied unread.
// A day file that cannot take an entry safely is left as it was.
class ChatLogFile
{
public:
    static QString FileName(const QDate &day);

    // Appends one entry to the file of when's day in folder, creating the
    // folder (one level) and the file as needed. On failure returns false with
    // a description in error; the old file is kept.
    static bool AppendEntry(const QString &folder, const QString &label, const QByteArray &bodyRtf,
                            const QDateTime &when, QString *error = nullptr);

    // The same in two steps, for a writer that appends elsewhere (a
    // FileWriteQueue): the path of when's day file in folder, the folder made
    // (one level) as needed, or "" with why in error; and the entry as an RTF
    // document of its own, whose paragraphs go at the end of that file.
    static QString DayFile(const QString &folder, const QDate &day, QString *error = nullptr);
    static QByteArray EntryRtf(const QString &label, const QByteArray &bodyRtf,
                               const QDateTime &when);
};
