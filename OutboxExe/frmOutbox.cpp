/*
 * Builds and runs the Outbox window: a tree of the eight item kinds with their file counts, a list
 * of the chosen kind's queued items, and a preview pane, all placed in twips through mLayout. Load
 * restores the saved place and splitters, fills the tree and lays out in Normal mode. A click on a
 * kind node goes through NodeClick to LoadOutboxItems, which lists the rows OutboxFolder returns,
 * retitles the window and node, and picks the Files or Normal layout. closeEvent writes the place
 * and splitters back to the settings store.
 */
#include "OutboxExe/frmOutbox.h"

#include "OutboxExe/MailView.h"
#include "OutboxExe/OutboxFolder.h"
#include "OutboxExe/OutboxIcons.h"
#include "OutboxExe/OutboxKind.h"
#include "OutboxExe/OutboxSettings.h"
#include "OutboxExe/SplitterGrip.h"
#include "platform/FramePlace.h"
#include "platform/SettingsStore.h"
#include "platform/Twips.h"
#include "platform/richtext/RichTextBox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTreeWidget>

namespace {

constexpr int kTwips = OutboxLayout::kTwipsPerPixel;
const QString kRootKey = QStringLiteral("ROOT");
// KeyRole and FolderRole share a role number, as do TagRole and FileRole; this is safe only
// because kind nodes and list rows live in different widgets.
constexpr int KeyRole = Qt::UserRole;      // kind nodes: the kind's key
constexpr int TagRole = Qt::UserRole + 1;  // kind nodes: the plain text
constexpr int FolderRole = Qt::UserRole;   // rows: the recipient folder
constexpr int FileRole = Qt::UserRole + 1; // rows: the file name

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Plain text, so names that look like markup show as typed.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel *value(QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // Lets the user select and copy a header value, but not edit it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

frmOutbox::frmOutbox(OutboxContext &ctx, QWidget *parent)
    : QWidget(parent)
    , mCtx(ctx)
    , mCodePage(CodePage::chosen(
          ctx.settings.find(CodePage::kSettingSection, CodePage::kSettingKey), &mCodePageProblem))
{
    setObjectName(QStringLiteral("frmOutbox"));
    buildControls();
    buildMenus();
    // The minimum client width is the layout's minimum outer width less the frame allowance, 2920
    // twips.
    setMinimumWidth(Twips::ToPixels(OutboxLayout::kMinWidth - OutboxLayout::kFrameWidth));
    resize(Twips::ToPixels(
        QSize(OutboxLayout::kDesignClientWidth, OutboxLayout::kDesignClientHeight)));
}

void frmOutbox::buildControls()
{
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);

    tvwOutbox = new QTreeWidget(this);
    tvwOutbox->setObjectName(QStringLiteral("tvwOutbox"));
    tvwOutbox->setHeaderHidden(true);
    // A kind's name and count show whole: the tree scrolls sideways when the
    // pane is narrower than its widest line, as a tree view does.
    tvwOutbox->setTextElideMode(Qt::ElideNone);
    // With no stretch, the single column is as wide as its text, which gives the horizontal scroll
    // bar described above.
    tvwOutbox->header()->setStretchLastSection(false);
    tvwOutbox->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tvwOutbox->setContextMenuPolicy(Qt::CustomContextMenu);
    // Both a click and a change of current item reach NodeClick, covering both mouse and keyboard;
    // NodeClick's own check keeps one change from loading twice.
    connect(tvwOutbox, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *node) { NodeClick(node); });
    connect(tvwOutbox, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *node) { NodeClick(node); });

    lvwItems = new QTreeWidget(this);
    lvwItems->setObjectName(QStringLiteral("lvwItems"));
    lvwItems->setRootIsDecorated(false);
    lvwItems->setUniformRowHeights(true);
    lvwItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvwItems->setHeaderLabels(
        {QStringLiteral("To"), QStringLiteral("Subject"), QStringLiteral("Created Date")});
    lvwItems->header()->resizeSection(0, 160);
    lvwItems->header()->resizeSection(1, 220);
    lvwItems->setContextMenuPolicy(Qt::CustomContextMenu);
    // Key and other events for the list go to this form's eventFilter first.
    lvwItems->installEventFilter(this);
    connect(lvwItems, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *row) { ItemClick(row); });
    connect(lvwItems, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *row) { ItemClick(row); });
    connect(lvwItems, &QTreeWidget::itemDoubleClicked, this, [this] { OpenSelected(); });

    txtNoItems = new QLabel(QStringLiteral("There are no items to show in this view"), this);
    txtNoItems->setTextFormat(Qt::PlainText);
    txtNoItems->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    // Lets clicks pass through the label to the list it lies over.
    txtNoItems->setAttribute(Qt::WA_TransparentForMouseEvents);

    fraPreview = new QFrame(this);
    fraPreview->setObjectName(QStringLiteral("fraPreview"));

    fraHeader = new QFrame(fraPreview);
    auto *grid = new QGridLayout(fraHeader);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setVerticalSpacing(2);
    lblFrom = value(fraHeader);
    lblTo = value(fraHeader);
    lblSubject = value(fraHeader);
    for (QLabel *label : {lblFrom, lblTo, lblSubject})
        label->setFont(tahoma);
    grid->addWidget(caption(QStringLiteral("From:"), fraHeader), 0, 0);
    grid->addWidget(lblFrom, 0, 1);
    grid->addWidget(caption(QStringLiteral("To:"), fraHeader), 1, 0);
    grid->addWidget(lblTo, 1, 1);
    grid->addWidget(caption(QStringLiteral("Subject:"), fraHeader), 2, 0);
    grid->addWidget(lblSubject, 2, 1);
    grid->setColumnStretch(1, 1);
    // Hidden until a preview needs the mail header.
    fraHeader->hide();

    rtfMesshow = new RichTextBox(fraPreview);
    rtfMesshow->setObjectName(QStringLiteral("rtfMesshow"));
    rtfMesshow->setFont(tahoma);
    rtfMesshow->setLocked(true);

    dhtPreview = new MailView(fraPreview);
    dhtPreview->setObjectName(QStringLiteral("dhtPreview"));
    dhtPreview->installEventFilter(this);
    dhtPreview->hide();

    imgSplitter = new SplitterGrip(Qt::SizeHorCursor, this);
    imgSpltList = new SplitterGrip(Qt::SizeVerCursor, this);
    connect(imgSplitter, &SplitterGrip::pressed, this, [this] { splitterPressed(); });
    connect(imgSplitter, &SplitterGrip::moved, this, [this](QPoint at) { splitterMoved(at); });
    connect(imgSplitter, &SplitterGrip::released, this, [this] { splitterReleased(); });
    connect(imgSpltList, &SplitterGrip::pressed, this, [this] { listGripPressed(); });
    connect(imgSpltList, &SplitterGrip::moved, this, [this](QPoint at) { listGripMoved(at); });
    connect(imgSpltList, &SplitterGrip::released, this, [this] { listGripReleased(); });
    // Both drag bars are grey, filled and hidden until a drag shows them.
    for (QWidget **bar : {&picSplitter, &picSpltList}) {
        *bar = new QWidget(this);
        (*bar)->setAutoFillBackground(true);
        QPalette palette = (*bar)->palette();
        palette.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        (*bar)->setPalette(palette);
        (*bar)->hide();
    }
}

