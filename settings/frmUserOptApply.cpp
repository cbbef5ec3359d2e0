/*
 * Saves and puts into effect the pages the dialog marked changed. ApplySettings checks each page's
 * mark, writes the live control values to the settings store, copies them into the controls' Tags
 * as the new committed values and clears the mark. The display page runs first and can stop the
 * whole apply when the name is refused, leaving Apply enabled. The profile announcement, preset
 * save, folder page, preset editor reset and Other page then follow in that order. Name,
 * department and gender changes are sent to every known user, and the add-in, autostart entry and
 * idle timer are updated through the core.
 */
#include "settings/frmUserOpt.h"

#include "core/AppContext.h"
#include "core/IdleDetector.h"
#include "core/ModCommon.h"
#include "core/ModPlugin.h"
#include "core/ModSend.h"
#include "core/Presence.h"
#include "core/ProgramStart.h"
#include "platform/modStartApi.h"
#include "settings/OptionConversions.h"
#include "settings/OptionKeys.h"

#include <QFileInfo>

// Applying the options: the pages marked changed are saved and take effect.

using namespace OptionConversions;
using namespace OptionKeys;

namespace {
const QString kApplyTitle = QStringLiteral("Velmora");
const QString kOthers = QStringLiteral("Others");
} // namespace

void frmUserOpt::cmdApply_Click()
{
    ApplySettings();
}

void frmUserOpt::cmdOk_Click()
{
    cmdApply_Click();
    if (HideDialog)
        HideDialog();
}

void frmUserOpt::SaveOption(const QString &key, const QString &value)
{
    // Every option of the dialog is stored under the one kOptions section; only the Outlook
    // folders use kDefFolders.
    mCtx.settings().SaveSetting(kOptions, key, value);
}

qint64 frmUserOpt::IdleThresholdSeconds() const
{
    // Only the box's own choices count; anything else means its first one.
    const qsizetype index = cboIdle.List.indexOf(cboIdle.Text);
    // For example, with choices 5, 10 and 15 and a Text of 7, the index is -1, so "5" is used and
    // the result is 300 seconds.
    const QString minutes = cboIdle.List.value(index < 0 ? 0 : index);
    return qRound64(NumericValue(minutes) * 60);
}

void frmUserOpt::ApplySettings()
{
    // A typed name that never went through SetDispName still marks the page here.
    if (txtDispName.Text != txtDispName.Tag)
        MarkPage(fraDispOptions);
    // A refused name returns before any other page is saved, so cmdApply keeps its enabled state.
    if (fraDispOptions.Tag == kMarked && !ApplyDisplayPage())
        return;
    AnnounceProfile();
    SavePresetMessages();
    if (fraFolderOptions.Tag == kMarked)
        ApplyFolderPage();
    ResetPresetEditor();
    if (!fraOtherOpt.Tag.isEmpty())
        ApplyOtherPage();
    cmdApply.Enabled = false;
}

