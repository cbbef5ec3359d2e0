#pragma once

#include "core/NotesRemindersLink.h"

#include <QPointer>

class AppContext;
class NotesPane;
class RecipientsTarget;
class frmList;

// The notes half of the notes and reminders subsystem as the main window sees
// it: the notes pane, its commands, and the user picker.
class NotesSubsystem : public NotesRemindersLink
{
public:
    explicit NotesSubsystem(AppContext &ctx);
    ~NotesSubsystem() override;

    QWidget *notesPane() override;
    void LoadNotes() override;
    void OpenStartupNotes() override;
    void DoNoteOperations(int type) override;
    void ArrangeNotes(int arrange) override;
    void SendNotes() override;

    // The picker for the reminder editor: the users named in usrList checked,
    // the choice written into target.
    void PickReminderUsers(RecipientsTarget *target, const QString &usrList);

    NotesPane *pane();
    frmList *picker() const;

private:
    // The one picker: filled with the users, its selection, caption and mode
    // set, and shown.
    frmList *ShowPicker(const QString &usrList, bool select, const QString &caption,
                        const QString &mode);

    AppContext &mCtx;
    QPointer<NotesPane> mPane;
    QPointer<frmList> mList;
};
