/*
 * Creates the notes pane and the user picker on first use, and forwards the main window's note
 * commands to the pane. Both are held through QPointer, so one destroyed elsewhere reads as null
 * and is made again on the next call. The picker is parented to the pane.
 */
#include "reminders/NotesSubsystem.h"

#include "core/AppContext.h"
#include "reminders/NotesPane.h"
#include "reminders/frmList.h"

NotesSubsystem::NotesSubsystem(AppContext &ctx)
    : mCtx(ctx)
{}

NotesSubsystem::~NotesSubsystem()
{
    // The picker is a child of the pane, and a QPointer reads null once its widget is gone, so
    // deleting through data() in either order never frees a widget twice.
    delete mList.data();
    delete mPane.data();
}

NotesPane *NotesSubsystem::pane()
{
    if (!mPane)
        mPane = new NotesPane(mCtx);
    return mPane;
}

frmList *NotesSubsystem::picker() const
{
    return mList;
}

QWidget *NotesSubsystem::notesPane()
{
    return pane();
}

void NotesSubsystem::LoadNotes()
{
    pane()->LoadNotes();
}

void NotesSubsystem::OpenStartupNotes()
{
    pane()->OpenStartupNotes();
}

void NotesSubsystem::DoNoteOperations(int type)
{
    pane()->DoNoteOperations(type);
}

void NotesSubsystem::ArrangeNotes(int arrange)
{
    pane()->ArrangeNotes(arrange);
}

frmList *NotesSubsystem::ShowPicker(const QString &usrList, bool select, const QString &caption,
                                    const QString &mode)
{
    // Asking for the parent makes the pane too if it does not exist yet; later calls reuse this
    // picker and only refill it.
    if (!mList)
        mList = new frmList(mCtx, pane());
    mList->LoadUsers();
    mList->UserSelection(usrList, select);
    mList->setWindowTitle(caption);
    mList->mMode = mode;
    mList->show();
    mList->raise();
    mList->activateWindow();
    return mList;
}

void NotesSubsystem::SendNotes()
{
    ShowPicker(QString(), true, QStringLiteral("Select users - Send Notes - Velmora"),
               QStringLiteral("SEND"));
}

void NotesSubsystem::PickReminderUsers(RecipientsTarget *target, const QString &usrList)
{
    ShowPicker(usrList, false, QStringLiteral("Select users - Reminders - Velmora"),
               QStringLiteral("REMIND"))
        ->SetTarget(target);
}
