#pragma once

#include "settings/FilterList.h"

#include <QDialog>

class AppContext;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

// Adds one entry to a filter list, or changes one: a user or a department,
// with its check box for refusing messages. OK stores the entry in the list of
// the options form, rewrites that list's file, refreshes the user list and
// closes. The dialog is not modal; while it is open, a new Add or Edit
// prepares the same dialog again.
class frmFilterUpdate : public QDialog
{
    Q_OBJECT
public:
    // Prepares the open dialog, or a new one, to add a user ("User") or a
    // department ("Group"), shows it and answers it.
    static frmFilterUpdate *OpenToAdd(AppContext &ctx, const QString &mode,
                                      QWidget *owner = nullptr);
    // The same, to change an entry of that mode's list.
    static frmFilterUpdate *OpenToEdit(AppContext &ctx, const QString &mode,
                                       const FilterList::ListItem &entry, QWidget *owner = nullptr);

    // Prepares the dialog to change an entry; the caller sets mstrMode first.
    void EditableDisplay(const FilterList::ListItem &pItmx);

    QString mstrOperation; // "Add" or "Edit"
    QString mstrMode;      // "User" or "Group"

    QWidget *picUser;
    QLabel *lblCaption;
    QComboBox *cboUsers;
    QCheckBox *chkIncomMsg;
    QWidget *picGroup;
    QLabel *Label2;
    QComboBox *cboGroups;
    QCheckBox *chkGrpIncomeMsg;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

public slots:
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    frmFilterUpdate(AppContext &ctx, QWidget *owner);
    static frmFilterUpdate &Prepare(AppContext &ctx, const QString &mode, QWidget *owner);

    void FillFilterCombos();
    void SelectComboEntry(const QString &pText, int pMode);
    void ShowInputMessage(const QString &pMessage, const QString &pTitle);
    bool AddUserEntry();
    bool EditUserEntry();
    bool AddGroupEntry();
    bool EditGroupEntry();
    bool StoreEntry(FilterList &list, const QString &key, bool refuse);
    void SaveFilterFile();

    AppContext &mCtx;
    QString mEditedName; // the entry's name when it was opened to be changed
};
