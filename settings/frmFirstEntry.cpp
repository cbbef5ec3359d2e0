/*
 * Builds the profile dialog: Form_Load fills the department and gender choices and, in name-taken
 * mode, loads the current profile from the user and the options. OK refuses a name with "@" or one
 * held by another host. It then writes the choices into the options through their setters and runs
 * the options' own OK; the dialog keeps nothing. The logo, version and link labels open the web
 * page on mouse release, and the department box gets type-ahead. The dialog deletes itself whether
 * it is accepted or rejected.
 */
#include "settings/frmFirstEntry.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "core/UserDirectory.h"
#include "platform/CodePageHint.h"
#include "settings/ProductInfo.h"
#include "settings/frmUserOpt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
const QString kTitle = QStringLiteral("Velmora");
// The box is editable, so any department may be typed; these are only the offered choices.
const QStringList kDepartments{QStringLiteral("Administration"), QStringLiteral("Accounts"),
                               QStringLiteral("Planning"),       QStringLiteral("Sales"),
                               QStringLiteral("Marketing"),      QStringLiteral("Customer Care"),
                               QStringLiteral("Reception"),      QStringLiteral("Stores"),
                               QStringLiteral("Production"),     QStringLiteral("Despatch")};
} // namespace

frmFirstEntry::frmFirstEntry(AppContext &ctx, int mode, QWidget *parent)
    : QDialog(parent)
    , mMode(mode)
    , mCtx(ctx)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("User Details - Velmora"));

    picLogo = new QLabel(this);
    lblVersion = new QLabel(this);
    lblLink = new QLabel(this);
    // The labels act as links through the event filter, which reacts to a mouse release.
    for (QLabel *clickable : {picLogo, lblVersion, lblLink}) {
        clickable->setCursor(Qt::PointingHandCursor);
        clickable->installEventFilter(this);
    }

    txtNickName = new QLineEdit(this);
    cboGroups = new QComboBox(this);
    cboGroups->setEditable(true);
    cboGroups->setInsertPolicy(QComboBox::NoInsert);
    // Completion is ours (type-ahead from the list), not the box's own.
    cboGroups->setCompleter(nullptr);
    // The box hands its keys to its line edit directly, past any filter
    // there, so the type-ahead hook sits on the box itself.
    cboGroups->installEventFilter(this);
    cboGroups->lineEdit()->installEventFilter(this);
    cboGender = new QComboBox(this);

    chkPlugIn = new QCheckBox(QStringLiteral("Install plug-in for Microsoft Outlook"), this);
    // Holds the two toolbar choices, and chkPlugIn_Click enables it only while the add-in box is
    // checked.
    pctXp3 = new QWidget(this);
    // Index 0 is the standard toolbar and 1 a separate one; that index is what PickToolbar
    // receives.
    optPlugin[0] =
        new QRadioButton(QStringLiteral("Add Velmora tools in Standard ToolBar."), pctXp3);
    optPlugin[1] =
        new QRadioButton(QStringLiteral("Add Velmora tools in Separate ToolBar."), pctXp3);
    auto *toolbars = new QVBoxLayout(pctXp3);
    toolbars->setContentsMargins(18, 0, 0, 0);
    toolbars->addWidget(optPlugin[0]);
    toolbars->addWidget(optPlugin[1]);
    auto *fraPlugInOpt = new QGroupBox(this);
    auto *plugIn = new QVBoxLayout(fraPlugInOpt);
    plugIn->addWidget(chkPlugIn);
    plugIn->addWidget(pctXp3);
    // clicked fires only on user clicks, not on setChecked, so Form_Load calls chkPlugIn_Click
    // itself.
    connect(chkPlugIn, &QCheckBox::clicked, this, &frmFirstEntry::chkPlugIn_Click);

    cmdOK = new QPushButton(QStringLiteral("&Ok"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    connect(cmdOK, &QPushButton::clicked, this, &frmFirstEntry::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::close);

    auto *header = new QHBoxLayout;
    header->addWidget(picLogo);
    auto *about = new QVBoxLayout;
    about->addWidget(lblVersion);
    about->addWidget(lblLink);
    header->addLayout(about, 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Display Name"), txtNickName);
    form->addRow(QString(), CodePageHint::For(mCtx.wireCodePage(), txtNickName,
                                              QStringLiteral("hintNickName")));
    form->addRow(QStringLiteral("Group Name"), cboGroups);
    form->addRow(QString(),
                 CodePageHint::For(mCtx.wireCodePage(), cboGroups, QStringLiteral("hintGroups")));
    form->addRow(QStringLiteral("Gender"), cboGender);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addLayout(form);
    layout->addWidget(fraPlugInOpt);
    layout->addWidget(buttons);

    Form_Load();
    adjustSize();
    // UserOptForm dereferences ctx.UserOpt, so centring is skipped when there are no options.
    if (mCtx.UserOpt)
        UserOptForm(mCtx).CenterForm(this);
}

void frmFirstEntry::Form_Load()
{
    cboGroups->addItems(kDepartments);
    // The first department and "Male" are preselected.
    cboGroups->setCurrentIndex(0);
    cboGender->addItems({QStringLiteral("Male"), QStringLiteral("Female")});
    cboGender->setCurrentIndex(0);
    optPlugin[0]->setChecked(true);

    const frmUserOpt *options = mCtx.UserOpt ? &UserOptForm(mCtx) : nullptr;
    // The profile is loaded only in name-taken mode with both a current user and options;
    // otherwise the defaults stay.
    if (mMode == kNameTaken && mCtx.CurrentUser && options) {
        const clsUser &me = *mCtx.CurrentUser;
        txtNickName->setText(ModCommon::ProperCase(me.NickName()));
        cboGroups->setEditText(ModCommon::ProperCase(me.GroupName));
        // The comparison ignores case: "female" selects index 1, and anything else selects Male.
        cboGender->setCurrentIndex(me.UserGender.toUpper() == QLatin1String("FEMALE") ? 1 : 0);
        // The add-in box is checked only when the options value is exactly 1.
        chkPlugIn->setChecked(options->chkPlugIn.Value == 1);
        optPlugin[options->optPlugin[1].Value ? 1 : 0]->setChecked(true);
    }
    // Brings the toolbar panel's enabled state in line with the box just set.
    chkPlugIn_Click();

    picLogo->setPixmap(ProductInfo::Logo());
    lblVersion->setText(ProductInfo::VersionText());
    const QString address = ProductInfo::WebAddress().toString();
    lblLink->setText(address);
    lblLink->setToolTip(address);
}

void frmFirstEntry::chkPlugIn_Click()
{
    pctXp3->setEnabled(chkPlugIn->isChecked());
}

void frmFirstEntry::cmdOK_Click()
{
    const QString name = txtNickName->text();
    if (name.contains(QLatin1Char('@'))) {
        mCtx.prompt().notify(QStringLiteral("Invalid charater found in Display Name"), kTitle,
                             PromptService::Icon::Information);
        txtNickName->setFocus();
        return;
    }
    // An empty result means no one uses the name. A holder at the current user's own host passes,
    // and with no current user the check is skipped.
    const QString holder = UserDirectory::HostIpByNickName(mCtx, name);
    if (!holder.isEmpty() && mCtx.CurrentUser && holder != mCtx.CurrentUser->HostIp) {
        mCtx.prompt().notify(QStringLiteral("Display Name already exists"), kTitle,
                             PromptService::Icon::Information);
        txtNickName->setFocus();
        return;
    }

    // Without options nothing is stored and the dialog simply closes.
    if (frmUserOpt *options = mCtx.UserOpt ? &UserOptForm(mCtx) : nullptr) {
        // The department list must hold the counts before a department change
        // is applied, as when the options dialog is opened.
        options->RefreshGroups();
        options->SetDispName(ModCommon::ProperCase(name));
        options->SetGroupText(ModCommon::ProperCase(cboGroups->currentText()));
        options->PickGender(cboGender->currentIndex());
        options->SetPlugIn(chkPlugIn->isChecked() ? 1 : 0);
        options->PickToolbar(optPlugin[1]->isChecked() ? 1 : 0);
        // The options' OK checks, saves and announces the changes.
        options->cmdOk_Click();
    }
    close();
}

void frmFirstEntry::reject()
{
    // Esc, Cancel and the close box all end the dialog: it is made afresh
    // for its next showing.
    QDialog::reject();
    // deleteLater follows reject, so the next showing builds a new dialog.
    deleteLater();
}

void frmFirstEntry::OpenWebPage()
{
    mCtx.launcher().openUrl(ProductInfo::WebAddress());
}

bool frmFirstEntry::eventFilter(QObject *watched, QEvent *event)
{
    // A release on any of the three labels opens the page and is consumed.
    if (event->type() == QEvent::MouseButtonRelease &&
        (watched == picLogo || watched == lblVersion || watched == lblLink)) {
        OpenWebPage();
        return true;
    }
    // A key on the box or its line edit goes to type-ahead and is consumed if TypeAhead takes it.
    if (event->type() == QEvent::KeyPress &&
        (watched == cboGroups || watched == cboGroups->lineEdit()) &&
        ModCommon::TypeAhead(cboGroups, static_cast<QKeyEvent *>(event)))
        return true;
    return QDialog::eventFilter(watched, event);
}
