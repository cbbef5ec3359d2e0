#pragma once

#include "platform/pim/PimStore.h"

#include <QDialog>

class QTreeWidget;

// The folder picker of the store: the folders as a tree, OK and Cancel.
class PimFolderPicker : public QDialog
{
    Q_OBJECT
public:
    PimFolderPicker(const QList<PimFolder> &folders, QWidget *owner);

    // The id of the folder chosen, or nothing.
    QString chosenId() const;

    // Shows the picker and waits for the user; nothing when cancelled.
    static std::optional<QString> pick(QWidget *owner, const QList<PimFolder> &folders);

private:
    QTreeWidget *mTree;
};
