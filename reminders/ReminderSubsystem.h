#pragma once

#include "reminders/NotesSubsystem.h"
#include "reminders/ReminderClock.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderWindows.h"

#include <QPointer>

class RemindersPane;
class SessionControl;

// The whole notes and reminders subsystem as the main window sees it: the
// notes half, and the reminders with their pane, file, clock and windows.
class ReminderSubsystem : public NotesSubsystem
{
public:
    ReminderSubsystem(AppContext &ctx, SessionControl &session);
    ~ReminderSubsystem() override;

    QWidget *reminderPane() override;
    void LoadReminderFile() override;
    void SaveReminderFile() override;
    void LoadSpcReminders(const QDate &date) override;
    void DoReminderOperations(int index, bool execute = false) override;
    void MarkCurrentTimeRow(bool scroll) override;
    void StartReminderClock() override;
    QDate shownDate() const override;

    ReminderList &list() { return lsvRmd; }
    RemindersPane *remindersPane();
    ReminderClock &clock() { return mClock; }
    ReminderWindows &windows() { return mWindows; }

private:
    AppContext &mCtx;
    ReminderList lsvRmd;
    ReminderWindows mWindows;
    ReminderClock mClock;
    QPointer<RemindersPane> mPane;
    bool mLoading = false;
};
