#pragma once

#include <QDate>
#include <QList>
#include <QString>

// The rules of the day plan that need no window: where a reminder goes among
// the rows, which commands its menu offers, and the key of a row.
namespace DayPlan {

// The 48 half-hour rows' minutes of the day.
QList<int> BaseTags();

struct Placement
{
    int row = -1;          // -1: not shown
    bool inserted = false; // a minute row is to be inserted at row first
};
// Where the reminder of a minute of the day goes, given the minute of each
// row (ascending; a whole hour only on the hour's own row). The same walk
// fills the plan and draws a saved reminder.
Placement Place(const QList<int> &tags, int minuteOfDay);

struct MenuState
{
    bool newOk = false;
    bool openOk = false;
    bool deleteOk = false;
    bool operator==(const MenuState &o) const = default;
};
// The right button's menu over a row.
MenuState MenuRule(bool cellFilled, bool passed);

// "MM/dd/yyyy hh:mm:00 AM/PM" of a minute of the day on a date.
QString RowKey(const QDate &date, int minuteOfDay);
// The current date and time as the editor starts a new reminder: the month's
// name, the hour on the 12-hour clock (midnight 0) and the minute without
// leading zeros, " AM" or " PM".
QString CurrentDateText(const QDateTime &now);
// Reads a Date, or a text of CurrentDateText, as the moment it stands for
// (LocalTime::at); invalid otherwise.
QDateTime ReadDateText(const QString &text);

} // namespace DayPlan
