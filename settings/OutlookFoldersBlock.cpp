/*
 * Builds the folder block: one read-only field and one browse button per folder row, laid out in a
 * grid under an explanatory label. The options form returned by UserOptForm holds the folder
 * values. A browse click lets the form pick a folder, then copies the form's texts back into the
 * fields and emits browsed.
 */
#include "settings/OutlookFoldersBlock.h"

#include "core/AppContext.h"
#include "settings/frmUserOpt.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
constexpr std::array<const char *, 6> kRowLabels{
    "Contacts:", "Mails:", "Appointments:", "Journals:", "Notes:", "Tasks:"};
} // namespace

OutlookFoldersBlock::OutlookFoldersBlock(AppContext &ctx, QWidget *parent)
    : QGroupBox(parent)
    , mOpt(UserOptForm(ctx))
{
    auto *grid = new QGridLayout(this);
    grid->addWidget(
        new QLabel(QStringLiteral("Velmora stores incoming details to the following Outlook "
                                  "folders.")),
        0, 0, 1, 3);
    // kRowLabels has as many entries as txtOlFolders, so label i always sits beside field i.
    for (int i = 0; i < int(txtOlFolders.size()); ++i) {
        txtOlFolders[i] = new QLineEdit;
        // Only a folder picked from the store can be chosen, so its id stays true.
        txtOlFolders[i]->setReadOnly(true);
        cmdBrowse[i] = new QPushButton(QStringLiteral("..."));
        cmdBrowse[i]->setFixedWidth(32);
        grid->addWidget(new QLabel(QLatin1String(kRowLabels[i])), i + 1, 0);
        grid->addWidget(txtOlFolders[i], i + 1, 1);
        grid->addWidget(cmdBrowse[i], i + 1, 2);
        // i is captured by value, so each button reports its own row. showModel runs before
        // browsed is emitted, so listeners already see the updated field.
        connect(cmdBrowse[i], &QPushButton::clicked, this, [this, i] {
            mOpt.cmdBrowse_Click(i, this);
            showModel();
            emit browsed();
        });
    }
    showModel();
}

void OutlookFoldersBlock::showModel()
{
    for (int i = 0; i < int(txtOlFolders.size()); ++i)
        txtOlFolders[i]->setText(mOpt.txtOlFolders[i].Text);
}
