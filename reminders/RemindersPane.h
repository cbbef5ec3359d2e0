#pragma once

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class AppContext;
class QDateEdit;
class QFrame;
class QLabel;
class QTableWidget;
class QToolButton;
class RecipientsTarget;
class ReminderList;
class frmReminders;
struct ReminderRow;

// The reminders pane of the main window: one day as a plan of half-hour rows
// (fgRemainders), with the day picker and the pane's commands.
class RemindersPane : public QWidget
{
    Q_OBJECT
public:
    using PickUsers = std::function<void(RecipientsTarget *target, const QString &users)>;
    RemindersPane(AppContext &ctx, ReminderList &list, PickUsers pickUsers,
                  QWidget *parent = nullptr);
    ~RemindersPane() override;

    QDate shownDate() const;
    void setShownDate(const QDate &date);

    // The plan of a day, rebuilt from the list.
    void LoadSpcReminders(const QDate &pDate);
    // Shades the passed rows of today's plan and scrolls; keep holds the
    // current row.
    void MarkCurrentTimeRow(bool keep);
    // 0 new, 1 edit, 2 delete, on the current row.
    void DoReminderOperations(int pIndex);
    void EditReminder();
    void DeleteReminder();
    void NewReminder(const QString &text);

    // Used by the editor's save path.
    int GetRowByTag(int rowData) const;
    void DisplayIconAndText(int row, int type, const QString &text, const QString &date, bool grey);
    // Empties the reminder cell of the row of that minute, only while it still
    // holds one of keys (an empty keys list: whatever it holds).
    void ClearReminder(int rowData, const QStringList &keys = {});
    // Draws a reminder where the placement walk puts it, inserting a minute row
    // when needed; an inserted row is greyed by the time of day alone.
    void PlaceSaved(const QString &date, int type, const QString &text);
    // The hidden keys of every row, top to bottom.
    QStringList PlanKeys() const;
    QString GetGridRowKey(const QDate &date) const;

    QTableWidget *grid() const { return fgRemainders; }
    frmReminders *editor() const;
    int rowTag(int row) const;
    bool isPassed(int row) const;
    QString cellText(int row) const;
    QString cellKey(int row) const;
    QString cellPicture(int row) const;
    // The AM/PM overlays as they read now.
    QString overlayText() const;
    bool firstRowOverlayShown() const;

    // The tool strip with the day picker, and the grid with its AM/PM overlays.
    QWidget *picRmdTools;
    QList<QToolButton *> imgRmdTools;
    QLabel *lblDate;
    QList<QToolButton *> ImgDateSrl;
    QDateEdit *dtpDate;
    QTableWidget *fgRemainders;
    QFrame *fraFirstRow;
    QFrame *fraMoon;
    QLabel *lblMoon;

private:
    void InitReminderGrid();
    void PlaceReminderInGrid(const ReminderRow &row);
    void InsertMinuteRow(int at, int rowData);
    void SetRowData(int row, int rowData);
    void SetGrey(int row, bool grey);
    bool IsReminderExist() const;
    void Popup(const QPoint &globalPos);
    void UpdateOverlays();
    bool isToday() const;
    frmReminders *Editor();
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // What the reminder column leaves of the grid's width.
    int keyMargin() const;

    AppContext &mCtx;
    ReminderList &lsvRmd;
    PickUsers mPickUsers;
    QPointer<frmReminders> mEditor;
    // The hour and minute columns: their design widths, or wider where the
    // font draws "12" or "PM" wider than the design's.
    int mHourWidth = 0;
    int mMinuteWidth = 0;
};
