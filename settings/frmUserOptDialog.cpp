#include "settings/frmUserOptDialog.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "settings/OutlookFoldersBlock.h"
#include "settings/frmUserOpt.h"

#include <QAbstractItemView>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

// The preferences window: its frame, pages, buttons and how it opens and closes.

namespace {
// Near-white and light blue rows of the preset list.
const QColor kRowColor1(255, 254, 249);
const QColor kRowColor2(230, 239, 247);
} // namespace

frmUserOptDialog::frmUserOptDialog(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , mCtx(ctx)
    , mOpt(UserOptForm(ctx))
{
    setWindowTitle(QStringLiteral("Velmora - Preferences"));
    setModal(false);

    tbsOptions = new QTabWidget(this);
    // All five tabs stay in sight; the window is as wide as they need.
    tbsOptions->setUsesScrollButtons(false);
    tbsOptions->addTab(BuildDisplayPage(), QStringLiteral("Display Options"));
    tbsOptions->addTab(BuildFiltersPage(), QStringLiteral("Filters"));
    fraPreMsg = new QWidget;
    new QVBoxLayout(fraPreMsg);
    tbsOptions->addTab(fraPreMsg, QStringLiteral("Preset Messages"));
    tbsOptions->addTab(BuildFolderPage(), QStringLiteral("Folder Options"));
    tbsOptions->addTab(BuildOtherPage(), QStringLiteral("Other"));
    connect(tbsOptions, &QTabWidget::currentChanged, this, &frmUserOptDialog::tbsOptions_Click);

    ImgHelp = new QLabel(this);
    ImgHelp->setFixedSize(19, 20);
    ImgHelp->setCursor(Qt::PointingHandCursor);
    ImgHelp->installEventFilter(this);
    cmdOk = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdApply = new QPushButton(QStringLiteral("&Apply"), this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ImgHelp);
    buttons->addStretch(1);
    for (QPushButton *button : {cmdOk, cmdCancel, cmdApply}) {
        // Enter belongs to the page's controls (the filter lists edit on it).
        button->setAutoDefault(false);
        button->setMinimumWidth(84);
        buttons->addWidget(button);
    }
    connect(cmdOk, &QPushButton::clicked, this, &frmUserOptDialog::cmdOk_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUserOptDialog::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmUserOptDialog::cmdApply_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tbsOptions, 1);
    layout->addLayout(buttons);

    // Ctrl+Tab steps through the pages wherever the focus is; the reverse
    // step is not offered.
    connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), this), &QShortcut::activated, this,
            [this] {
                SelectTab(tbsOptions->currentIndex() + 1 < tbsOptions->count()
                              ? tbsOptions->currentIndex() + 2
                              : 1);
            });
    new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), this);

    ConnectEdits();
    mOpt.HideDialog = [this] {
        hide();
    };
    resize(sizeHint().expandedTo(QSize(410, 408)));
    mOpt.CenterForm(this);
    tbsOptions_Click(tbsOptions->currentIndex());
    ShowModel();
}

frmUserOptDialog::~frmUserOptDialog()
{
    if (mCtx.UserOpt.get() == &mOpt)
        mOpt.HideDialog = nullptr;
}

void frmUserOptDialog::mnuSettings_Click()
{
    Open(DisplayOptions, Opening::KeepShownPage);
}

void frmUserOptDialog::mnuPreSettings_Click()
{
    Open(PresetMessages, Opening::OnPage);
}

void frmUserOptDialog::Open(Page page, Opening how)
{
    // Every way in fills the department box from what is stored: a box left
    // empty would be applied as "Others" by the next OK.
    mOpt.RefreshGroups();
    if (how == Opening::OnPage || !isVisible()) {
        SelectTab(page);
        mOpt.cmdApply.Enabled = false;
    }
    ShowModel();
    BringForward();
}

void frmUserOptDialog::BringForward()
{
    show();
    raise();
    activateWindow();
}

void frmUserOptDialog::SelectTab(int page)
{
    if (page >= 1 && page <= tbsOptions->count())
        tbsOptions->setCurrentIndex(page - 1);
}

void frmUserOptDialog::tbsOptions_Click(int index)
{
    const int page = index + 1;
    if (page == mShownPage)
        return;
    // The Filters page always starts on its users list.
    if (page == Filters)
        tbsFilterList->setCurrentIndex(0);
    mShownPage = page;
}

void frmUserOptDialog::cmdApply_Click()
{
    mOpt.cmdApply_Click();
    ShowModel();
    // Apply only stays enabled when the display name was refused.
    if (mOpt.cmdApply.Enabled && isVisible() && txtDispName->isVisible())
        txtDispName->setFocus();
}

void frmUserOptDialog::cmdOk_Click()
{
    mOpt.cmdOk_Click();
    ShowModel();
}

void frmUserOptDialog::cmdCancel_Click()
{
    mOpt.cmdCancel_Click();
    ShowModel();
}

void frmUserOptDialog::reject()
{
    cmdCancel_Click();
}

void frmUserOptDialog::closeEvent(QCloseEvent *event)
{
    // The close box cancels: the window stays, hidden, with the committed values.
    event->ignore();
    cmdCancel_Click();
}

bool frmUserOptDialog::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Form_Activate();
    return QDialog::event(event);
}

void frmUserOptDialog::Form_Activate()
{
    ShadeListRows(mPresetList, kRowColor1, kRowColor2);
    ImgHelp->setPixmap(mHelpPicture);
}

void frmUserOptDialog::ShadeListRows(QAbstractItemView *pList, const QColor &pColor1,
                                     const QColor &pColor2)
{
    if (!pList)
        return;
    // Only a view of rows is shaded; icon views and the like stay plain.
    const auto *listView = qobject_cast<QListView *>(pList);
    const bool rows = qobject_cast<QTreeView *>(pList) || qobject_cast<QTableView *>(pList) ||
                      (listView && listView->viewMode() == QListView::ListMode);
    pList->setAlternatingRowColors(rows);
    if (!rows)
        return;
    QPalette palette = pList->palette();
    palette.setColor(QPalette::Base, pColor1);
    palette.setColor(QPalette::AlternateBase, pColor2);
    pList->setPalette(palette);
}

void frmUserOptDialog::SetPresetPage(QWidget *page, QAbstractItemView *lsvPreMsg)
{
    if (page)
        fraPreMsg->layout()->addWidget(page);
    mPresetList = lsvPreMsg;
    if (isActiveWindow())
        Form_Activate();
}

void frmUserOptDialog::SetOutlookFolders(OutlookFoldersBlock *block)
{
    if (!block)
        return;
    mOutlookSlot->addWidget(block);
    mOutlookFolders = block;
    // A new folder marks the page and enables Apply.
    connect(block, &OutlookFoldersBlock::browsed, this, &frmUserOptDialog::ShowModel);
}

void frmUserOptDialog::SetHelpPicture(const QPixmap &picture)
{
    mHelpPicture = picture;
    ImgHelp->setPixmap(picture);
}

void frmUserOptDialog::ImgHelp_Click()
{
    // The program's help, as F1 would open it.
    if (!mCtx.HelpFile.isEmpty())
        ModCommon::ShellOpen(mCtx.launcher(), mCtx.HelpFile);
}
