/*
 * Connects the reminder parts that the main window drives through NotesSubsystem. The list is the
 * shared state: the clock reads it every minute, the pane shows it, and each changed() writes the
 * file, except while the file is being loaded. The pane is built on first use. Most overrides pass
 * straight to it, which also builds it if needed.
 */
#include "reminders/ReminderSubsystem.h"

#include "core/AppContext.h"
#include "reminders/ReminderFile.h"
#include "reminders/RemindersPane.h"
#include "reminders/RemoteReminder.h"

ReminderSubsystem::ReminderSubsystem(AppContext &ctx, SessionControl &session)
    : NotesSubsystem(ctx)
    , mCtx(ctx)
    , mWindows(ctx, session)
    , mClock(ctx, lsvRmd, mWindows, [this] {
        if (mPane && mPane->isVisible())
            mPane->MarkCurrentTimeRow(true);
    })
{
    RemoteReminder::Register(ctx, mWindows);
    // Every change reaches the file at once, so a crash loses nothing.
    QObject::connect(&lsvRmd, &ReminderList::changed, &lsvRmd, [this] {
        // Load adds one row at a time, each emitting changed(); without this flag every row read
        // would rewrite the file being read.
        if (!mLoading)
            ReminderFile::Save(mCtx, lsvRmd);
    });
}

ReminderSubsystem::~ReminderSubsystem()
{
    // Stopped first, so no tick reaches the pane or the list while they are being torn down.
    mClock.tmrRmd.stop();
    // The QPointer is null when the pane is gone already, and deleting null does nothing.
    delete mPane.data();
}

RemindersPane *ReminderSubsystem::remindersPane()
{
    // Built on first request; after that the same pane is returned.
    if (!mPane) {
        mPane = new RemindersPane(mCtx, lsvRmd, [this](RecipientsTarget *t, const QString &users) {
            PickReminderUsers(t, users);
        });
    }
    return mPane;
}

QWidget *ReminderSubsystem::reminderPane()
{
    return remindersPane();
}

void ReminderSubsystem::LoadReminderFile()
{
    mLoading = true;
    ReminderFile::Load(mCtx, lsvRmd);
    mLoading = false;
}

void ReminderSubsystem::SaveReminderFile()
{
    ReminderFile::Save(mCtx, lsvRmd);
}

void ReminderSubsystem::LoadSpcReminders(const QDate &date)
{
    remindersPane()->LoadSpcReminders(date);
}

void ReminderSubsystem::DoReminderOperations(int index, bool execute)
{
    (void)execute;
    remindersPane()->DoReminderOperations(index);
}

void ReminderSubsystem::MarkCurrentTimeRow(bool scroll)
{
    remindersPane()->MarkCurrentTimeRow(scroll);
}

void ReminderSubsystem::StartReminderClock()
{
    mClock.Start();
}

QDate ReminderSubsystem::shownDate() const
{
    // With no pane yet, the day shown is today by the context's clock.
    return mPane ? mPane->shownDate() : mCtx.clock().now().date();
}