bool frmUserOpt::ApplyDisplayPage()
{
    const QString name = txtDispName.Text;
    if (name.contains(QLatin1Char('@'))) {
        mCtx.prompt().notify(QStringLiteral("Invalid charater found in Display Name"), kApplyTitle,
                             PromptService::Icon::Information);
        return false;
    }
    const clsUser &me = *mCtx.CurrentUser;
    const QString wanted = name.trimmed().toUpper();
    for (const UserPtr &user : mCtx.Users.values()) {
        // A user on this copy's own host IP is not a clash, so the user's own entry in Users never
        // blocks the name.
        if (user->NickName().trimmed().toUpper() != wanted || user->HostIp == me.HostIp)
            continue;
        mCtx.prompt().notify(QStringLiteral("Display name already exists in user list"),
                             kApplyTitle, PromptService::Icon::Information);
        // The field goes back to the committed name, and the page stays marked.
        SetDispName(txtDispName.Tag);
        return false;
    }

    SaveOption(QStringLiteral("DisplayName"), name.trimmed());
    // The store gets the trimmed name, but the Tag holds the text as typed, so the check in
    // ApplySettings sees no change next time.
    txtDispName.Tag = name;
    // Compared without regard to case, so a change of letter case alone is saved but not
    // announced.
    if (name.compare(me.NickName(), Qt::CaseInsensitive) != 0) {
        for (const UserPtr &user : mCtx.Users.values())
            ModSend::SendNameChange(mCtx, user->HostIp, name);
    }

    // An empty department means "Others"; the member moves there from the
    // department applied last, so the counts stay true.
    if (cboGrps.Text.isEmpty()) {
        cboGrps.Text = kOthers;
        UpdateGroupCounts();
    } else if (cboGrps.Text.trimmed().compare(cboGrps.Tag, Qt::CaseInsensitive) != 0) {
        UpdateGroupCounts();
    }
    SaveOption(QStringLiteral("GroupName"), cboGrps.Text.trimmed().toUpper());
    SaveOption(QStringLiteral("Gender"), cboGender.Text.trimmed().toUpper());

    // The Tag holds the last applied "0" or "1", so registration runs only when the box changed.
    if (chkPlugIn.Value != int(NumericValue(chkPlugIn.Tag))) {
        // The box keeps the user's choice whatever the registration says: a
        // failure is told by its own message and only leaves the link off.
        RegisterPlugIn(chkPlugIn.Value == 1);
        const QString value = QString::number(chkPlugIn.Value);
        SaveOption(QStringLiteral("PlugIn"), value);
        chkPlugIn.Tag = value;
    }

    // The first ticked button decides; with none ticked the saved toolbar choice stays as it was.
    for (int i = 0; i < int(optPlugin.size()); ++i) {
        if (!optPlugin[i].Value)
            continue;
        fraPlugInOpt.Tag = QString::number(i);
        SaveOption(QStringLiteral("ToolBar"), fraPlugInOpt.Tag);
        break;
    }
    // UpdateGroupCounts marked the page again, so the mark is cleared only after everything above
    // is saved.
    fraDispOptions.Tag.clear();
    return true;
}

void frmUserOpt::AnnounceProfile()
{
    // Also when the page was not applied: the local copy of an earlier
    // announcement may not have come back yet.
    const clsUser &me = *mCtx.CurrentUser;
    const QString oldGroup = me.GroupName.trimmed().toUpper();
    const QString newGroup = cboGrps.Tag.trimmed().toUpper();
    // Both sides are upper-cased, so a case-only difference sends nothing; the message carries the
    // old and the new department.
    if (oldGroup != newGroup) {
        for (const UserPtr &user : mCtx.Users.values())
            ModSend::SendGroupChange(mCtx, user->HostIp, oldGroup, newGroup);
    }
    if (cboGender.Text != me.UserGender) {
        const QString gender = cboGender.Text;
        for (const UserPtr &user : mCtx.Users.values())
            ModSend::SendGenderChange(mCtx, user->HostIp, gender);
    }
    cboGender.Tag = cboGender.Text;
    txtTempFolder.Tag = txtTempFolder.Text;
}

void frmUserOpt::UpdateGroupCounts()
{
    const QString newGroup = cboGrps.Text.trimmed();
    const QString oldGroup = cboGrps.Tag;
    const Presence presence(mCtx);
    bool found = false;
    // Walks backwards so removeAt does not shift entries still to be visited. An old department
    // whose count drops to 0 and is not predefined is removed, and ListIndex moves down when it
    // pointed at or after it.
    for (qsizetype i = cboGrps.List.size() - 1; i >= 0; --i) {
        const QString entry = cboGrps.List.at(i);
        if (entry.compare(oldGroup, Qt::CaseInsensitive) == 0) {
            --cboGrps.ItemData[i];
            if (cboGrps.ItemData.at(i) == 0 && !presence.CheckInPredefinedGroups(entry)) {
                cboGrps.List.removeAt(i);
                cboGrps.ItemData.removeAt(i);
                if (cboGrps.ListIndex >= i)
                    --cboGrps.ListIndex;
                continue;
            }
        }
        if (entry.compare(newGroup, Qt::CaseInsensitive) == 0) {
            ++cboGrps.ItemData[i];
            found = true;
        }
    }
    // A department not yet in the list is appended in proper case with a count of 1.
    if (!found) {
        cboGrps.List.append(ModCommon::ProperCase(newGroup));
        cboGrps.ItemData.append(1);
    }
    // The trimmed text becomes the committed department.
    cboGrps.Tag = newGroup;
    MarkPage(fraDispOptions);
}

