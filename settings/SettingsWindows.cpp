#include "settings/SettingsWindows.h"

#include "settings/OutlookFoldersBlock.h"
#include "settings/PresetMessagesPage.h"
#include "settings/frmFilterUpdate.h"

#include "core/AppContext.h"
#include "core/StatusMenu.h"
#include "core/WindowFactory.h"
#include "settings/frmFirstEntry.h"
#include "settings/frmStatus.h"
#include "settings/frmUserOpt.h"
#include "settings/frmUserOptDialog.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>

SettingsWindows::SettingsWindows(AppContext &ctx)
    : mCtx(ctx)
{
    if (mCtx.mnuStatus)
        mCtx.mnuStatus->ShowCustomStatus = [this] {
            ShowCustomStatus();
        };
    ConnectPresetSettings();
}

void SettingsWindows::ConnectPresetSettings()
{
    // "Settings" under the preset messages of every conversation window's
    // menus opens the preferences window here, on its preset page.
    if (mCtx.UserOpt)
        UserOptForm(mCtx).ShowPresetPage = [this] {
            mnuPreSettings_Click();
        };
}

SettingsWindows::~SettingsWindows()
{
    if (mCtx.mnuStatus)
        mCtx.mnuStatus->ShowCustomStatus = nullptr;
    if (mCtx.UserOpt)
        UserOptForm(mCtx).ShowPresetPage = nullptr;
    delete mProfile.data();
    delete mStatus.data();
    delete mOptions.data();
}

frmUserOptDialog *SettingsWindows::OptionsDialog()
{
    if (!mOptions && mCtx.UserOpt) {
        mOptions = new frmUserOptDialog(mCtx);
        if (mHelpPicture)
            mOptions->SetHelpPicture(mHelpPicture());
        auto *presets = new PresetMessagesPage(mCtx);
        mOptions->SetPresetPage(presets, presets->lsvPreMsg);
        mOptions->SetOutlookFolders(new OutlookFoldersBlock(mCtx));
        QObject::connect(mOptions, &frmUserOptDialog::ShowFilterUpdate, mOptions,
                         [this](const QString &mode, int entry) { OpenFilterUpdate(mode, entry); });
        QObject::connect(mOptions, &frmUserOptDialog::ShowHistory, mOptions,
                         [this] { mCtx.windows().ShowHistory(); });
        mOptions->RefreshFilterLists();
    }
    return mOptions;
}

void SettingsWindows::OpenFilterUpdate(const QString &mode, int entry)
{
    frmUserOpt &options = UserOptForm(mCtx);
    const FilterList &list =
        mode == QLatin1String("User") ? options.lsvFilterUsers : options.lsvFilterGrps;
    frmFilterUpdate *dialog =
        entry < 0 || entry >= list.count()
            ? frmFilterUpdate::OpenToAdd(mCtx, mode, mOptions)
            : frmFilterUpdate::OpenToEdit(mCtx, mode, list.item(entry), mOptions);
    if (!dialog)
        return;
    // The lists on the Filters page follow what the entry dialog stored.
    QObject::connect(dialog, &QDialog::finished, mOptions, &frmUserOptDialog::RefreshFilterLists,
                     Qt::UniqueConnection);
}

void SettingsWindows::mnuSettings_Click()
{
    if (frmUserOptDialog *dialog = OptionsDialog())
        dialog->mnuSettings_Click();
}

void SettingsWindows::mnuPreSettings_Click()
{
    if (frmUserOptDialog *dialog = OptionsDialog())
        dialog->mnuPreSettings_Click();
}

void SettingsWindows::ShowCustomStatus()
{
    if (!mStatus) {
        mStatus = new frmStatus(mCtx);
        if (mCtx.UserOpt)
            UserOptForm(mCtx).CenterForm(mStatus);
    }
    mStatus->txtstatus->clear();
    // Modal without a nested event loop: the program's other windows wait
    // until the dialog is hidden.
    mStatus->setWindowModality(Qt::ApplicationModal);
    mStatus->show();
    mStatus->raise();
    mStatus->activateWindow();
}

void SettingsWindows::ShowProfileDialog(int mode)
{
    if (mProfile) {
        // Already open: it keeps what the user has typed so far.
        mProfile->mMode = mode;
    } else {
        mProfile = new frmFirstEntry(mCtx, mode);
    }
    // A notice still on the screen (another user has the display name) is
    // read first: it tells why the dialog opens, and the dialog opened now
    // would cover it. The dialog comes when the notice is closed.
    auto *notice = qobject_cast<QDialog *>(QApplication::activeModalWidget());
    if (notice && notice != mProfile) {
        QObject::connect(notice, &QDialog::finished, mProfile, [this] { PresentProfile(); });
        return;
    }
    PresentProfile();
}

void SettingsWindows::PresentProfile()
{
    if (!mProfile)
        return;
    mProfile->show();
    mProfile->raise();
    mProfile->activateWindow();
}

frmStatus *SettingsWindows::StatusDialog() const
{
    return mStatus;
}

frmFirstEntry *SettingsWindows::ProfileDialog() const
{
    return mProfile;
}
