/*
 * Builds the folder options page and mirrors its controls on the frmUserOpt model: edits and
 * browse results go into the model first, and showModel copies the model's values back into the
 * boxes. The six folder boxes are read-only and change only through their browse buttons, while
 * the temporary folder can be typed or browsed.
 */
#include "settings/FolderOptionsPage.h"

#include "core/AppContext.h"
#include "core/mdlGetFolder.h"
#include "settings/frmUserOpt.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// One label per row, in the same order as the six folder boxes and buttons.
constexpr std::array<const char *, 6> kRowLabels{
    "Contacts:", "Mails:", "Appointments:", "Journals:", "Notes:", "Tasks:"};

QPushButton *BrowseButton()
{
    auto *button = new QPushButton(QStringLiteral("..."));
    button->setFixedWidth(32);
    return button;
}
} // namespace

FolderOptionsPage::FolderOptionsPage(AppContext &ctx, QWidget *parent)
    : QWidget(parent)
    , txtTempFolder(new QLineEdit)
    , cmdBrowsePath(BrowseButton())
    , mOpt(*ctx.UserOpt)
{
    auto *folders = new QGroupBox;
    auto *grid = new QGridLayout(folders);
    grid->addWidget(
        new QLabel(QStringLiteral("Velmora stores incoming details to the following Outlook "
                                  "folders.")),
        0, 0, 1, 3);
    for (int i = 0; i < int(txtOlFolders.size()); ++i) {
        txtOlFolders[i] = new QLineEdit;
        // Only a folder picked from the store can be chosen, so its id stays true.
        txtOlFolders[i]->setReadOnly(true);
        cmdBrowse[i] = BrowseButton();
        grid->addWidget(new QLabel(QLatin1String(kRowLabels[i])), i + 1, 0);
        grid->addWidget(txtOlFolders[i], i + 1, 1);
        grid->addWidget(cmdBrowse[i], i + 1, 2);
        // i is captured by value, so each button passes its own row to the form; showModel then
        // shows whatever the form kept.
        connect(cmdBrowse[i], &QPushButton::clicked, this, [this, i] {
            mOpt.cmdBrowse_Click(i, this);
            showModel();
        });
    }

    auto *temp = new QGroupBox;
    auto *tempRow = new QGridLayout(temp);
    tempRow->addWidget(new QLabel(QStringLiteral("Temporary folder:")), 0, 0, 1, 2);
    tempRow->addWidget(txtTempFolder, 1, 0);
    tempRow->addWidget(cmdBrowsePath, 1, 1);
    // textEdited fires only for typing, not for setText in showModel, so showing the model never
    // writes back into it.
    connect(txtTempFolder, &QLineEdit::textEdited, this,
            [this](const QString &text) { mOpt.TypeTempFolder(text); });
    connect(cmdBrowsePath, &QPushButton::clicked, this, [this] {
        const QString path =
            mdlGetFolder::BrowseForFolder(this, QStringLiteral("Select a Folder :"));
        // If the page was hidden by the time the folder browser returns, the chosen path is not
        // passed on.
        if (isVisible())
            mOpt.TempFolderChosen(path);
        showModel();
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(folders);
    layout->addWidget(temp);
    layout->addStretch();
    showModel();
}

void FolderOptionsPage::showModel()
{
    for (int i = 0; i < int(txtOlFolders.size()); ++i)
        txtOlFolders[i]->setText(mOpt.txtOlFolders[i].Text);
    // Set only when the texts differ, so text being typed keeps its cursor when it already matches
    // the model.
    if (txtTempFolder->text() != mOpt.txtTempFolder.Text)
        txtTempFolder->setText(mOpt.txtTempFolder.Text);
}
