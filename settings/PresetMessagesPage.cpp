/*
 * Shows the options form's preset state and passes each user edit to the form. Control goes one
 * way: a widget signal calls a form method, then showModel copies the form's text, combo lists and
 * positions, button caption and rows back into the widgets. mShowing is set while showModel fills
 * the widgets, so the selection changes this filling raises are not sent back to the form.
 * takeSelection copies the tree's selection into the form's list before delete and double-click,
 * so those act on the rows the user sees.
 */
#include "settings/PresetMessagesPage.h"

#include "core/AppContext.h"
#include "platform/Twips.h"
#include "settings/frmUserOpt.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>

namespace {} // namespace

PresetMessagesPage::PresetMessagesPage(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , txtPreMsg(new QLineEdit)
    , cboKeys(new QComboBox)
    , cboIme(new QComboBox)
    , cmdPreAdd(new QPushButton)
    , cmdPreDel(new QPushButton(QStringLiteral("&Delete")))
    , lsvPreMsg(new QTreeWidget)
    , mOpt(UserOptForm(ctx))
{
    auto *explain = new QLabel(QStringLiteral(
        "Preset Messages are the user defined messages for chatting.     Build your own preset "
        "messages and its relevant shortcut keys."));
    explain->setWordWrap(true);
    // "|" and line breaks would break the preset file; they never reach the box.
    txtPreMsg->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^|\\r\\n]*")), this));
    // The filter sees key presses before the line edit does, so Enter and refused characters are
    // handled first.
    txtPreMsg->installEventFilter(this);

    lsvPreMsg->setColumnCount(4);
    lsvPreMsg->setHeaderLabels({QStringLiteral("Preset Messages"), QStringLiteral("Shortcut"),
                                QStringLiteral("Instant"), QStringLiteral("Index")});
    lsvPreMsg->setRootIsDecorated(false);
    lsvPreMsg->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // ResizePresetColumns sets every width, so no column is stretched beyond it.
    lsvPreMsg->header()->setStretchLastSection(false);
    // Rows alternate near-white and light blue.
    lsvPreMsg->setAlternatingRowColors(true);
    QPalette shades = lsvPreMsg->palette();
    shades.setColor(QPalette::Base, QColor(255, 254, 249));
    shades.setColor(QPalette::AlternateBase, QColor(230, 239, 247));
    lsvPreMsg->setPalette(shades);

    auto *layout = new QGridLayout(this);
    layout->addWidget(explain, 0, 0, 1, 3);
    auto *messageLabel = new QLabel(QStringLiteral("Preset Message"));
    messageLabel->setBuddy(txtPreMsg);
    layout->addWidget(messageLabel, 1, 0);
    layout->addWidget(new QLabel(QStringLiteral("Shortcut")), 1, 1);
    layout->addWidget(new QLabel(QStringLiteral("Instant send")), 1, 2);
    layout->addWidget(txtPreMsg, 2, 0);
    layout->addWidget(cboKeys, 2, 1);
    layout->addWidget(cboIme, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdPreAdd);
    buttons->addWidget(cmdPreDel);
    layout->addLayout(buttons, 3, 0, 1, 3);
    layout->addWidget(lsvPreMsg, 4, 0, 1, 3);
    layout->setColumnStretch(0, 1);

    // textEdited fires only on user edits, not on the setText in showModel, so showing the form's
    // text never echoes back into it.
    connect(txtPreMsg, &QLineEdit::textEdited, this,
            [this](const QString &text) { mOpt.SetPreMsg(text); });
    connect(cboKeys, &QComboBox::activated, this, [this](int index) {
        if (!mShowing)
            mOpt.PickKey(index);
    });
    connect(cboIme, &QComboBox::activated, this, [this](int index) {
        if (!mShowing)
            mOpt.PickIme(index);
    });
    connect(cmdPreAdd, &QPushButton::clicked, this, [this] {
        // The result is kept before showModel rebuilds the list. Focus moves to the list only when
        // the row was stored; otherwise it stays where it was.
        const bool stored = mOpt.cmdPreAdd_Click();
        showModel();
        if (stored)
            lsvPreMsg->setFocus();
    });
    connect(cmdPreDel, &QPushButton::clicked, this, [this] {
        // The selection is taken first, so the form deletes the rows highlighted at the moment of
        // the click.
        takeSelection();
        mOpt.cmdPreDel_Click();
        showModel();
        lsvPreMsg->setFocus();
    });
    connect(lsvPreMsg, &QTreeWidget::itemSelectionChanged, this, [this] {
        // showList clears and refills the tree, which raises selection changes. The guard keeps
        // those from overwriting the form's flags with a half-built selection.
        if (!mShowing)
            takeSelection();
    });
    connect(lsvPreMsg, &QTreeWidget::itemDoubleClicked, this, [this] {
        takeSelection();
        mOpt.lsvPreMsg_DblClick();
        showModel();
    });
    showModel();
}

