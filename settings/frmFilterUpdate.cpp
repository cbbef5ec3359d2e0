/*
 * Runs the non-modal dialog that adds or changes one entry of the user or department filter list
 * held by the options form. Prepare keeps a single instance in the options form's FilterUpdate
 * pointer and reuses it while it is open, setting the mode again on each call. OpenToAdd or
 * OpenToEdit then sets the operation and shows only the panel for that mode. OK passes control to
 * one of four validators chosen by operation and mode; each one upper-cases the key and calls
 * StoreEntry. After a successful store, SaveFilterFile rewrites the marked list and the dialog
 * closes.
 */
#include "settings/frmFilterUpdate.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "settings/frmUserOpt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Modes and operations are compared with these exact strings, case and all, so callers must spell
// "User" and "Group" this way.
const QString kUser = QStringLiteral("User");
const QString kGroup = QStringLiteral("Group");
const QString kAdd = QStringLiteral("Add");
const QString kEdit = QStringLiteral("Edit");
const QString kUsersTitle = QStringLiteral("Filter Users");
const QString kGroupsTitle = QStringLiteral("Filter Groups");
const QString kInputError = QStringLiteral("Error in Input! Please fill correct details.");

// NoInsert keeps typed text out of the list when Enter is pressed; the text stays as currentText,
// and that is what OK reads.
QWidget *Panel(QLabel *label, QComboBox *combo, QCheckBox *check, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    label->setBuddy(combo);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    layout->addWidget(label);
    layout->addWidget(combo);
    layout->addWidget(check);
    return panel;
}
} // namespace

frmFilterUpdate::frmFilterUpdate(AppContext &ctx, QWidget *owner)
    : QDialog(owner)
    , lblCaption(new QLabel(QStringLiteral("Specify the &User name:")))
    , cboUsers(new QComboBox)
    , chkIncomMsg(new QCheckBox(QStringLiteral("&Don't allow incoming messages from this user. ")))
    , Label2(new QLabel(QStringLiteral("Specify the &Group name:")))
    , cboGroups(new QComboBox)
    , chkGrpIncomeMsg(
          new QCheckBox(QStringLiteral("&Don't allow incoming messages from this group.")))
    , cmdOK(new QPushButton(QStringLiteral("&OK")))
    , cmdCancel(new QPushButton(QStringLiteral("&Cancel")))
    , mCtx(ctx)
{
    // Closing deletes the dialog, which nulls the options form's QPointer, so the next Prepare
    // builds a fresh one.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Add User - Velmora"));
    // Both panels are built here; the open paths show only one of them at a time.
    picUser = Panel(lblCaption, cboUsers, chkIncomMsg, this);
    picGroup = Panel(Label2, cboGroups, chkGrpIncomeMsg, this);
    cmdOK->setDefault(true);
    cmdOK->setAutoDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(picUser);
    layout->addWidget(picGroup);
    layout->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(360);

    connect(cmdOK, &QPushButton::clicked, this, &frmFilterUpdate::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFilterUpdate::cmdCancel_Click);
    // The boxes hand their keys to their line edits directly, past any
    // filter there, so the type-ahead hook sits on the boxes too.
    for (QComboBox *combo : {cboUsers, cboGroups}) {
        combo->installEventFilter(this);
        combo->lineEdit()->installEventFilter(this);
    }
    // Runs only on construction, so a reused dialog keeps the names from when it was made.
    FillFilterCombos();
}

frmFilterUpdate &frmFilterUpdate::Prepare(AppContext &ctx, const QString &mode, QWidget *owner)
{
    // UserOptForm needs ctx.UserOpt to be set; this reference is the slot that Prepare fills.
    QPointer<frmFilterUpdate> &open = UserOptForm(ctx).FilterUpdate;
    if (!open)
        open = new frmFilterUpdate(ctx, owner);
    // Set on every call, including on a reused dialog, before OpenToAdd or EditableDisplay read
    // it.
    open->mstrMode = mode;
    return *open;
}

