#pragma once

#include <QWidget>

class AppContext;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class frmUserOpt;

// The "Preset Messages" page of the options dialog: shows the preset list and
// the edit fields of the options form and hands the user's edits to it.
class PresetMessagesPage : public QWidget
{
    Q_OBJECT
public:
    explicit PresetMessagesPage(AppContext &ctx, QWidget *parent = nullptr);

    // Shows the form's values again; the dialog calls it after Cancel and Apply.
    void showModel();

    QLineEdit *txtPreMsg;
    QComboBox *cboKeys;
    QComboBox *cboIme;
    QPushButton *cmdPreAdd;
    QPushButton *cmdPreDel;
    QTreeWidget *lsvPreMsg;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showList();
    void takeSelection();
    void ResizePresetColumns();

    frmUserOpt &mOpt;
    bool mShowing = false;
};
