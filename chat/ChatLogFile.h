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
// The day's document is read whole and written whole through a QSaveFile, so a
// failed write leaves yesterday's entries as they were.
class ChatLogFile
{
public:
    static QString FileName(const QDate &day);

    // Appends one entry to the file of when's day in folder, creating the
    // folder (one level) and the file as needed. On failure returns false with
    // the system's description in error; the old file is kept.
    static bool AppendEntry(const QString &folder, const QString &label, const QByteArray &bodyRtf,
                            const QDateTime &when, QString *error = nullptr);
};
