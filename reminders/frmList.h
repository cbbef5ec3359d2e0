#pragma once

#include <QPointer>
#include <QWidget>

class AppContext;
class NotesPane;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class RecipientsTarget;

// The user picker: the users on line by department, each with a check box.
// In the mode "SEND" its OK sends the selected note to the checked users; in
// "REMIND" it writes them into the reminder editor that opened it.
class frmList : public QWidget
{
    Q_OBJECT
public:
    frmList(AppContext &ctx, NotesPane *pane, QWidget *parent = nullptr);

    // "REMIND" or "SEND", in any letter case; anything else makes OK do nothing.
    QString mMode;

    // Copies the department and on-line user nodes of the main window's tree.
    void LoadUsers();
    // With select false and a list: checks the users whose names are listed
    // (";"-joined); otherwise unchecks every node.
    void UserSelection(const QString &usrList, bool select = false);
    // The editor that receives the choice in the mode "REMIND".
    void SetTarget(RecipientsTarget *target);

    QTreeWidget *tree() const { return tvwRmdUsers; }
    // The tooltip for a point of the tree's viewport.
    QString ToolTipAt(const QPoint &at) const;
    void cmdOK_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void tvwRmdUsers_NodeCheck(QTreeWidgetItem *node);
    static bool isGroup(const QTreeWidgetItem *node);

    AppContext &mCtx;
    QPointer<NotesPane> mPane;
    QPointer<QWidget> mTargetWindow;
    RecipientsTarget *mTarget = nullptr;
    QTreeWidget *tvwRmdUsers;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
};
