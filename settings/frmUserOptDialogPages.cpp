/*
 * Builds the Display, Folder and Other pages of the preferences dialog, wires each control to an
 * edit of the frmUserOpt model in mOpt, and redraws every control from that model. Data goes round
 * one loop: a user action calls Edit, which changes mOpt and then runs ShowModel, which writes
 * each model field back into its widget. While ShowModel writes, mShowing is set, so any signal
 * those writes raise that reaches Edit is dropped instead of feeding back into the model.
 * eventFilter turns key presses on the filter views and mouse releases on captions into the same
 * edits.
 */
#include "settings/frmUserOptDialog.h"

#include "core/AppContext.h"
#include "core/mdlGetFolder.h"
#include "platform/CodePageHint.h"
#include "settings/OutlookFoldersBlock.h"
#include "settings/frmUserOpt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// The five pages of the preferences window and how their controls follow the
// options.

namespace {

// Captions of the general check boxes, read by index in BuildOtherPage, so this array needs at
// least as many entries as ChkGenOpt has.
const char *const kGenOptCaptions[] = {
    "Always ask me confirmation,when exit out of Velmora.",
    "Allow popup message when a user enters or exits.",
    "Acknowledge sealed & offline message when receipient opens.",
    "Maintain chatting information log file for future reference.",
    "Play sound when other users intract with me.",
    "Load at Windows startup (recommended).",
};

// Small fixed-width button that is not auto-default, used by both folder rows.
QPushButton *browseButton(QWidget *parent)
{
    auto *button = new QPushButton(QStringLiteral("..."), parent);
    button->setAutoDefault(false);
    button->setFixedWidth(32);
    return button;
}

// The caption is a separate label, not the check box's own text; its clicks reach the dialog's
// eventFilter, which toggles the matching option in the model.
QLabel *clickableLabel(const QString &caption, QObject *filter)
{
    auto *label = new QLabel(caption);
    label->setWordWrap(true);
    label->installEventFilter(filter);
    return label;
}

// Setting the same text again would move the caret of a box being typed in.
void showText(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

} // namespace

QWidget *frmUserOptDialog::BuildDisplayPage()
{
    auto *fraDispOptions = new QWidget;
    txtDispName = new QLineEdit;
    cboGrps = new QComboBox;
    // Editable with NoInsert: typed text stays in the edit field and goes to the model as group
    // text, and is never added to the item list.
    cboGrps->setEditable(true);
    cboGrps->setInsertPolicy(QComboBox::NoInsert);
    cboGender = new QComboBox;
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Display Name:"), txtDispName);
    // Each hint row sits under its field and is built from the context's wire code page.
    form->addRow(QString(), CodePageHint::For(mCtx.wireCodePage(), txtDispName,
                                              QStringLiteral("hintDispName")));
    form->addRow(QStringLiteral("Group:"), cboGrps);
    form->addRow(QString(),
                 CodePageHint::For(mCtx.wireCodePage(), cboGrps, QStringLiteral("hintGrps")));
    form->addRow(QStringLiteral("Gender:"), cboGender);

    auto *fraPlugInOpt = new QGroupBox(QStringLiteral("Outlook"));
    chkPlugIn = new QCheckBox(QStringLiteral("Install Velmora plug-in for Microsoft Outlook"));
    optPlugin[0] = new QRadioButton(QStringLiteral("Add Velmora tools in Standard ToolBar."));
    optPlugin[1] = new QRadioButton(QStringLiteral("Add Velmora tools in Separate ToolBar."));
    auto *plugIn = new QVBoxLayout(fraPlugInOpt);
    plugIn->addWidget(chkPlugIn);
    for (QRadioButton *option : optPlugin) {
        // The left margin indents the two toolbar options under the plug-in check box.
        option->setContentsMargins(18, 0, 0, 0);
        plugIn->addWidget(option);
    }

    auto *layout = new QVBoxLayout(fraDispOptions);
    layout->addLayout(form);
    layout->addWidget(fraPlugInOpt);
    layout->addStretch(1);
    return fraDispOptions;
}

QWidget *frmUserOptDialog::BuildFolderPage()
{
    auto *fraFolderOptions = new QWidget;
    auto *layout = new QVBoxLayout(fraFolderOptions);
    // The Outlook target folders come first; their block is added from outside.
    mOutlookSlot = new QVBoxLayout;
    mOutlookSlot->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(mOutlookSlot);

    auto *temp = new QGroupBox(QStringLiteral("Temporary folder"));
    txtTempFolder = new QLineEdit;
    // Parented to the group box; the row layout below places it.
    cmdBrowsePath = browseButton(temp);
    auto *row = new QHBoxLayout(temp);
    row->addWidget(txtTempFolder, 1);
    row->addWidget(cmdBrowsePath);
    layout->addWidget(temp);
    layout->addStretch(1);
    return fraFolderOptions;
}

QWidget *frmUserOptDialog::BuildOtherPage()
{
    auto *fraOtherOpt = new QWidget;
    auto *general = new QGroupBox(QStringLiteral("General"));
    auto *grid = new QGridLayout(general);
    // Each row puts the check box in column 0, top-aligned so it stays by the first line of a
    // wrapped caption, and its label in column 1, which takes all spare width.
    for (int i = 0; i < int(ChkGenOpt.size()); ++i) {
        ChkGenOpt[i] = new QCheckBox;
        lblGenOpt[i] = clickableLabel(QString::fromLatin1(kGenOptCaptions[i]), this);
        grid->addWidget(ChkGenOpt[i], i, 0, Qt::AlignTop);
        grid->addWidget(lblGenOpt[i], i, 1);
    }
    grid->setColumnStretch(1, 1);

    auto *idle = new QGroupBox(QStringLiteral("Status"));
    chkIdle = new QCheckBox;
    lblIdle = clickableLabel(QStringLiteral("Show me as Idle after being inactive for"), this);
    // The idle sentence shares one row with the combo box, so this label must not wrap.
    lblIdle->setWordWrap(false);
    cboIdle = new QComboBox;
    // Label32 follows the combo box; eventFilter makes a click on it toggle the idle box, as a
    // click on lblIdle does.
    Label32 = clickableLabel(QStringLiteral("minutes."), this);
    auto *idleRow = new QHBoxLayout(idle);
    idleRow->addWidget(chkIdle);
    idleRow->addWidget(lblIdle);
    idleRow->addWidget(cboIdle);
    idleRow->addWidget(Label32);
    idleRow->addStretch(1);

    auto *log = new QGroupBox(QStringLiteral("Chat log folder"));
    txtLogPath = new QLineEdit;
    cmdBrwLog = browseButton(log);
    cmdViewLog = new QPushButton(QStringLiteral("View"));
    cmdViewLog->setAutoDefault(false);
    auto *logRow = new QHBoxLayout(log);
    logRow->addWidget(txtLogPath, 1);
    logRow->addWidget(cmdBrwLog);
    logRow->addWidget(cmdViewLog);

    auto *layout = new QVBoxLayout(fraOtherOpt);
    layout->addWidget(general);
    layout->addWidget(idle);
    layout->addWidget(log);
    layout->addStretch(1);
    return fraOtherOpt;
}

// The single path for model changes from the widgets: ignored while ShowModel writes widgets,
// otherwise the change runs on mOpt and every control is redrawn from it.
void frmUserOptDialog::Edit(const std::function<void(frmUserOpt &)> &edit)
{
    if (mShowing)
        return;
    edit(mOpt);
    ShowModel();
}

void frmUserOptDialog::ConnectEdits()
{
    // textEdited fires only for typing, not for setText, so the redraw in ShowModel does not come
    // back here.
    connect(txtDispName, &QLineEdit::textEdited, this,
            [this](const QString &text) { Edit([&](frmUserOpt &o) { o.SetDispName(text); }); });
    connect(cboGrps->lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString &text) { Edit([&](frmUserOpt &o) { o.SetGroupText(text); }); });
    // activated fires only on a user's choice; the index goes to the model, which checks its
    // range.
    connect(cboGrps, &QComboBox::activated, this,
            [this](int i) { Edit([&](frmUserOpt &o) { o.PickGroup(i); }); });
    connect(cboGender, &QComboBox::activated, this,
            [this](int i) { Edit([&](frmUserOpt &o) { o.PickGender(i); }); });
    connect(chkPlugIn, &QCheckBox::clicked, this,
            [this](bool on) { Edit([&](frmUserOpt &o) { o.SetPlugIn(on ? 1 : 0); }); });
    for (int i = 0; i < int(optPlugin.size()); ++i) {
        connect(optPlugin[i], &QRadioButton::clicked, this,
                [this, i] { Edit([&](frmUserOpt &o) { o.PickToolbar(i); }); });
    }