frmFilterUpdate *frmFilterUpdate::OpenToAdd(AppContext &ctx, const QString &mode, QWidget *owner)
{
    frmFilterUpdate &dialog = Prepare(ctx, mode, owner);
    // Any mode other than "User" is handled as a department here.
    const bool user = mode == kUser;
    dialog.mstrOperation = kAdd;
    dialog.setWindowTitle(user ? QStringLiteral("Filter Users - Velmora")
                               : QStringLiteral("Filter Groups - Velmora"));
    (user ? dialog.chkIncomMsg : dialog.chkGrpIncomeMsg)->setChecked(false);
    dialog.picUser->setVisible(user);
    dialog.picGroup->setVisible(!user);
    dialog.show();
    QComboBox *combo = user ? dialog.cboUsers : dialog.cboGroups;
    // Runs after show, so the box starts empty even if text is left from an earlier use.
    combo->setCurrentIndex(-1);
    combo->setFocus();
    return &dialog;
}

frmFilterUpdate *frmFilterUpdate::OpenToEdit(AppContext &ctx, const QString &mode,
                                             const FilterList::ListItem &entry, QWidget *owner)
{
    frmFilterUpdate &dialog = Prepare(ctx, mode, owner);
    // Runs before show, so the dialog appears with the entry already filled in.
    dialog.EditableDisplay(entry);
    dialog.show();
    (mode == kUser ? dialog.cboUsers : dialog.cboGroups)->setFocus();
    return &dialog;
}

void frmFilterUpdate::FillFilterCombos()
{
    cboUsers->clear();
    for (const auto &user : mCtx.lvwLastUsers)
        cboUsers->addItem(ModCommon::ProperCase(user.key));
    cboGroups->clear();
    for (const auto &group : mCtx.GroupCounts)
        cboGroups->addItem(ModCommon::ProperCase(group.key));
}

void frmFilterUpdate::EditableDisplay(const FilterList::ListItem &pItmx)
{
    mstrOperation = kEdit;
    mEditedName = pItmx.Text;
    picUser->hide();
    picGroup->hide();
    // Only the exact text "True" checks the box; any other sub-item leaves it unchecked.
    const bool refused = pItmx.SubItem == QLatin1String("True");
    if (mstrMode == kUser) {
        setWindowTitle(QStringLiteral("Filter Users - Velmora"));
        chkIncomMsg->setChecked(refused);
        picUser->show();
        // 1 selects the users box and 2 the departments box in SelectComboEntry.
        SelectComboEntry(pItmx.Text, 1);
    } else if (mstrMode == kGroup) {
        setWindowTitle(QStringLiteral("Filter Groups - Velmora"));
        chkGrpIncomeMsg->setChecked(refused);
        picGroup->show();
        SelectComboEntry(pItmx.Text, 2);
    }
}

void frmFilterUpdate::SelectComboEntry(const QString &pText, int pMode)
{
    // A pMode other than 1 or 2 changes nothing.
    QComboBox *combo = pMode == 1 ? cboUsers : pMode == 2 ? cboGroups : nullptr;
    if (!combo)
        return;
    for (int i = 0; i < combo->count(); ++i) {
        // Case-insensitive match: "alice@pc1" finds "Alice@Pc1".
        if (combo->itemText(i).toUpper() == pText.toUpper()) {
            combo->setCurrentIndex(i);
            return;
        }
    }
    // If nothing matches, the trimmed text is appended and selected; a user name is kept as given,
    // a department name is proper-cased.
    const QString text = pText.trimmed();
    combo->addItem(pMode == 1 ? text : ModCommon::ProperCase(text));
    combo->setCurrentIndex(combo->count() - 1);
}

