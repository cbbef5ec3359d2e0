/*
 * Shows the store's folders in a modal dialog as a fully expanded tree and returns the id of the
 * folder the user chooses. The constructor places each folder under its parent through a hash from
 * folder id to tree item. It relies on the list giving parents first. OK stays disabled until some
 * item is current, and a double-click accepts at once. pick() runs the dialog and turns a cancel
 * or an empty id into nothing.
 */
#include "platform/pim/PimFolderPicker.h"

#include <QDialogButtonBox>
#include <QHash>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

PimFolderPicker::PimFolderPicker(const QList<PimFolder> &folders, QWidget *owner)
    : QDialog(owner)
    , mTree(new QTreeWidget(this))
{
    setWindowTitle(tr("Select Folder"));
    mTree->setHeaderHidden(true);
    QHash<QString, QTreeWidgetItem *> items;
    // Parents come before their subfolders, so each parent is already placed.
    for (const PimFolder &folder : folders) {
        // An empty parent id, or one not placed yet, finds no item here, so that folder goes at
        // the top level.
        QTreeWidgetItem *parent = items.value(folder.parentId);
        auto *item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(mTree);
        item->setText(0, folder.name);
        // The id rides on the item under Qt::UserRole; chosenId() reads it back from the current
        // item.
        item->setData(0, Qt::UserRole, folder.id);
        items.insert(folder.id, item);
    }
    mTree->expandAll();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(false);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(mTree, &QTreeWidget::currentItemChanged, this, [buttons](QTreeWidgetItem *current) {
        buttons->button(QDialogButtonBox::Ok)->setEnabled(current != nullptr);
    });
    connect(mTree, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mTree);
    layout->addWidget(buttons);
    resize(320, 360);
}

QString PimFolderPicker::chosenId() const
{
    const QTreeWidgetItem *item = mTree->currentItem();
    return item ? item->data(0, Qt::UserRole).toString() : QString();
}

std::optional<QString> PimFolderPicker::pick(QWidget *owner, const QList<PimFolder> &folders)
{
    PimFolderPicker picker(folders, owner);
    if (picker.exec() != QDialog::Accepted || picker.chosenId().isEmpty())
        return std::nullopt;
    return picker.chosenId();
}
