#pragma once

#include "reminders/RecipientsTarget.h"

#include <QWidget>

#include <functional>

class AppContext;
class CodePageHint;
class QCheckBox;
class QComboBox;
class QDateTimeEdit;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class ReminderList;
class RemindersPane;
struct ReminderRow;

// The reminder editor: one reminder's date and time, its kind and the fields
// the kind needs. One window at a time; a further New or Edit fills it again.
class frmReminders : public QWidget, public RecipientsTarget
{
    Q_OBJECT
public:
    using PickUsers = std::function<void(RecipientsTarget *target, const QString &users)>;
    frmReminders(AppContext &ctx, RemindersPane &pane, ReminderList &list, PickUsers pickUsers);

    // Filled by the pane's commands before the window shows.
    int mType = 0;
    QString mMode;
    int mRmdRowData = -1;
    QString mDate;
    QString mSourceDate;

    // A new reminder starting at mDate, and an opened one (its date fixed or not).
    void StartNew();
    void StartEdit(const ReminderRow &row, bool dateFixed);

    void ShowOptions(int pIndex);
    bool ValidateReminder();
    QString GetReminderDateText() const;
    // The picker's date and time to the second, as the moment it stands for.
    QDateTime Picked() const;
    QString GetReminderDisplayText() const;

    QWidget *widget() override { return this; }
    void SetRecipients(const QString &names, const QString &keys) override;

    QDateTimeEdit *dtpDate;
    QLabel *lblDate, *lblCurrentTime, *imgType, *lblTitle, *lblSendTo, *lblShutdown;
    QComboBox *cboType;
    QFrame *fraUsers, *fraApplication, *fraWebsite;
    QLineEdit *txtTitle, *txtUsers, *txtApplication, *txtWebsite;
    QString txtUsersTag;
    QWidget *picBrwUser;
    QPlainTextEdit *txtDetails;
    // Under the details: what the users to remind would see as "?".
    CodePageHint *hintDetails;
    QToolButton *cmdBrwUsr, *cmdBrowse;
    QCheckBox *chkRepeat;
    QPushButton *cmdOK, *cmdCancel;

public slots:
    void cmdOK_Click();
    void lblCurrentTime_Click();
    void cmdBrowse_Click();
    void cmdBrwUsr_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void SetKind(int kind);
    void ShowPicker(bool shown);
    QString Key() const;
    ReminderRow Values() const;
    void UpdateDayGrid();
    bool Refuse(const QString &text, const QString &title, QWidget *focus);

    AppContext &mCtx;
    RemindersPane &mPane;
    ReminderList &lsvRmd;
    PickUsers mPickUsers;
    QString mKindTag;
    QString mFixedDate;
};
