#pragma once

#include "platform/ClockStepWatch.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <functional>

class AppContext;
class ReminderList;
class ReminderWindows;
struct ReminderRow;

// Carries out each reminder when its minute comes, on the copy's clock. The
// timer is armed for the start of the next minute each time, and again at
// once when the computer's clock is set (clockSet), so the minute after a step
// is not missed or late. It keeps the last minute it checked and the day each
// reminder last ran: after a sleep or a jump forward only the minute that has
// come is checked (what fell due in between is never carried out, and the
// user is told which those were), and after a jump back nothing runs twice.
// A minute is one of the moment, not of its reading: the second pass of the
// hour the clocks repeat is checked too, and a row whose time it shows twice
// runs in the first (once a day); a time the clocks skip is due where the
// skip puts it (LocalTime::at). The last days grow with the rows, one entry
// each, and go with the copy. A minute costs a read of each row's Date and,
// for a repeating row, one local date and time; LocalTime::at only for a
// time the clock skips (10,000 rows: tens of milliseconds). A jump costs up
// to three LocalTime::at for each row due about its days.
class ReminderClock : public QObject
{
    Q_OBJECT
public:
    ReminderClock(AppContext &ctx, ReminderList &list, ReminderWindows &windows,
                  std::function<void()> afterCheck);

    void Start();
    bool isRunning() const { return mLast.isValid(); }
    QDateTime lastChecked() const { return mLast; }
    // Milliseconds from now to the start of the next minute.
    int msToNextMinute() const;

    QTimer tmrRmd;
    // Runs the timer's check at once when the computer's clock is set.
    ClockStepWatch clockSet;

public slots:
    void tmrRmd_Timer();

private:
    void CheckDueReminders(const QDateTime &minute);
    // Tells the user of the reminders whose minute lay after from and before to.
    void TellSkipped(const QDateTime &from, const QDateTime &to);
    void Carry(const ReminderRow &row, const QString &key);
    void Arm();

    AppContext &mCtx;
    ReminderList &lsvRmd;
    ReminderWindows &mWindows;
    std::function<void()> mAfterCheck;
    QDateTime mLast;
    QHash<QString, QDate> mLastRun;
};