bool frmFilterUpdate::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are considered; all other events go to the base class.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    QComboBox *combo = nullptr;
    // The watched object may be either box or that box's line edit, since both carry the filter.
    for (QComboBox *box : {cboUsers, cboGroups}) {
        if (watched == box || watched == box->lineEdit())
            combo = box;
    }
    // A true result from TypeAhead means the key was used and goes no further.
    if (combo && ModCommon::TypeAhead(combo, static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}

void frmFilterUpdate::ShowInputMessage(const QString &pMessage, const QString &pTitle)
{
    mCtx.prompt().notify(pMessage, pTitle, PromptService::Icon::Information);
}

// A name holding "|" or a line break cannot be written to the list's file,
// so it is refused like any other bad input.
bool frmFilterUpdate::AddUserEntry()
{
    const QString text = cboUsers->currentText();
    const QString key = text.toUpper();
    // A user needs an "@": "bob@pc1" becomes the key "BOB@PC1".
    if (text.isEmpty() || !text.contains(QLatin1Char('@')) || !FilterList::IsStorableName(key)) {
        ShowInputMessage(kInputError + QStringLiteral("\r\n          (Ex: Username@Hostname)"),
                         kUsersTitle);
        return false;
    }
    return StoreEntry(UserOptForm(mCtx).lsvFilterUsers, key, chkIncomMsg->isChecked());
}

bool frmFilterUpdate::EditUserEntry()
{
    const QString text = cboUsers->currentText();
    // Trimmed before the check, so text of only spaces counts as empty.
    const QString key = text.trimmed().toUpper();
    if (key.isEmpty() || !text.contains(QLatin1Char('@')) || !FilterList::IsStorableName(key)) {
        ShowInputMessage(kInputError, kUsersTitle);
        cboUsers->setFocus();
        return false;
    }
    return StoreEntry(UserOptForm(mCtx).lsvFilterUsers, key, chkIncomMsg->isChecked());
}

bool frmFilterUpdate::AddGroupEntry()
{
    // Departments have no "@" rule, only the empty and storable checks.
    const QString key = cboGroups->currentText().trimmed().toUpper();
    if (key.isEmpty() || !FilterList::IsStorableName(key)) {
        ShowInputMessage(kInputError, kGroupsTitle);
        cboGroups->setFocus();
        return false;
    }
    return StoreEntry(UserOptForm(mCtx).lsvFilterGrps, key, chkGrpIncomeMsg->isChecked());
}

bool frmFilterUpdate::EditGroupEntry()
{
    const QString key = cboGroups->currentText().trimmed().toUpper();
    if (key.isEmpty() || !FilterList::IsStorableName(key)) {
        ShowInputMessage(QStringLiteral("Error in Input! Please fill correct details"),
                         kGroupsTitle);
        return false;
    }
    return StoreEntry(UserOptForm(mCtx).lsvFilterGrps, key, chkGrpIncomeMsg->isChecked());
}

bool frmFilterUpdate::StoreEntry(FilterList &list, const QString &key, bool refuse)
{
    // A changed name replaces the entry the dialog was opened on.
    if (mstrOperation == kEdit && key.compare(mEditedName, Qt::CaseInsensitive) != 0)
        list.Remove(mEditedName);
    // Store's result decides whether OK saves and closes. Changing "BOB@PC1" to "bob@pc1" removes
    // nothing, because the names match without case; changing it to "BOB@PC2" first removes the
    // old entry.
    return list.Store(key, refuse);
}

void frmFilterUpdate::SaveFilterFile()
{
    // A Tag of "1" marks which list SaveFilterLists writes; an unknown mode returns without
    // saving.
    frmUserOpt &options = UserOptForm(mCtx);
    if (mstrMode == kUser)
        options.fraFilterUsrs.Tag = QStringLiteral("1");
    else if (mstrMode == kGroup)
        options.fraFilterGrps.Tag = QStringLiteral("1");
    else
        return;
    // Writes the marked list (a failed write is reported and stays marked)
    // and rebuilds the user list.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    options.SaveFilterLists();
    QGuiApplication::restoreOverrideCursor();
}

void frmFilterUpdate::cmdOK_Click()
{
    // stored stays false if no branch runs, and then the dialog stays open.
    bool stored = false;
    if (mstrOperation == kAdd)
        stored = mstrMode == kUser ? AddUserEntry() : AddGroupEntry();
    else if (mstrOperation == kEdit && mstrMode == kUser)
        stored = EditUserEntry();
    else if (mstrOperation == kEdit && mstrMode == kGroup)
        stored = EditGroupEntry();
    if (!stored)
        return;
    // The file is written only after the entry is stored, and close then deletes the dialog.
    SaveFilterFile();
    close();
}

void frmFilterUpdate::cmdCancel_Click()
{
    // Nothing is stored; close deletes the dialog.
    close();
}
