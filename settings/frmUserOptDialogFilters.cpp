/*
 * Builds the Filters page as two tabs, one per filter list, each a tree view beside Add, Edit and
 * Delete buttons. It routes their clicks, selection changes, double-clicks and keys to handlers.
 * The views only picture mOpt's two FilterLists: selection changes are copied back by
 * TakeSelection, and deletions run mOpt's delete handlers and then redraw both views. The widgets
 * must exist, through BuildFiltersPage, before ConnectFilters runs, since every connection uses
 * their pointers.
 */
#include "settings/frmUserOptDialog.h"

#include "settings/frmUserOpt.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// The Filters page: the two filter lists, their buttons and keys. Adding and
// editing an entry is the entry dialog's, reached through ShowFilterUpdate.

void frmUserOptDialog::ConnectFilters()
{
    // Each button is bound to the list whose tab holds it, and the lambda passes that view, so one
    // handler serves both lists.
    connect(cmdUsrAdd, &QPushButton::clicked, this, [this] { FilterAdd(lsvFilterUsers); });
    connect(cmdGrpAdd, &QPushButton::clicked, this, [this] { FilterAdd(lsvFilterGrps); });
    connect(cmdUsrEdit, &QPushButton::clicked, this, [this] { FilterEdit(lsvFilterUsers); });
    connect(cmdGrpEdit, &QPushButton::clicked, this, [this] { FilterEdit(lsvFilterGrps); });
    connect(cmdUsrDel, &QPushButton::clicked, this, [this] { FilterDelete(lsvFilterUsers); });
    connect(cmdGrpDel, &QPushButton::clicked, this, [this] { FilterDelete(lsvFilterGrps); });
    // Each selection change is copied into the matching FilterList at once, so mOpt's delete
    // handlers, which read the list's own selection flags, act on the rows the user sees.
    connect(lsvFilterUsers, &QTreeWidget::itemSelectionChanged, this,
            [this] { TakeSelection(lsvFilterUsers, mOpt.lsvFilterUsers); });
    connect(lsvFilterGrps, &QTreeWidget::itemSelectionChanged, this,
            [this] { TakeSelection(lsvFilterGrps, mOpt.lsvFilterGrps); });
    // Double-clicking a user row turns Apply on, in mOpt and on the button, before opening the
    // entry; with nothing selected it does nothing.
    connect(lsvFilterUsers, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (lsvFilterUsers->selectedItems().isEmpty())
            return;
        mOpt.cmdApply.Enabled = true;
        cmdApply->setEnabled(true);
        FilterEdit(lsvFilterUsers);
    });
    // A group row's double-click goes straight to FilterEdit, which sends nothing when no row is
    // selected.
    connect(lsvFilterGrps, &QTreeWidget::itemDoubleClicked, this,
            [this] { FilterEdit(lsvFilterGrps); });
}

// The mode is chosen by comparing pointers: any view other than the users view counts as the
// groups view.
QString frmUserOptDialog::FilterMode(const QTreeWidget *view) const
{
    return view == lsvFilterUsers ? QStringLiteral("User") : QStringLiteral("Group");
}

QWidget *frmUserOptDialog::BuildFiltersPage()
{
    auto *fraFilters = new QWidget;
    tbsFilterList = new QTabWidget;
    tbsFilterList->addTab(BuildFilterFrame(QStringLiteral("Specify the list of Users here:"),
                                           lsvFilterUsers, {&cmdUsrAdd, &cmdUsrEdit, &cmdUsrDel}),
                          QStringLiteral("Filter &Users"));
    tbsFilterList->addTab(BuildFilterFrame(QStringLiteral("Specify the list of Groups here:"),
                                           lsvFilterGrps, {&cmdGrpAdd, &cmdGrpEdit, &cmdGrpDel}),
                          QStringLiteral("Filter &Groups"));
    // Headers come from the FilterLists and need the view pointers that BuildFilterFrame has just
    // written, so these lines must follow the addTab calls.
    lsvFilterUsers->setHeaderLabels({mOpt.lsvFilterUsers.ColumnHeader});
    lsvFilterGrps->setHeaderLabels({mOpt.lsvFilterGrps.ColumnHeader});
    auto *layout = new QVBoxLayout(fraFilters);
    layout->addWidget(tbsFilterList);
    return fraFilters;
}