bool frmUserOpt::RegisterPlugIn(bool pRegister)
{
    // The library ships with the program, beside the executable.
    const QString path =
        ModCommon::JoinPath(mCtx.paths.shippedFolder, QStringLiteral("Velmora.dll"));
    // With the library missing, unticking still stops the link; the result is false either way.
    if (!QFileInfo(path).isFile()) {
        mCtx.prompt().notify(QStringLiteral("Velmora.dll not found! Reinstall application"),
                             kApplyTitle, PromptService::Icon::Critical);
        // Unticking the option stops the link all the same.
        if (!pRegister)
            ModPlugin::StopPlugin(mCtx);
        return false;
    }
    if (!pRegister) {
        modStartApi::UnregisterDll(mCtx.registrar(), path);
        ModPlugin::StopPlugin(mCtx);
        return true;
    }
    if (!modStartApi::RegisterDll(mCtx.registrar(), path)) {
        mCtx.prompt().notify(QStringLiteral("Registration failed! Reinstall application"),
                             kApplyTitle, PromptService::Icon::Critical);
        return false;
    }
    // The add-in link starts only after a successful registration.
    ModPlugin::StartPlugin(mCtx, true);
    return true;
}

void frmUserOpt::ApplyFolderPage()
{
    SettingsStore &store = mCtx.settings();
    for (int i = 0; i < int(kFolderRows.size()); ++i) {
        // Stored as "name|entry id", the same form as the cmdBrowse Tag, so Cancel can put the row
        // back from it.
        const QString value = txtOlFolders[i].Text + QLatin1Char('|') + txtOlFolders[i].Tag;
        store.SaveSetting(kDefFolders, QLatin1String(kFolderRows[i].key), value);
        cmdBrowse[i].Tag = value;
    }
    SaveOption(QStringLiteral("TempPath"), txtTempFolder.Text.trimmed());
    fraFolderOptions.Tag.clear();
}

void frmUserOpt::ApplyOtherPage()
{
    for (int i = 0; i < int(ChkGenOpt.size()); ++i) {
        const QString value = QString::number(ChkGenOpt[i].Value);
        // Every box is saved each time the page applies, but the autostart entry is touched only
        // when this box changed from its Tag.
        SaveOption(QLatin1String(kGenOptKeys[i]), value);
        // The last box starts the program with the desktop session.
        if (i == GenOpt::StartWithDesktop &&
            int(NumericValue(ChkGenOpt[i].Tag)) != ChkGenOpt[i].Value) {
            QString command =
                ChkGenOpt[i].Value == 1 ? ModCommon::AutoStartCommand(mCtx) : QString();
            ModCommon::SetAutoStart(mCtx, command,
                                    ChkGenOpt[i].Value == 1 ? QStringLiteral("Add")
                                                            : QStringLiteral("Remove"));
        }
        ChkGenOpt[i].Tag = value;
    }

    SaveOption(QStringLiteral("LogPath"), txtLogPath.Text);
    txtLogPath.Tag = txtLogPath.Text;
    chkIdle.Tag = QString::number(chkIdle.Value);
    SaveOption(QStringLiteral("IdleStatus"), chkIdle.Tag);
    // The stored idle period is the list position, not the minutes.
    cboIdle.Tag = QString::number(cboIdle.ListIndex);
    SaveOption(QStringLiteral("IdlePeriod"), cboIdle.Tag);

    if (chkIdle.Value == 1) {
        // The threshold is read again only when idle detection is on; turning it off just stops
        // the timer.
        mCtx.IdleSeconds = IdleThresholdSeconds();
        mCtx.tmrIdle->setEnabled(true);
    } else {
        mCtx.tmrIdle->setEnabled(false);
    }
    fraOtherOpt.Tag.clear();
}
