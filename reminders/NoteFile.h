#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

class AppContext;

// One sticky note on disk: "<seconds>.nte" in the notes folder of the data
// folder, Windows-1252 text holding the title, the separator 0x81 and the text;
// a character the code page lacks is kept as a "&#N;" reference (Cp1252Kept).
namespace NoteFile {

// Notes bigger than this are never read.
inline constexpr qint64 kMaxBytes = 1024 * 1024;
inline constexpr QChar kSeparator = QChar(0x81);

struct Note
{
    QString title;
    QString text;
};

// "<data folder>/Notes".
QString Folder(const AppContext &ctx);
// Creates the notes folder when it is missing.
bool LoadNotesFolder(const AppContext &ctx);

// Whether a file name is listed as a note: it ends in "nte", in lower case.
bool IsListedName(const QString &fileName);
// Whether a path names a note this copy may open or delete: a file name ending
// in "nte" directly inside the notes folder. Paths from the settings or the
// list go through here before any use.
bool IsNotePath(const AppContext &ctx, const QString &path);

// Title up to the first separator, the text all after it; no separator: all title.
Note Parse(const QString &content);
// The bytes of a note file: the title without surrounding spaces and without
// separators, the separator, the text as typed.
QByteArray Compose(const QString &title, const QString &text);

// The short name of a note in the list and in its window's captions.
QString ListTitle(const QString &title, const QString &text);
// Spaces (only spaces) removed at both ends.
QString TrimSpaces(const QString &s);

// The name number of a note saved at a local time: seconds from 1970 as if
// the local time were UTC.
qint64 EpochSeconds(const QDateTime &local);

enum class ReadResult { Ok, Missing, TooLarge, Failed };
// The whole file as text; Missing for a missing or empty file.
ReadResult Read(const QString &path, QString &content);
// The message for a note file too large to read.
QString TooLargeMessage(const QString &path);

// Writes a new note file named by the first free number from seconds on,
// never a name in `avoid`; returns its path, or "" when the write failed
// (then nothing was replaced), with the reason in error.
QString WriteNew(const AppContext &ctx, qint64 seconds, const QString &avoid, const QString &title,
                 const QString &text, QString *error);

} // namespace NoteFile