void frmOutbox::Load()
{
    // Set while the saved place is restored and the tree is filled, and cleared before the first
    // layout.
    mbolLoading = true;
    const OutboxSettings saved = OutboxSettings::Read(mCtx.settings);
    // Left and Top are the frame's corner, Width and Height the client's size.
    QRect place(pos(), size());
    if (saved.left)
        place.moveLeft(Twips::ToPixels(*saved.left));
    if (saved.top)
        place.moveTop(Twips::ToPixels(*saved.top));
    // Saved width and height include the frame allowance. For example, 10640 saved becomes a
    // 10560-twip client.
    if (saved.width)
        place.setWidth(Twips::ToPixels(*saved.width - OutboxLayout::kFrameWidth));
    if (saved.height)
        place.setHeight(Twips::ToPixels(*saved.height - OutboxLayout::kFrameHeight));
    // A key that is missing keeps the current value for that edge.
    FramePlace::Apply(*this, place);
    setWindowTitle(QStringLiteral("Outbox of user ") + mCtx.displayName +
                   QStringLiteral(" - Velmora"));
    LoadOutboxTree();
    // The counts are what the tree is for: until the user sets the border
    // himself, the tree is as wide as its widest line, never narrower than
    // the design.
    mLayout.restore(saved.vSplit ? saved.vSplit
                                 : std::max(OutboxLayout::kDesignSplitterLeft, treeRoom()),
                    saved.hSplit);
    mbolLoading = false;
    txtNoItems->show();
    txtNoItems->raise();
    // Load fills the tree but shows no items until a kind node is chosen.
    setMode(OutboxLayout::Mode::Normal);
}

