#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

class AppContext;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QToolButton;
class frmNote;

// The notes pane of the main window: the list of the note files with its
// tools, and the note windows it opens. New and Open share one note window;
// every start-up note gets a window of its own.
class NotesPane : public QWidget
{
    Q_OBJECT
public:
    explicit NotesPane(AppContext &ctx, QWidget *parent = nullptr);
    ~NotesPane() override;

    // Rebuilds the list from the notes folder.
    void LoadNotes();
    void OpenStartupNotes();
    // 0 new note, 1 open the selected note, 2 delete it after asking.
    void DoNoteOperations(int type);
    void DeleteSelectedNote();
    // 0 no arrangement, 2 arranged from the top.
    void ArrangeNotes(int arrange);

    // The file of the selected note, "" when none is selected.
    QString SelectedNotePath() const;
    // A note window saved its note from oldPath ("" for a new one) to newPath.
    void NoteSaved(const QString &oldPath, const QString &newPath, const QString &title);

    QListWidget *list() const { return lsvNotes; }
    // The shared window of New and Open, and the start-up notes' own windows.
    frmNote *sharedNote() const;
    QList<frmNote *> startupNotes() const;

private:
    void OpenSelectedNote();
    void OpenShared(const QString &path);
    void Popup();
    QListWidgetItem *FindItem(const QString &key) const;
    QListWidgetItem *AddItem(const QString &key, const QString &title);
    bool eventFilter(QObject *watched, QEvent *event) override;

    AppContext &mCtx;
    QWidget *picNoteTools;
    QLabel *lblNote;
    QList<QToolButton *> imgNoteTools;
    QListWidget *lsvNotes;
    QPointer<frmNote> mNote;
    QList<QPointer<frmNote>> mStartupNotes;
};
