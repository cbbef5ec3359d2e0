/*
 * Runs the Outbox list's commands: the two context menus, opening a file row, selecting every row
 * and deleting the selected rows' files. Menu actions and the Delete key lead to OpenSelected,
 * SelectAll and DeleteSelectedItems. These read each row's file through rowPath and the shown kind
 * from the selected tree node. Opening works only for the Files kind and hands the launcher a URL.
 * Deleting asks first, removes the files, rewrites the kind's count and moves the selection and
 * preview to a neighbouring row.
 */
#include "OutboxExe/MailView.h"
#include "OutboxExe/OutboxFolder.h"
#include "OutboxExe/OutboxKind.h"
#include "OutboxExe/OutboxLog.h"
#include "OutboxExe/frmOutbox.h"
#include "platform/Launcher.h"
#include "platform/PromptService.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Outbox");

// A program or script is never started from Outbox: its folder is opened instead.
bool runsAsProgram(const QFileInfo &file)
{
    // The executable bit alone is enough; the MIME checks below catch files that lack it.
    if (file.isExecutable())
        return true;
    static const QStringList kinds{"application/x-executable",
                                   "application/x-sharedlib",
                                   "application/x-shellscript",
                                   "application/x-desktop",
                                   "application/x-ms-dos-executable",
                                   "application/x-msdownload",
                                   "application/x-msi",
                                   "application/x-java-archive",
                                   "application/x-perl",
                                   "application/x-ruby",
                                   "text/x-python",
                                   "application/javascript",
                                   "application/x-php",
                                   "application/vnd.microsoft.portable-executable"};
    // The type comes from the file's name and content. Any MIME name containing "script" counts;
    // otherwise the type or one of its parent types must be in the list above, so a subtype of a
    // listed kind also matches.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file);
    if (type.name().contains(QLatin1String("script")))
        return true;
    return std::any_of(kinds.begin(), kinds.end(),
                       [&type](const QString &kind) { return type.inherits(kind); });
}

} // namespace

// Both context-menu signals are connected here, so lvwItems and tvwOutbox must exist before this
// runs. The tree's menu always pops up; the list's only when PrepareListMenu allows it.
void frmOutbox::buildMenus()
{
    mnfile = new QMenu(this);
    mnuOpen = mnfile->addAction(QStringLiteral("Open"), this, [this] { OpenSelected(); });
    mnDelete = mnfile->addAction(QStringLiteral("Delete"), this, [this] { DeleteSelectedItems(); });
    mnfile->addSeparator();
    mnuSelAll = mnfile->addAction(QStringLiteral("Select All"), this, [this] { SelectAll(); });
    mnuOutbox = new QMenu(this);
    mnuRefresh = mnuOutbox->addAction(QStringLiteral("Refresh"), this, [this] { RefreshOutbox(); });

    connect(lvwItems, &QWidget::customContextMenuRequested, this, [this](QPoint at) {
        if (PrepareListMenu())
            mnfile->popup(lvwItems->viewport()->mapToGlobal(at));
    });
    connect(tvwOutbox, &QWidget::customContextMenuRequested, this,
            [this](QPoint at) { mnuOutbox->popup(tvwOutbox->viewport()->mapToGlobal(at)); });
}

bool frmOutbox::PrepareListMenu()
{
    const QTreeWidgetItem *node = selectedKindNode();
    // Open shows only when the selected tree node's key is the Files kind; Delete and Select All
    // always show.
    mnuOpen->setVisible(node && node->data(0, Qt::UserRole).toString() == OutboxKinds::kFiles);
    return lvwItems->topLevelItemCount() > 0;
}

bool frmOutbox::eventFilter(QObject *watched, QEvent *event)
{
    // A released Delete key on the list deletes the selection and is consumed, so the list itself
    // never sees it.
    if (watched == lvwItems && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        DeleteSelectedItems();
        return true;
    }
    // Focus entering the mail preview is passed on to the tree, but the event is not consumed.
    if (watched == dhtPreview && event->type() == QEvent::FocusIn)
        tvwOutbox->setFocus();
    return QWidget::eventFilter(watched, event);
}

