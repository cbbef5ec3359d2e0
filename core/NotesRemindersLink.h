#pragma once

#include <QDate>
#include <QString>

class QWidget;

// What the main window and the conversation windows ask of the notes and
// reminders subsystem. Every operation does nothing here; the notes and the
// reminders subsystems override what they serve.
class NotesRemindersLink
{
public:
    virtual ~NotesRemindersLink() = default;

    // The two panes the main window places beside the user tree; null leaves
    // the pane empty.
    virtual QWidget *notesPane() { return nullptr; }
    virtual QWidget *reminderPane() { return nullptr; }

    // Notes: refill the list from the note files, open the notes marked to open
    // at start-up, and the pane's commands (0 new note, 1 open the selected
    // one, 2 delete it after asking).
    virtual void LoadNotes() {}
    virtual void OpenStartupNotes() {}
    virtual void DoNoteOperations(int type) { (void)type; }
    // The notes list's arrangement: 0 none, 2 from the top.
    virtual void ArrangeNotes(int arrange) { (void)arrange; }
    // "Send to...": the user picker for the selected note.
    virtual void SendNotes() {}

    // Reminders: read once at the main window's load, written at its real
    // unload; the day plan of a date; the pane's commands (0 new, 1 edit,
    // 2 delete after asking).
    virtual void LoadReminderFile() {}
    virtual void SaveReminderFile() {}
    virtual void LoadSpcReminders(const QDate &date) { (void)date; }
    virtual void DoReminderOperations(int index, bool execute = false)
    {
        (void)index;
        (void)execute;
    }
    // Shades the passed half-hours of today's plan; with scroll it also
    // brings the selected row back into view.
    virtual void MarkCurrentTimeRow(bool scroll) { (void)scroll; }
    // The reminder clock, off until the main window has loaded.
    virtual void StartReminderClock() {}
    // The date shown by the reminders pane.
    virtual QDate shownDate() const { return QDate::currentDate(); }
};