bool PresetMessagesPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != txtPreMsg || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    // Enter reaches the form as a carriage return and is consumed, so the line edit never sees it.
    // Focus moves on to the shortcut box only when a message has been typed.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        mOpt.txtPreMsg_KeyPress(QLatin1Char('\r'));
        if (!txtPreMsg->text().isEmpty())
            cboKeys->setFocus();
        return true;
    }
    // A printable character the form refuses is swallowed. Control keys and accepted characters go
    // on to the line edit.
    if (!key->text().isEmpty() && key->text().at(0).isPrint() &&
        !mOpt.txtPreMsg_KeyPress(key->text().at(0)))
        return true;
    return QWidget::eventFilter(watched, event);
}

void PresetMessagesPage::takeSelection()
{
    // Tree row i is list row i, because showList builds the tree in list order.
    PresetList &list = mOpt.lsvPreMsg;
    for (int i = 0; i < lsvPreMsg->topLevelItemCount(); ++i)
        list.setSelected(i, lsvPreMsg->topLevelItem(i)->isSelected());
    QTreeWidgetItem *current = lsvPreMsg->currentItem();
    // The current item counts only while it is also selected. A current but deselected row gives
    // -1.
    list.SelectedItem =
        current && current->isSelected() ? lsvPreMsg->indexOfTopLevelItem(current) : -1;
}

void PresetMessagesPage::showModel()
{
    mShowing = true;
    // The text is set only when it differs, so the caret is not reset when nothing changed.
    if (txtPreMsg->text() != mOpt.txtPreMsg.Text)
        txtPreMsg->setText(mOpt.txtPreMsg.Text);
    // The combo is refilled only when its item count differs from the form's list. The position is
    // set on every call.
    if (cboKeys->count() != mOpt.cboKeys.List.size()) {
        cboKeys->clear();
        cboKeys->addItems(mOpt.cboKeys.List);
    }
    cboKeys->setCurrentIndex(mOpt.cboKeys.ListIndex);
    if (cboIme->count() != mOpt.cboIme.List.size()) {
        cboIme->clear();
        cboIme->addItems(mOpt.cboIme.List);
    }
    cboIme->setCurrentIndex(mOpt.cboIme.ListIndex);
    cmdPreAdd->setText(mOpt.cmdPreAdd.Caption);
    showList();
    mShowing = false;
}

void PresetMessagesPage::showList()
{
    const PresetList &list = mOpt.lsvPreMsg;
    lsvPreMsg->clear();
    for (qsizetype i = 0; i < list.count(); ++i) {
        const PresetList::ListItem &row = list.item(i);
        auto *item =
            new QTreeWidgetItem(lsvPreMsg, {row.Text, row.Shortcut, row.Instant, row.Index});
        item->setSelected(row.Selected);
        // NoUpdate makes the row current without touching the selection flags set just above.
        if (i == list.SelectedItem)
            lsvPreMsg->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
    }
    ResizePresetColumns();
}

void PresetMessagesPage::ResizePresetColumns()
{
    // Widths are chosen from the row count, then converted from twips to pixels for this screen.
    const std::array<int, 3> widths = PresetList::ColumnWidths(mOpt.lsvPreMsg.count());
    for (int i = 0; i < 3; ++i)
        lsvPreMsg->setColumnWidth(i, Twips::ToPixels(widths[i]));
    // The Index column stays in each item for the row's menu index but is hidden and given no
    // width.
    lsvPreMsg->setColumnWidth(3, 0);
    lsvPreMsg->setColumnHidden(3, true);
}
