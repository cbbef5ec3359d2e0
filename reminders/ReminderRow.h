#pragma once

#include "platform/LocalTime.h"

#include <QDateTime>
#include <QString>

// One reminder of the local user: every field is text, as the reminders file
// keeps it. Date identifies the reminder everywhere.
struct ReminderRow
{
    QString Date;        // "MM/dd/yyyy hh:mm:ss AM/PM"
    QString Title;       // kind 0
    QString Details;     // kinds 0 and 1
    QString Users;       // kind 1: display names, ";"-joined
    QString Application; // kind 2: program or document; kind 3: web address
    QString Type;        // "0" to "6"
    QString HostIP;      // kind 1: the users' addresses, ";"-joined
    QString Repeat;      // "1": every day from its own date on
    QString Clear;       // "1": its time of day has passed or it has run
    QString Sort;        // "yyyyMMdd" of Date; orders the list

    bool repeats() const { return Repeat == QLatin1String("1"); }
    int kind() const;
};

// What a reminder does when it is due; the code is its Type.
enum class ReminderKind {
    RemindMe,
    RemindUser,
    RunApplication,
    OpenWebsite,
    LogOff,
    ShutDown,
    Reboot
};
inline constexpr int kReminderKinds = 7;

namespace ReminderKinds {
// "Remind Me", "Remind user", ... as the editor lists them; "" outside 0-6.
QString Caption(int kind);
// "REMINDME", "REMINDUSER", ...; "" outside 0-6.
QString PictureKey(int kind);
// Log off, shut down and reboot end the desktop session.
bool EndsSession(int kind);
// "Log off Computer", "Shut down Computer", "Reboot Computer"; "" otherwise.
QString SessionText(int kind);
// The day plan's text of a reminder.
QString CellText(const ReminderRow &row);
// Line breaks of a text written on one line: each becomes two spaces.
QString OneLine(const QString &text);
} // namespace ReminderKinds

// The date and time texts the reminders exchange, always in the C locale so
// that they read back the same whatever the desktop's regional settings. A
// text is a reading of the local clock; the moment it stands for is
// LocalTime::at's, like every other date and time the program reads.
namespace ReminderDates {
// "MM/dd/yyyy hh:mm:ss AM/PM": a reminder's Date and the clock's due key, as
// the clock shows the moment t.
QString Key(const QDateTime &t);
// The same of a day and a time of day, also one the clock never shows.
QString Key(const QDate &date, const QTime &time);
// "MMM dd,yyyy hh:mm:ss AM/PM": the time the reminder window shows, the
// month and AM/PM in the region's language (not read back).
QString Display(const QDateTime &t);
// "yyyyMMdd".
QString Sort(const QDate &d);
// A Date as written: its day and its time on the local clock; invalid when
// the text is not one.
LocalTime::Reading Read(const QString &text);
// The moment a Date stands for: 02:30 on the night the clocks skip that hour
// is 03:30; invalid when the text is not one.
QDateTime Parse(const QString &text);
// The whole minute of a moment.
QDateTime Minute(const QDateTime &t);
} // namespace ReminderDates
