/*
 * A widget holding a tool row and an icon list of the note files in the notes folder. Each list
 * item stores its file's path under kPaneKeyRole, and that path is its key for finding, opening,
 * renaming and deleting. Opening a note, whether from a tool, a double click or Enter, goes
 * through one shared frmNote that is reused while its changes can be saved. Notes from the
 * start-up setting each get a window of their own, cascaded. NoteSaved keeps the items in step
 * with saved windows, and the destructor deletes every window the pane still tracks.
 */
#include "reminders/NotesPane.h"

#include "core/AppContext.h"
#include "core/MainWindowLink.h"
#include "core/ModCommon.h"
#include "platform/Twips.h"
#include "reminders/NoteArt.h"
#include "reminders/NoteFile.h"
#include "reminders/NoteStartup.h"
#include "reminders/frmNote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The item data role that holds a note's full path.
constexpr int kPaneKeyRole = Qt::UserRole;
constexpr int kToolBarTwips = 315;
constexpr int kCascadeTwips = 100;
const QString kPaneTitle = QStringLiteral("Velmora");
} // namespace

NotesPane::NotesPane(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , mCtx(ctx)
{
    setObjectName(QStringLiteral("fraNotes"));
    picNoteTools = new QWidget(this);
    // Twips are converted to pixels with integer division, so any fraction of a pixel is dropped.
    picNoteTools->setFixedHeight(kToolBarTwips / frmNote::kTwips);
    lblNote = new QLabel(QStringLiteral("Notes"), picNoteTools);
    lblNote->setTextFormat(Qt::PlainText);
    auto *tools = new QHBoxLayout(picNoteTools);
    tools->setContentsMargins(4, 0, 2, 0);
    tools->setSpacing(1);
    tools->addWidget(lblNote);
    tools->addStretch();
    const QStringList tips{QStringLiteral("Add New Note"), QStringLiteral("Edit Note"),
                           QStringLiteral("Delete Note")};
    // The button index matches both toolIcon and DoNoteOperations: 0 adds a note, 1 edits one, 2
    // deletes one.
    for (int i = 0; i < tips.size(); ++i) {
        auto *tool = new QToolButton(picNoteTools);
        tool->setAutoRaise(true);
        tool->setIcon(NoteArt::toolIcon(i));
        tool->setToolTip(tips.at(i));
        connect(tool, &QToolButton::clicked, this, [this, i] { DoNoteOperations(i); });
        tools->addWidget(tool);
        imgNoteTools.append(tool);
    }

    lsvNotes = new QListWidget(this);
    lsvNotes->setObjectName(QStringLiteral("lsvNotes"));
    lsvNotes->setViewMode(QListView::IconMode);
    lsvNotes->setIconSize(QSize(32, 32));
    lsvNotes->setSelectionMode(QAbstractItemView::SingleSelection);
    lsvNotes->setWordWrap(true);
    lsvNotes->setContextMenuPolicy(Qt::CustomContextMenu);
    // Mode 2 sets a static, wrapping grid that reflows when the list resizes.
    ArrangeNotes(2);
    connect(lsvNotes, &QListWidget::itemDoubleClicked, this, [this] { OpenSelectedNote(); });
    connect(lsvNotes, &QWidget::customContextMenuRequested, this, [this] { Popup(); });
    // Key presses reach the list itself, but mouse releases reach its viewport, so both are
    // filtered.
    lsvNotes->installEventFilter(this);
    lsvNotes->viewport()->installEventFilter(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(picNoteTools);
    column->addWidget(lsvNotes);
}

NotesPane::~NotesPane()
{
    // The note windows are top-level windows of their own; they go with the pane.
    delete mNote.data();
    // An entry whose window is already gone holds null, and deleting null does nothing.
    for (const auto &note : mStartupNotes)
        delete note.data();
}

frmNote *NotesPane::sharedNote() const
{
    return mNote;
}

QList<frmNote *> NotesPane::startupNotes() const
{
    // Windows that have since closed and been destroyed are left out.
    QList<frmNote *> notes;
    for (const auto &note : mStartupNotes)
        if (note)
            notes.append(note);
    return notes;
}

void NotesPane::ArrangeNotes(int arrange)
{
    if (arrange == 2) {
        lsvNotes->setMovement(QListView::Static);
        lsvNotes->setResizeMode(QListView::Adjust);
        lsvNotes->setFlow(QListView::LeftToRight);
        lsvNotes->setWrapping(true);
    } else {
        // Any value other than 2 lets icons be dragged freely and keeps their positions fixed on
        // resize.
        lsvNotes->setMovement(QListView::Free);
        lsvNotes->setResizeMode(QListView::Fixed);
    }
    lsvNotes->doItemsLayout();
}

QListWidgetItem *NotesPane::AddItem(const QString &key, const QString &title)
{
    auto *item = new QListWidgetItem(QIcon(NoteArt::noteIcon()), title, lsvNotes);
    item->setData(kPaneKeyRole, key);
    return item;
}

QListWidgetItem *NotesPane::FindItem(const QString &key) const
{
    for (int i = 0; i < lsvNotes->count(); ++i)
        if (lsvNotes->item(i)->data(kPaneKeyRole).toString() == key)
            return lsvNotes->item(i);
    return nullptr;
}

void NotesPane::LoadNotes()
{
    NoteFile::LoadNotesFolder(mCtx);
    // The list is cleared first so that a reload does not add duplicates.
    lsvNotes->clear();
    ArrangeNotes(2);
    const QDir folder(NoteFile::Folder(mCtx));
    // Hidden files are included. The sort is by name as text, so "1000.nte" comes before
    // "999.nte".
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (!NoteFile::IsListedName(name))
            continue;
        const QString path = ModCommon::JoinPath(folder.path(), name);
        QString content;
        // Missing or Failed leave the content empty. Parse and ListTitle then give an empty title,
        // and the file is not listed. The same happens to a note whose title and text are only
        // spaces.
        const NoteFile::ReadResult read = NoteFile::Read(path, content);
        if (read == NoteFile::ReadResult::TooLarge) {
            mCtx.prompt().notify(NoteFile::TooLargeMessage(path), kPaneTitle,
                                 PromptService::Icon::Warning);
            continue;
        }
        const NoteFile::Note note = NoteFile::Parse(content);
        const QString title = NoteFile::ListTitle(note.title, note.text);
        if (!title.isEmpty())
            AddItem(path, title);
    }
    lsvNotes->doItemsLayout();
}

QString NotesPane::SelectedNotePath() const
{
    const QList<QListWidgetItem *> selected = lsvNotes->selectedItems();
    // With single selection there is at most one item, so the first is the selected one.
    return selected.isEmpty() ? QString() : selected.first()->data(kPaneKeyRole).toString();
}

void NotesPane::OpenShared(const QString &path)
{
    // A changed note is kept before the window is reused; one that could not
    // be written keeps its window, and the other note gets a new one.
    if (!mNote || !mNote->SaveIfChanged())
        mNote = new frmNote(mCtx, this);
    // The path is set before LoadNote, which reads it. An empty path starts a new note.
    mNote->mFilename = path;
    mNote->LoadNote();
    mNote->show();
    mNote->raise();
    mNote->activateWindow();
}

void NotesPane::OpenSelectedNote()
{
    OpenShared(SelectedNotePath());
}

void NotesPane::DoNoteOperations(int type)
{
    switch (type) {
    case 0:
        OpenShared(QString());
        // OpenShared always leaves mNote non-null, so the new note's title box can take focus.
        mNote->titleBox()->setFocus();
        break;
    case 1:
        OpenSelectedNote();
        break;
    case 2:
        DeleteSelectedNote();
        break;
    default:
        break;
    }
}

void NotesPane::DeleteSelectedNote()
{
    const QList<QListWidgetItem *> selected = lsvNotes->selectedItems();
    if (selected.isEmpty())
        return;
    QListWidgetItem *item = selected.first();
    const PromptService::Answer answer = mCtx.prompt().ask(
        QStringLiteral("Are you sure to delete the selected Note?"), QStringLiteral("Delete Note"),
        PromptService::Buttons::YesNo, PromptService::Icon::Question);
    if (answer != PromptService::Answer::Yes)
        return;
    const QString key = item->data(kPaneKeyRole).toString();
    // A read-only note stays, as the delete is never forced (whoever runs us).
    const QFileInfo info(key);
    // A path outside the folder is never deleted. A file already gone counts as deleted, so its
    // item is removed. A file the owner cannot write is not removed.
    const bool deleted =
        NoteFile::IsNotePath(mCtx, key) &&
        (!info.exists() || ((info.permissions() & QFile::WriteOwner) && QFile::remove(key)));
    if (!deleted) {
        mCtx.prompt().notify(
            QStringLiteral("The note %1 could not be deleted.").arg(QDir::toNativeSeparators(key)),
            QStringLiteral("Delete Note"), PromptService::Icon::Warning);
        return;
    }
    // The note's entry is removed from the start-up setting; the empty old path is ignored there.
    NoteStartup::ModifyNoteSettings(mCtx, key, QString(), false);
    // Deleting a QListWidgetItem also removes it from its list.
    delete item;
    lsvNotes->doItemsLayout();
}

void NotesPane::OpenStartupNotes()
{
    const QString value = NoteStartup::Read(mCtx);
    if (value.isEmpty())
        return;
    bool first = true;
    QPoint previous; // twips
    // "|a|b|" splits into "", "a", "b", "". The empty parts fail IsNotePath and are skipped.
    for (const QString &path : value.split(QLatin1Char('|'))) {
        // Only a note file of our own folder is ever opened from the setting.
        if (!NoteFile::IsNotePath(mCtx, path) || !QFileInfo(path).isFile())
            continue;
        auto *note = new frmNote(mCtx, this);
        note->mFilename = path;
        note->LoadNote();
        note->show();
        // The first window keeps its own position. Each later one moves 100 twips right and down
        // from the one before, so a first window at (1500, 1500) twips puts the second at (1600,
        // 1600).
        if (first)
            previous = note->pos() * frmNote::kTwips;
        else {
            previous += QPoint(kCascadeTwips, kCascadeTwips);
            note->move(Twips::ToPixels(previous));
        }
        first = false;
        mStartupNotes.append(note);
    }
}

void NotesPane::NoteSaved(const QString &oldPath, const QString &newPath, const QString &title)
{
    // An empty old path means a first save, which adds an item. Otherwise the item with the old
    // path takes the new title and path. If no such item exists, nothing changes.
    if (oldPath.isEmpty()) {
        AddItem(newPath, title);
    } else if (QListWidgetItem *item = FindItem(oldPath)) {
        item->setText(title);
        item->setData(kPaneKeyRole, newPath);
    }
    lsvNotes->doItemsLayout();
}

void NotesPane::Popup()
{
    // Whether a note is selected decides which commands the main window's menu offers.
    mCtx.mainWindow().PopupNotesMenu(!lsvNotes->selectedItems().isEmpty());
}

bool NotesPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lsvNotes && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Enter opens and Delete deletes the selected note. The key is consumed so that the list
        // does not act on it too.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenSelectedNote();
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteSelectedNote();
            return true;
        }
    }
    if (watched == lsvNotes->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const QPoint at = static_cast<QMouseEvent *>(event)->position().toPoint();
        // A release over empty space clears the selection, which leaves Edit and Delete with
        // nothing to act on.
        if (!lsvNotes->itemAt(at) && !lsvNotes->selectedItems().isEmpty())
            lsvNotes->clearSelection();
    }
    return QWidget::eventFilter(watched, event);
}