void frmOutbox::LoadOutboxTree()
{
    auto *root = new QTreeWidgetItem(tvwOutbox, {QStringLiteral("Outbox")});
    root->setData(0, KeyRole, kRootKey);
    root->setIcon(0, icon(QStringLiteral("FOLDER")));
    QStringList patterns;
    for (const OutboxKind &kind : OutboxKinds::All())
        patterns << kind.pattern;
    // One count is expected per pattern, in the same order as All(), because the loop below
    // indexes counts by the kind's position.
    const QList<qint64> counts = OutboxFolder::CountItemFiles(mCtx.dataFolder, patterns);
    for (qsizetype i = 0; i < OutboxKinds::All().size(); ++i) {
        const OutboxKind &kind = OutboxKinds::All().at(i);
        const QString text = OutboxKinds::NodeText(kind, counts.at(i));
        auto *node = new QTreeWidgetItem(root, {text});
        node->setToolTip(0, text);
        node->setData(0, KeyRole, kind.key);
        // Keeps the text without the count, so the count can be rebuilt later from the listed
        // rows.
        node->setData(0, TagRole, kind.text);
        node->setIcon(0, icon(kind.image));
    }
    root->setExpanded(true);
}

void frmOutbox::SetKindCaption(const QString &kindKey)
{
    const OutboxKind *kind = OutboxKinds::Find(kindKey);
    // An unknown key leaves both the header and the title as they were.
    if (!kind)
        return;
    lvwItems->headerItem()->setText(1, kind->header);
    setWindowTitle(OutboxKinds::Caption(*kind, mCtx.displayName));
}

void frmOutbox::LoadOutboxItems(const QString &kindKey)
{
    // Clears the rows, the preview text and both markers before any early return.
    lvwItems->clear();
    rtfMesshow->clear();
    mTextKey.clear();
    mFilesMarker.clear();
    txtNoItems->show();
    txtNoItems->raise();
    SetKindCaption(kindKey);
    // With no data folder the list stays empty, "no items" shows and the layout mode is left
    // unchanged.
    if (!QFileInfo(mCtx.dataFolder).isDir())
        return;

    const QList<OutboxRow> rows = OutboxFolder::LoadItems(mCtx.dataFolder, kindKey);
    const QLocale locale = QLocale::system();
    QList<QTreeWidgetItem *> items;
    items.reserve(rows.size());
    for (const OutboxRow &row : rows) {
        auto *item = new QTreeWidgetItem(
            {row.folder, row.second, locale.toString(row.created, QLocale::ShortFormat)});
        item->setData(0, FolderRole, row.folder);
        item->setData(0, FileRole, row.fileName);
        item->setIcon(0, icon(row.icon));
        items.append(item);
    }
    // The rows are built detached and added in one call.
    lvwItems->addTopLevelItems(items);
    if (!items.isEmpty())
        txtNoItems->hide();

    // The node's count is rewritten from the rows actually listed, which can differ from the count
    // made when the tree was filled.
    if (QTreeWidgetItem *node = selectedKindNode()) {
        node->setText(0, UpdateKindNodeText());
        node->setToolTip(0, node->text(0));
    }
    const OutboxLayout::Mode mode =
        kindKey == OutboxKinds::kFiles ? OutboxLayout::Mode::Files : OutboxLayout::Mode::Normal;
    // With rows, the first one is shown at once; without them the preview is reset and the layout
    // is applied directly.
    if (!items.isEmpty()) {
        setMode(mode);
        ItemClick(items.first());
    } else {
        ResetPreview(false);
        setMode(mode);
        ApplyViewMode();
        // Cleared once more, so the marker is empty on return whatever the calls above did.
        mFilesMarker.clear();
    }
}

