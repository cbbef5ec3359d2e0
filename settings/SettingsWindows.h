#pragma once

#include <QPixmap>
#include <QPointer>

#include <functional>
#include <memory>

class AppContext;
class frmFirstEntry;
class frmStatus;
class frmUserOptDialog;

// The windows of the settings: the preferences window, the custom status
// dialog and the profile dialog. The menus of the main window open them
// through here. The preferences window and the status dialog are made on
// first use and then only hidden until the program ends; the profile dialog
// goes when it is done with.
class SettingsWindows
{
public:
    explicit SettingsWindows(AppContext &ctx);
    ~SettingsWindows();

    // The preferences window; made on first use (after the options have loaded).
    frmUserOptDialog *OptionsDialog();
    // The "Settings" commands: the preferences window on its first page, or
    // brought forward as it is when already open.
    void mnuSettings_Click();
    // The "Settings" entry of the preset messages menu: the preset page.
    void mnuPreSettings_Click();
    // Lets that entry reach this window; once the options have loaded.
    void ConnectPresetSettings();

    // "Custom" in the status menu: the custom status dialog, empty, modal.
    void ShowCustomStatus();
    frmStatus *StatusDialog() const;

    // The profile dialog, shown without waiting: on the first start (mode 0)
    // and when another user has the display name (mode 2).
    void ShowProfileDialog(int mode);
    frmFirstEntry *ProfileDialog() const;

    // Where the preferences window gets its help picture, once it is made.
    void SetHelpPicture(std::function<QPixmap()> picture) { mHelpPicture = std::move(picture); }

private:
    void PresentProfile();
    // The filter entry dialog for the Filters page: entry -1 adds one.
    void OpenFilterUpdate(const QString &mode, int entry);

    AppContext &mCtx;
    std::function<QPixmap()> mHelpPicture;
    QPointer<frmUserOptDialog> mOptions;
    QPointer<frmStatus> mStatus;
    QPointer<frmFirstEntry> mProfile;
};
