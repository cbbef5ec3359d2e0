/*
 * Store picks one of three paths: a new reminder, an opened one whose date picker is shown (its
 * time can move), or one whose time is fixed. Each path looks the key up in the list. It also asks
 * FindReminderAtSameTime whether a repeating reminder of another date holds the same time of day
 * in the plan, and answers repeatConflict without touching the list if one does. Stored rows are
 * built by rowOf, which takes the editor's values and derives Date and Sort from the key.
 */
#include "reminders/ReminderSave.h"

#include "reminders/DayPlan.h"
#include "reminders/ReminderList.h"

namespace ReminderSave {

namespace {

const QString kOne = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

bool repeatsAt(const ReminderList &list, const QString &date)
{
    const int i = list.find(date);
    return i >= 0 && list.at(i).repeats();
}

ReminderRow rowOf(const Request &q, const QString &clear)
{
    ReminderRow r = q.values;
    r.Date = q.key;
    r.Clear = clear;
    // Sort comes from the key's written day, so the row's list position matches its Date.
    r.Sort = ReminderDates::Sort(ReminderDates::Read(q.key).date);
    return r;
}

// The row keeps its Clear; everything else comes from the editor.
void rewrite(ReminderList &list, int i, const Request &q)
{
    if (i >= 0)
        list.replace(i, rowOf(q, list.at(i).Clear));
}

Outcome conflict()
{
    Outcome o;
    o.repeatConflict = true;
    return o;
}

Outcome stored(bool clearCellOnly = false)
{
    Outcome o;
    o.stored = true;
    o.clearCellOnly = clearCellOnly;
    return o;
}

Outcome add(ReminderList &list, const Request &q)
{
    // The key is taken already: a repeating owner refuses the save; any other row is overwritten
    // and keeps its Clear.
    const int same = list.find(q.key);
    if (same >= 0) {
        if (list.at(same).repeats())
            return conflict();
        rewrite(list, same, q);
        return stored();
    }
    // A repeating reminder of another date at this time of day would show in the same plan row.
    const QString other = FindReminderAtSameTime(q.planKeys, ReminderDates::Read(q.key));
    if (!other.isEmpty() && repeatsAt(list, other))
        return conflict();
    list.add(rowOf(q, kZero));
    return stored();
}

Outcome updateMovable(ReminderList &list, const Request &q)
{
    const QDateTime when = ReminderDates::Parse(q.key);
    // The moment has not changed, so the row at mDate is rewritten in place and keeps its Clear.
    if (when == DayPlan::ReadDateText(q.mDate)) {
        rewrite(list, list.find(q.mDate), q);
        return stored();
    }
    // The new time belongs to another row: unless that one repeats, both the old row and that row
    // go, and the new row stands in their place.
    if (list.find(q.key) >= 0) {
        if (repeatsAt(list, q.key))
            return conflict();
        list.remove(q.mDate);
        list.remove(q.key);
    } else {
        const QString other = FindReminderAtSameTime(q.planKeys, ReminderDates::Read(q.key));
        if (!other.isEmpty() && repeatsAt(list, other))
            return conflict();
        list.remove(q.mDate);
    }
    // Clear is "1" when, to the second, now is at or past the new due moment.
    list.add(rowOf(q, LocalTime::secondOf(q.now) >= when ? kOne : kZero));
    return stored();
}

Outcome updateFixed(ReminderList &list, const Request &q)
{
    const int i = list.find(q.key);
    const bool wasRepeating = i >= 0 && list.at(i).repeats();
    // A repeating reminder that stops repeating: when its moment has passed already, it is
    // removed; otherwise it is rewritten, and clearCellOnly tells the caller that the plan shows a
    // day other than its own row's.
    if (wasRepeating && !q.values.repeats()) {
        if (LocalTime::secondOf(q.now) > ReminderDates::Parse(q.key)) {
            list.remove(i);
            return stored();
        }
        const bool otherDay = q.shownDay != ReminderDates::Read(q.mSourceDate).date;
        rewrite(list, i, q);
        return stored(otherDay);
    }
    rewrite(list, i, q);
    return stored();
}

} // namespace

QString FindReminderAtSameTime(const QStringList &planKeys, const LocalTime::Reading &when)
{
    for (const QString &key : planKeys) {
        const LocalTime::Reading t = ReminderDates::Read(key);
        // Empty cells and keys of the same date are skipped: only another date's reminder at the
        // same time counts.
        if (key.isEmpty() || !t.isValid() || t.date == when.date)
            continue;
        if (t.time == when.time)
            return key;
    }
    return QString();
}

Outcome Store(ReminderList &list, const Request &request)
{
    if (request.add)
        return add(list, request);
    return request.pickerVisible ? updateMovable(list, request) : updateFixed(list, request);
}

} // namespace ReminderSave