    connect(txtTempFolder, &QLineEdit::textEdited, this,
            [this](const QString &text) { Edit([&](frmUserOpt &o) { o.TypeTempFolder(text); }); });
    connect(cmdBrowsePath, &QPushButton::clicked, this, [this] {
        const QString path =
            mdlGetFolder::BrowseForFolder(this, QStringLiteral("Select a Folder :"));
        // The chosen path is applied only while this dialog is still visible; the model ignores an
        // empty path.
        if (isVisible())
            Edit([&](frmUserOpt &o) { o.TempFolderChosen(path); });
    });

    for (int i = 0; i < int(ChkGenOpt.size()); ++i) {
        connect(ChkGenOpt[i], &QCheckBox::clicked, this,
                [this, i](bool on) { Edit([&](frmUserOpt &o) { o.SetGenOpt(i, on ? 1 : 0); }); });
    }
    connect(chkIdle, &QCheckBox::clicked, this,
            [this](bool on) { Edit([&](frmUserOpt &o) { o.SetIdle(on ? 1 : 0); }); });
    connect(cboIdle, &QComboBox::activated, this,
            [this](int i) { Edit([&](frmUserOpt &o) { o.PickIdle(i); }); });
    connect(txtLogPath, &QLineEdit::textEdited, this,
            [this](const QString &text) { Edit([&](frmUserOpt &o) { o.TypeLogFolder(text); }); });
    connect(cmdBrwLog, &QPushButton::clicked, this, [this] {
        const QString path =
            mdlGetFolder::BrowseForFolder(this, QStringLiteral("Select a Folder :"));
        if (isVisible())
            Edit([&](frmUserOpt &o) { o.LogFolderChosen(path); });
    });
    connect(cmdViewLog, &QPushButton::clicked, this, &frmUserOptDialog::ShowHistory);

