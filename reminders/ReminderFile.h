#pragma once

#include "reminders/ReminderRow.h"

#include <QList>
#include <QStringList>

class AppContext;
class ReminderList;

// VL004.dat: one line per reminder, its Date, Title, Details, Users,
// Application, Type, HostIP and Repeat joined by the byte 0x81, each line
// ending with CR LF, in Windows-1252 that keeps every other character as a
// "&#N;" reference (platform/Cp1252Kept.h).
namespace ReminderFile {

inline const QChar kSeparator{0x81};
inline const QString kName = QStringLiteral("VL004.dat");

QString Path(const AppContext &ctx);

struct Parsed
{
    QList<ReminderRow> rows;
    // The numbers (from 1) of the lines that were skipped.
    QList<int> badLines;
};
// The rows of a file's text, each with Clear set against now and its Sort.
// A line with too few fields, a Date that is no whole minute or is taken
// already, a Type outside 0-6 or a Repeat other than 0/1 is skipped.
Parsed Parse(const QString &text, const QDateTime &now);
// The file's text of the rows kept on day today: those that repeat or are
// not due before today. A line break inside a field is kept as a lone LF.
QString Serialize(const QList<ReminderRow> &rows, const QDate &today);

// Fills the list from the file. Skipped lines are named to the user once and
// the file as read is kept beside it as VL004.dat.bad.
void Load(AppContext &ctx, ReminderList &list);
// Hands the kept rows to the context's FileWriteQueue, which writes them,
// readable by the user alone, without the window waiting for the file; a
// failed write keeps the old file and says so.
void Save(AppContext &ctx, const ReminderList &list);

} // namespace ReminderFile