// list and buttons are out-parameters: the new view is written through the pointer reference and
// each new button through its pointer-to-pointer, in the order Add, Edit, Delete, matching
// captions.
QWidget *frmUserOptDialog::BuildFilterFrame(const QString &caption, QTreeWidget *&list,
                                            std::array<QPushButton **, 3> buttons)
{
    auto *frame = new QWidget;
    list = new QTreeWidget;
    list->setRootIsDecorated(false);
    // Extended selection lets several rows be removed by one delete.
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->header()->setStretchLastSection(true);
    // The dialog's eventFilter takes this view's Return, Enter and Delete presses.
    list->installEventFilter(this);
    const QString captions[] = {QStringLiteral("&Add"), QStringLiteral("&Edit"),
                                QStringLiteral("&Delete")};
    auto *column = new QVBoxLayout;
    for (int i = 0; i < 3; ++i) {
        *buttons[i] = new QPushButton(captions[i]);
        (*buttons[i])->setAutoDefault(false);
        column->addWidget(*buttons[i]);
    }
    column->addStretch(1);
    auto *grid = new QGridLayout(frame);
    // The caption spans both columns, above the list and the button column.
    grid->addWidget(new QLabel(caption), 0, 0, 1, 2);
    grid->addWidget(list, 1, 0);
    grid->addLayout(column, 1, 1);
    return frame;
}

void frmUserOptDialog::RefreshFilterLists()
{
    ShowFilterList(lsvFilterUsers, mOpt.lsvFilterUsers);
    ShowFilterList(lsvFilterGrps, mOpt.lsvFilterGrps);
}

void frmUserOptDialog::ShowFilterList(QTreeWidget *view, const FilterList &list)
{
    // The blocker keeps clear() and the setSelected calls below from raising itemSelectionChanged,
    // which would run TakeSelection and overwrite the list's flags while the rows are half
    // rebuilt.
    const QSignalBlocker quiet(view);
    view->clear();
    for (qsizetype i = 0; i < list.count(); ++i) {
        // Rows are made in list order, so view row i matches list item i; TakeSelection and
        // FilterEdit rely on that.
        auto *row = new QTreeWidgetItem(view, {list.item(i).Text});
        row->setSelected(list.item(i).Selected);
    }
}

void frmUserOptDialog::TakeSelection(QTreeWidget *view, FilterList &list)
{
    // Flags are copied by position, up to the smaller of the two counts.
    for (int i = 0; i < view->topLevelItemCount() && i < list.count(); ++i)
        list.setSelected(i, view->topLevelItem(i)->isSelected());
}

void frmUserOptDialog::FilterAdd(QTreeWidget *view)
{
    // -1 asks for a new entry rather than a row to edit.
    emit ShowFilterUpdate(FilterMode(view), -1);
}

void frmUserOptDialog::FilterEdit(QTreeWidget *view)
{
    // The current item is used only while it is also selected; otherwise the first entry
    // selectedItems returns is used, and with no selection nothing is sent.
    QTreeWidgetItem *entry = view->currentItem();
    if (!entry || !entry->isSelected()) {
        const QList<QTreeWidgetItem *> selected = view->selectedItems();
        entry = selected.isEmpty() ? nullptr : selected.first();
    }
    // The row sent is the entry's top-level index, which is its position in the FilterList.
    if (entry)
        emit ShowFilterUpdate(FilterMode(view), view->indexOfTopLevelItem(entry));
}

void frmUserOptDialog::FilterDelete(QTreeWidget *view)
{
    // mOpt's handlers ask first and work on the list's selection flags; the views are redrawn
    // afterwards, whether or not anything was removed.
    if (view == lsvFilterUsers)
        mOpt.cmdUsrDel_Click();
    else
        mOpt.cmdGrpDel_Click();
    RefreshFilterLists();
}

void frmUserOptDialog::FilterKeyDown(QTreeWidget *view, int key)
{
    // Return or Enter edits when the list has rows and adds when it is empty; Delete deletes; any
    // other key does nothing.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (view->topLevelItemCount() > 0)
            FilterEdit(view);
        else
            FilterAdd(view);
    } else if (key == Qt::Key_Delete) {
        FilterDelete(view);
    }
}
