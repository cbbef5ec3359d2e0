#pragma once

#include "reminders/ReminderRow.h"

#include <QAbstractTableModel>
#include <QList>

// lsvRmd: every reminder of the local user while the program runs, in order of
// their day (Sort). Columns: Date, Title, Details, Users, Application, Type,
// HostIP, Repeat, Clear, Sort.
class ReminderList : public QAbstractTableModel
{
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    void clear();
    // Placed by its Sort, after the rows of the same day.
    void add(const ReminderRow &row);
    // The first row whose Date is date, or -1.
    int find(const QString &date) const;
    const ReminderRow &at(int i) const { return mRows.at(i); }
    // Changes row i in place; a new Sort moves it to its place.
    void replace(int i, const ReminderRow &row);
    // Sets row i's Clear. The file does not keep it: no changed().
    void setClear(int i, const QString &clear);
    void remove(int i);
    // Removes the row of that Date; false when there is none.
    bool remove(const QString &date);
    const QList<ReminderRow> &rows() const { return mRows; }

signals:
    // Anything the file keeps was added, changed or removed.
    void changed();

private:
    QList<ReminderRow> mRows;
};
