/*
 * Builds the custom-status dialog. OK refuses an empty text and otherwise hands the text to the
 * status menu and hides the dialog. Cancel and Esc clear the box and hide, and the close box only
 * hides.
 */
#include "settings/frmStatus.h"

#include "core/AppContext.h"
#include "core/StatusMenu.h"
#include "platform/CodePageHint.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

frmStatus::frmStatus(AppContext &ctx, QWidget *parent)
    : QDialog(parent)
    , mCtx(ctx)
{
    setWindowTitle(QStringLiteral("Status - Velmora"));
    auto *Label1 = new QLabel(QStringLiteral("&Enter Custom Status:"), this);
    txtstatus = new QLineEdit(this);
    // At most kMaxLength (20) characters are accepted.
    txtstatus->setMaxLength(kMaxLength);
    // The texts are saved as one comma-separated line, so a comma or a line
    // break would split a text in two; the box does not take them.
    txtstatus->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[^,\\r\\n]*")), txtstatus));
    Label1->setBuddy(txtstatus);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(cmdOK, QDialogButtonBox::AcceptRole);
    buttons->addButton(cmdCancel, QDialogButtonBox::RejectRole);
    connect(cmdOK, &QPushButton::clicked, this, &frmStatus::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmStatus::cmdCancel_Click);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Label1);
    layout->addWidget(txtstatus);
    layout->addWidget(
        CodePageHint::For(mCtx.wireCodePage(), txtstatus, QStringLiteral("hintStatus")));
    layout->addWidget(buttons);
    // Fixed size, at least 300 pixels wide.
    setFixedSize(sizeHint().expandedTo(QSize(300, 0)));
}

void frmStatus::cmdOK_Click()
{
    // Focus returns to the box, so the user can retype after the notice.
    txtstatus->setFocus();
    if (txtstatus->text().isEmpty()) {
        mCtx.prompt().notify(QStringLiteral("User defined status not be blank."),
                             QStringLiteral("Velmora - User status"),
                             PromptService::Icon::Information);
        return;
    }
    AddToCustomList();
    hide();
}

void frmStatus::cmdCancel_Click()
{
    txtstatus->setFocus();
    txtstatus->clear();
    hide();
}

void frmStatus::AddToCustomList()
{
    // The status menu stores the text, makes it current and announces it.
    mCtx.mnuStatus->AddToCustomList(txtstatus->text());
}

void frmStatus::reject()
{
    // Esc runs the same clearing as Cancel instead of QDialog's own reject.
    cmdCancel_Click();
}

void frmStatus::closeEvent(QCloseEvent *event)
{
    // The close box only hides the dialog; the text stays for its next showing.
    event->ignore();
    hide();
}
