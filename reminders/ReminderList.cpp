/*
 * A flat table model over the reminder rows, kept in ascending Sort order so that the pane can
 * walk them day by day. Rows enter only through add, which binary-searches their place; replace,
 * remove and clear keep that order too. Every change that the file keeps emits changed() after the
 * model's own begin/end or dataChanged signals, and the subsystem saves on it; setClear alone is
 * silent.
 */
#include "reminders/ReminderList.h"

#include <algorithm>

namespace {

const char *const kHeaders[] = {"Date", "Title",  "Details", "Users", "Application",
                                "Type", "HostIP", "Repeat",  "Clear", "Sort"};
constexpr int kColumns = 10;

// Column index to field, in the order of kHeaders; an index outside 0-9 gives an empty string.
QString field(const ReminderRow &r, int column)
{
    const QString *fields[kColumns] = {&r.Date, &r.Title,  &r.Details, &r.Users, &r.Application,
                                       &r.Type, &r.HostIP, &r.Repeat,  &r.Clear, &r.Sort};
    return column >= 0 && column < kColumns ? *fields[column] : QString();
}

} // namespace

int ReminderList::rowCount(const QModelIndex &parent) const
{
    // A table with no children: only the invisible root has rows.
    return parent.isValid() ? 0 : int(mRows.size());
}

int ReminderList::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant ReminderList::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= mRows.size())
        return {};
    return field(mRows.at(index.row()), index.column());
}

QVariant ReminderList::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section >= kColumns)
        return {};
    return QString::fromLatin1(kHeaders[section]);
}

void ReminderList::clear()
{
    beginResetModel();
    mRows.clear();
    endResetModel();
    emit changed();
}

void ReminderList::add(const ReminderRow &row)
{
    // Needs mRows sorted by Sort. upper_bound returns the first row whose Sort is greater, so rows
    // with Sorts "a", "b", "b" take a new "b" at index 3, after its own day.
    const auto at =
        std::upper_bound(mRows.cbegin(), mRows.cend(), row.Sort,
                         [](const QString &s, const ReminderRow &r) { return s < r.Sort; });
    const int i = int(at - mRows.cbegin());
    beginInsertRows({}, i, i);
    mRows.insert(i, row);
    endInsertRows();
    emit changed();
}

int ReminderList::find(const QString &date) const
{
    for (int i = 0; i < mRows.size(); ++i) {
        if (mRows.at(i).Date == date)
            return i;
    }
    return -1;
}

void ReminderList::replace(int i, const ReminderRow &row)
{
    if (i < 0 || i >= mRows.size())
        return;
    // A new Sort can break the order, so the row is removed and inserted again at its place; that
    // emits changed() twice.
    if (mRows.at(i).Sort != row.Sort) {
        remove(i);
        add(row);
        return;
    }
    mRows[i] = row;
    emit dataChanged(index(i, 0), index(i, kColumns - 1));
    emit changed();
}

void ReminderList::setClear(int i, const QString &clear)
{
    if (i < 0 || i >= mRows.size() || mRows.at(i).Clear == clear)
        return;
    mRows[i].Clear = clear;
    emit dataChanged(index(i, 0), index(i, kColumns - 1));
}

void ReminderList::remove(int i)
{
    if (i < 0 || i >= mRows.size())
        return;
    beginRemoveRows({}, i, i);
    mRows.removeAt(i);
    endRemoveRows();
    emit changed();
}

bool ReminderList::remove(const QString &date)
{
    const int i = find(date);
    // find gives -1 for an absent Date, and remove(-1) returns at once.
    remove(i);
    return i >= 0;
}