    // The Filters page's connections are made with the rest, after all pages exist.
    ConnectFilters();
}

void frmUserOptDialog::ShowModel()
{
    // Set first and cleared last, so any Edit raised by the widget writes below returns at once.
    mShowing = true;
    if (mOutlookFolders)
        mOutlookFolders->showModel();
    showText(txtDispName, mOpt.txtDispName.Text);

    QStringList groups;
    // The group list is reloaded only when its items differ from the model's, since clear() also
    // drops the typed text and the current index.
    for (int i = 0; i < cboGrps->count(); ++i)
        groups << cboGrps->itemText(i);
    if (groups != mOpt.cboGrps.List) {
        cboGrps->clear();
        cboGrps->addItems(mOpt.cboGrps.List);
    }
    // Typing leaves the box's own entry chosen; the options have none then.
    // Choosing none empties the box, so the typed text goes back in, with
    // the caret where it was.
    const int caret = cboGrps->lineEdit()->cursorPosition();
    if (cboGrps->currentIndex() != mOpt.cboGrps.ListIndex)
        cboGrps->setCurrentIndex(mOpt.cboGrps.ListIndex);
    if (cboGrps->currentText() != mOpt.cboGrps.Text) {
        cboGrps->setEditText(mOpt.cboGrps.Text);
        cboGrps->lineEdit()->setCursorPosition(caret);
    }
    // The gender list is reloaded only when its item count differs from the model's.
    if (cboGender->count() != mOpt.cboGender.List.size()) {
        cboGender->clear();
        cboGender->addItems(mOpt.cboGender.List);
    }
    cboGender->setCurrentIndex(mOpt.cboGender.ListIndex);

    chkPlugIn->setChecked(mOpt.chkPlugIn.Value == 1);
    for (int i = 0; i < int(optPlugin.size()); ++i) {
        // The options may have neither toolbar chosen yet.
        optPlugin[i]->setAutoExclusive(false);
        optPlugin[i]->setChecked(mOpt.optPlugin[i].Value);
        optPlugin[i]->setAutoExclusive(true);
        // Enabled follows the model, where the plug-in check box turns both options on or off.
        optPlugin[i]->setEnabled(mOpt.optPlugin[i].Enabled);
    }

    showText(txtTempFolder, mOpt.txtTempFolder.Text);

    for (int i = 0; i < int(ChkGenOpt.size()); ++i)
        ChkGenOpt[i]->setChecked(mOpt.ChkGenOpt[i].Value == 1);
    chkIdle->setChecked(mOpt.chkIdle.Value == 1);
    if (cboIdle->count() != mOpt.cboIdle.List.size()) {
        cboIdle->clear();
        cboIdle->addItems(mOpt.cboIdle.List);
    }
    cboIdle->setCurrentIndex(mOpt.cboIdle.ListIndex);
    showText(txtLogPath, mOpt.txtLogPath.Text);

    // Apply's state comes from the model, which MarkPage turns on.
    cmdApply->setEnabled(mOpt.cmdApply.Enabled);
    mShowing = false;
}

bool frmUserOptDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Return, Enter and Delete on either filter view are handled and consumed here, so the view
    // never sees them; other keys pass on.
    if (event->type() == QEvent::KeyPress &&
        (watched == lsvFilterUsers || watched == lsvFilterGrps)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Delete) {
            FilterKeyDown(static_cast<QTreeWidget *>(watched), key);
            return true;
        }
    }
    // Beyond this point only mouse releases matter; a caption counts as clicked on release.
    if (event->type() != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    if (watched == ImgHelp) {
        ImgHelp_Click();
        return true;
    }
    // A click on a general option's caption toggles that option in the model, at the same index as
    // its check box.
    for (int i = 0; i < int(lblGenOpt.size()); ++i) {
        if (watched == lblGenOpt[i]) {
            Edit([i](frmUserOpt &o) { o.lblGenOpt_Click(i); });
            return true;
        }
    }
    // Both idle labels give the same toggle.
    if (watched == lblIdle || watched == Label32) {
        Edit([](frmUserOpt &o) { o.lblIdle_Click(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
