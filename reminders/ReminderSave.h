#pragma once

#include "reminders/ReminderRow.h"

#include <QStringList>

class ReminderList;

// Storing what the editor holds into the reminder list, with the rule that a
// repeating reminder's time of day is never taken by another reminder.
namespace ReminderSave {

struct Request
{
    bool add = true;     // a new reminder; false: an opened one
    QString key;         // the chosen date-time, as a Date
    QString mDate;       // the text the editor started from
    QString mSourceDate; // an opened reminder: the Date of its day-plan row
    bool pickerVisible = true;
    ReminderRow values;   // Title to HostIP and Repeat
    QStringList planKeys; // the hidden keys of the day plan, top to bottom
    QDateTime now;
    QDate shownDay; // the day the plan shows
};

struct Outcome
{
    bool stored = false;
    bool repeatConflict = false;
    // The reminder stopped repeating and the plan shows another day: its cell
    // is only emptied.
    bool clearCellOnly = false;
};

Outcome Store(ReminderList &list, const Request &request);

// A key of the day plan, on another date than when, at the same time of day
// (to the second) as written; "" when there is none.
QString FindReminderAtSameTime(const QStringList &planKeys, const LocalTime::Reading &when);

} // namespace ReminderSave
