#pragma once

#include "OutboxExe/OutboxContext.h"
#include "OutboxExe/OutboxLayout.h"
#include "platform/CodePage.h"

#include <QHash>
#include <QIcon>
#include <QWidget>

class MailView;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;
class RichTextBox;
class SplitterGrip;

// The Outbox window: the tree of queued kinds with their counts, the list of
// one kind's files from the recipients' folders, and a preview of the chosen
// one. Deleting a row's file is the only change it makes to the data folder.
//
// The list holds a row for each file of the kind shown, as many as wait in
// the folders, with no bound but the disk's: what waits there is the
// user's and is shown whole. Showing a kind costs each file a look at its
// name and times and a row; deleting costs each row its file's removal; the
// counts in the tree are read once per showing, not per row.
class frmOutbox : public QWidget
{
    Q_OBJECT

public:
    explicit frmOutbox(OutboxContext &ctx, QWidget *parent = nullptr);

    // Start-up: the saved geometry, the caption and the tree.
    void Load();

    // The tree and the list.
    void LoadOutboxTree();
    void LoadOutboxItems(const QString &kindKey);
    void RefreshOutbox();
    void SetKindCaption(const QString &kindKey);
    QString UpdateKindNodeText() const;
    // The click of a kind node (the root does nothing; the shown kind is not reloaded).
    void NodeClick(QTreeWidgetItem *node);
    QString shownKind() const { return mShownKind; }

    // The preview.
    void ItemClick(QTreeWidgetItem *row);
    void ResetPreview(bool relayout);
    void ShowItemText(const QString &kind, const QString &path);
    void ShowMailPreview(const QString &path);
    void ShowInstantMessages(const QByteArray &rtf);
    QString viewMode() const;

    // Commands.
    void OpenSelected();
    void SelectAll();
    void DeleteSelectedItems();
    // The list menu as a right click would pop it up; false when it would not.
    bool PrepareListMenu();

    // Layout.
    void Relayout();
    void ApplyViewMode();
    OutboxLayout &layout() { return mLayout; }

    void SaveWindowSettings();

    // Controls, named as the window's parts are known.
    QTreeWidget *tvwOutbox;
    QTreeWidget *lvwItems;
    QLabel *txtNoItems;
    QFrame *fraPreview;
    QFrame *fraHeader;
    QLabel *lblFrom;
    QLabel *lblTo;
    QLabel *lblSubject;
    RichTextBox *rtfMesshow;
    MailView *dhtPreview;
    SplitterGrip *imgSplitter;
    SplitterGrip *imgSpltList;
    QWidget *picSplitter;
    QWidget *picSpltList;
    QMenu *mnfile;
    QAction *mnuOpen;
    QAction *mnDelete;
    QAction *mnuSelAll;
    QMenu *mnuOutbox;
    QAction *mnuRefresh;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildMenus();
    void place(const OutboxLayout::Geometry &geometry);
    void setMode(OutboxLayout::Mode mode);
    // Twips the tree needs to show its widest line whole, frame included.
    int treeRoom() const;
    QTreeWidgetItem *selectedKindNode() const;
    QIcon icon(const QString &key);
    QString rowKey(const QTreeWidgetItem *row) const;
    QString rowPath(const QTreeWidgetItem *row) const;
    void showTextPane();
    void showMailPane();
    // Splitter drags.
    void splitterPressed();
    void splitterMoved(QPoint at);
    void splitterReleased();
    void listGripPressed();
    void listGripMoved(QPoint at);
    void listGripReleased();

    OutboxContext &mCtx;
    QString mCodePageProblem; // before the code page, which fills it
    // The office's code page, in which queued item files hold their text.
    const CodePage &mCodePage;
    OutboxLayout mLayout;
    bool mbolLoading = false;
    bool mMoving = false;
    int mSplitterBar = 0; // twips, while the vertical splitter is dragged
    int mListBar = 0;     // twips, while the horizontal one is
    QString mShownKind;   // key of the kind the list shows
    QString mTextKey;     // row shown by the text pane
    QString mMailKey;     // mail last loaded into the mail pane
    QString mFilesMarker; // row whose click switched to the Files layout
    QHash<QString, QIcon> mIcons;
};