QString frmOutbox::UpdateKindNodeText() const
{
    const QTreeWidgetItem *node = selectedKindNode();
    if (!node)
        return QString();
    const QString tag = node->data(0, TagRole).toString();
    const int rows = lvwItems->topLevelItemCount();
    // For example, tag "Tasks" with 2 rows gives "Tasks (2)", and with no rows just "Tasks".
    return rows > 0 ? tag + QStringLiteral(" (") + QString::number(rows) + QLatin1Char(')') : tag;
}

void frmOutbox::NodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const QString key = node->data(0, KeyRole).toString();
    // The root and nodes without a key never load anything.
    if (key.isEmpty() || key == kRootKey)
        return;
    // The current item changes before mShownKind does, so the nested currentItemChanged call loads
    // the kind. When control returns here, the keys match and there is no second load.
    if (tvwOutbox->currentItem() != node)
        tvwOutbox->setCurrentItem(node);
    if (key != mShownKind) {
        mShownKind = key;
        LoadOutboxItems(key);
    }
}

void frmOutbox::RefreshOutbox()
{
    // With nothing shown yet, the Mails kind is shown.
    const QString kind = mShownKind.isEmpty() ? OutboxKinds::kMessage : mShownKind;
    // Signals stay blocked until the method ends, so clearing and reselecting the tree never reach
    // NodeClick; the kind is loaded explicitly below.
    const QSignalBlocker blocker(tvwOutbox);
    tvwOutbox->clear();
    LoadOutboxTree();
    const QTreeWidgetItem *root = tvwOutbox->topLevelItem(0);
    for (int i = 0; root && i < root->childCount(); ++i) {
        QTreeWidgetItem *node = root->child(i);
        if (node->data(0, KeyRole).toString() == kind) {
            tvwOutbox->setCurrentItem(node);
            break;
        }
    }
    mShownKind = kind;
    LoadOutboxItems(kind);
}

QTreeWidgetItem *frmOutbox::selectedKindNode() const
{
    QTreeWidgetItem *node = tvwOutbox->currentItem();
    // The root and an empty selection both count as no kind node.
    if (!node || node->data(0, KeyRole).toString() == kRootKey)
        return nullptr;
    return node;
}

QIcon frmOutbox::icon(const QString &key)
{
    // Each icon key is looked up from OutboxIcons once, and later calls use the cached copy.
    auto found = mIcons.constFind(key);
    if (found == mIcons.constEnd())
        found = mIcons.insert(key, OutboxIcons::icon(key));
    return *found;
}

QString frmOutbox::rowKey(const QTreeWidgetItem *row) const
{
    // For example, folder "bob" and file "a.Task" give "bob\a.Task".
    return row->data(0, FolderRole).toString() + QLatin1Char('\\') +
           row->data(0, FileRole).toString();
}

QString frmOutbox::rowPath(const QTreeWidgetItem *row) const
{
    return OutboxFolder::RowPath(mCtx.dataFolder, row->data(0, FolderRole).toString(),
                                 row->data(0, FileRole).toString());
}

void frmOutbox::SaveWindowSettings()
{
    // A minimised or maximised window keeps the geometry it has when normal.
    QRect normal = (isMinimized() || isMaximized()) ? normalGeometry() : geometry();
    // A normal geometry that is not valid falls back to the current geometry.
    if (!normal.isValid())
        normal = geometry();
    const QMargins frame = FramePlace::Margins(*this);
    OutboxSettings s;
    s.left = (normal.x() - frame.left()) * kTwips;
    s.top = (normal.y() - frame.top()) * kTwips;
    // This is the reverse of Load: pixels back to twips, with the frame allowance added, so saving
    // and loading an unchanged window gives the same numbers.
    s.width = normal.width() * kTwips + OutboxLayout::kFrameWidth;
    s.height = normal.height() * kTwips + OutboxLayout::kFrameHeight;
    // In Files mode the bar is at the full height, so HSplt is not written and the store keeps the
    // last Normal border.
    if (mLayout.mode() == OutboxLayout::Mode::Normal)
        s.hSplit = mLayout.barTop();
    s.vSplit = mLayout.splitterLeft();
    s.Write(mCtx.settings);
}

void frmOutbox::closeEvent(QCloseEvent *event)
{
    // Settings are written on every close, before the close is accepted.
    SaveWindowSettings();
    event->accept();
}