void frmOutbox::OpenSelected()
{
    const QList<QTreeWidgetItem *> selected = lvwItems->selectedItems();
    QTreeWidgetItem *row = lvwItems->currentItem();
    // The current row counts only while it is selected; otherwise the first selected row is
    // opened, and with none nothing happens.
    if (!row || !row->isSelected())
        row = selected.isEmpty() ? nullptr : selected.first();
    const QTreeWidgetItem *node = selectedKindNode();
    if (!row || !node || node->data(0, Qt::UserRole).toString() != OutboxKinds::kFiles)
        return;
    const QString path = rowPath(row);
    const QFileInfo file(path);
    // Only a real file inside its recipient folder; a link is never followed.
    if (path.isEmpty() || file.isSymLink() || !file.isFile())
        return;
    // For a program or script, the folder that holds it is opened instead, so nothing is run.
    const bool folder = runsAsProgram(file);
    const QUrl target = QUrl::fromLocalFile(folder ? file.absolutePath() : file.absoluteFilePath());
    // Without a desktop program for it, a click that did nothing would look
    // like a fault of the file: the user is told instead.
    if (!mCtx.launcher.openUrl(target))
        mCtx.prompt.notify(QStringLiteral("There is no program on this computer to open ") +
                               (folder ? file.absolutePath() : row->text(1)) + QLatin1Char('.'),
                           kTitle, PromptService::Icon::Information);
}

void frmOutbox::SelectAll()
{
    if (lvwItems->topLevelItemCount() > 0)
        lvwItems->selectAll();
}

void frmOutbox::DeleteSelectedItems()
{
    if (lvwItems->topLevelItemCount() == 0)
        return;
    if (mCtx.prompt.ask(QStringLiteral("Are you sure to delete the selected items?"), kTitle,
                        PromptService::Buttons::YesNo,
                        PromptService::Icon::Question) != PromptService::Answer::Yes)
        return;

    // The rows to delete are taken first, from the last to the first.
    QList<QTreeWidgetItem *> rows;
    // Walking from the bottom up puts the highest selected row first in rows. With rows 3 and 7 of
    // ten selected, rows holds 7 then 3, and highest is 8.
    for (int i = lvwItems->topLevelItemCount() - 1; i >= 0; --i)
        if (lvwItems->topLevelItem(i)->isSelected())
            rows.append(lvwItems->topLevelItem(i));
    const qint64 highest = rows.isEmpty() ? 0 : lvwItems->indexOfTopLevelItem(rows.first()) + 1;

    qint64 removed = 0;
    QStringList kept;
    {
        // While rows are deleted, the list emits no signals, so no selection or current-item
        // change is reported for each row.
        const QSignalBlocker blocker(lvwItems);
        for (QTreeWidgetItem *row : rows) {
            const QString path = rowPath(row);
            const QFileInfo file(path);
            // A file already gone from disk counts as deleted. A dangling link still exists as a
            // link, so it goes to QFile::remove.
            const bool gone = !path.isEmpty() && !file.exists() && !file.isSymLink();
            // QFile::remove unlinks a symbolic link itself, never what it points to.
            if (gone || (!path.isEmpty() && QFile::remove(path))) {
                delete row;
                ++removed;
            } else {
                // A row whose file stays is deselected and its key recorded; prepending during the
                // bottom-up walk keeps kept in list order.
                row->setSelected(false);
                kept.prepend(rowKey(row));
            }
        }
    }
    if (QTreeWidgetItem *node = selectedKindNode())
        node->setText(0, UpdateKindNodeText());

    if (highest > 0) {
        const int count = lvwItems->topLevelItemCount();
        // The new current row is the one just above the highest deleted row. Deleting rows 3 and 7
        // of ten leaves eight rows, so p is 8 - 2 = 6, and index 5 is the former row 6. When p is
        // 0 the first row is taken; with no rows left, the empty-list label and a blank preview
        // show.
        const qint64 p = std::min<qint64>(highest - removed, count);
        QTreeWidgetItem *next = nullptr;
        if (p >= 1)
            next = lvwItems->topLevelItem(int(p - 1));
        else if (count > 0)
            next = lvwItems->topLevelItem(0);
        if (next) {
            const QSignalBlocker blocker(lvwItems);
            lvwItems->setCurrentItem(next);
            next->setSelected(true);
            ItemClick(next);
        } else {
            txtNoItems->show();
            txtNoItems->raise();
            ResetPreview(true);
        }
    }
    if (QTreeWidgetItem *node = selectedKindNode())
        node->setText(0, UpdateKindNodeText());
    if (!kept.isEmpty()) {
        qCWarning(lcOutbox, "%lld item(s) could not be deleted: %s", qlonglong(kept.size()),
                  qUtf8Printable(kept.join(QStringLiteral(", "))));
        mCtx.prompt.notify(QStringLiteral("These items could not be deleted:\n") +
                               kept.join(QLatin1Char('\n')),
                           kTitle, PromptService::Icon::Warning);
    }
}
