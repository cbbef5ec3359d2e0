#pragma once

#include "core/UserOptions.h"
#include "settings/FilterList.h"
#include "settings/OptionControls.h"
#include "settings/PresetList.h"
#include "settings/PresetMenu.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class AppContext;
class QMenu;
class QWidget;
class frmFilterUpdate;

// The options of the program: loaded hidden at start-up, read by every part
// of the program, shown and edited by the options dialog.
//
// The members named after the dialog's controls are the live settings. Each
// holds what the dialog shows and, in its Tag, the value last loaded or
// applied. Edits go through the Set/Pick calls below, which mark the page
// they belong to as changed, as the dialog's own change handlers do; code
// that changes a value goes through them as well, so it marks pages alike.
class frmUserOpt : public UserOptions
{
public:
    explicit frmUserOpt(AppContext &ctx);
    ~frmUserOpt() override;

    // The maker the program hands to the core (AppContext::CreateUserOpt).
    static std::unique_ptr<UserOptions> Create(AppContext &ctx);

    // Reads every option from the settings store and the two filter files.
    void Form_Load() override;

    // Moves a window to the centre of its screen.
    void CenterForm(QWidget *form);
    // Refills cboGrps from the department counts and selects the committed
    // department (the Tag of cboGrps); the box shows it also when no count
    // holds it.
    void RefreshGroups();

    // Filter queries that answer for the whole program. Names are compared
    // in upper case without regard to letter case; only the flag "True"
    // refuses.
    bool IsFilterUser(const QString &pName, const QString &pGroupName) const override;
    bool IsFilterGroup(const QString &pGroupName) const;
    bool AllowIncomingMsg(const QString &puserData, const QString &pGroupName) const override;
    bool AllowAddCollection(const QString &pName, const QString &pGroupName) const override;

    // What the core reads, from the controls below.
    QString CommittedGroup() const override { return cboGrps.Tag; }
    void SetCommittedGroup(const QString &group) override { cboGrps.Tag = group; }
    QString DisplayName() const override { return txtDispName.Text; }
    QString GenderText() const override { return cboGender.Text; }
    QString TempFolder() const override { return txtTempFolder.Text; }
    bool GeneralOption(int index) const override { return ChkGenOpt.at(index).Value == 1; }
    bool PlugInChecked() const override { return chkPlugIn.Value == 1; }
    bool IdleChecked() const override { return chkIdle.Value == 1; }

    // Rewrites the file of each filter list marked changed (fraFilterUsrs,
    // fraFilterGrps), then refreshes the user list. A list whose file could
    // not be written stays marked, and the user is told.
    void SaveFilterLists();
    // Delete buttons of the two filter lists: remove the selected entries
    // after the user confirms, and save.
    void cmdUsrDel_Click();
    void cmdGrpDel_Click();

    // Display Options page.
    void SetDispName(const QString &text);
    void SetGroupText(const QString &text); // typed into cboGrps
    void PickGroup(int index);
    void PickGender(int index);
    void SetPlugIn(int value);
    void PickToolbar(int index);
    // Folder Options page.
    void TypeTempFolder(const QString &text);
    // A folder the browse button next to the temporary folder returned while
    // the dialog was visible; "" when the user cancelled.
    void TempFolderChosen(const QString &path);
    // Other page.
    void SetGenOpt(int index, int value);
    void lblGenOpt_Click(int index);
    void SetIdle(int value);
    void lblIdle_Click();
    void Label32_Click();
    void PickIdle(int index);
    void TypeLogFolder(const QString &text);
    // As TempFolderChosen, for the log folder.
    void LogFolderChosen(const QString &path);

    // The Apply button: saves every page marked changed and puts it into
    // effect; a display name that contains "@" or is another user's stops it
    // before anything is saved.
    void cmdApply_Click();
    // The OK button: Apply, then hide the dialog; it hides also when Apply
    // stopped at the display name.
    void cmdOk_Click();
    void ApplySettings();
    // The idle period the options choose, in seconds.
    qint64 IdleThresholdSeconds() const override;
    // A browse button of the Outlook folders: lets the user pick a folder of
    // the row's kind.
    void cmdBrowse_Click(int Index, QWidget *owner);

    // Preset messages. "message|instant" of the preset bound to a shortcut,
    // "" when none is.
    QString RetPresetMessage(const QString &pKey) const;
    // True while at least one preset exists.
    bool IsPresetMsgsAvl() const { return mnuPreMsg.IsPresetMsgsAvl(); }
    // Fills a conversation window's preset menu; picking an entry hands its
    // shortcut and "message|instant" to process.
    void FillPresetMenu(QMenu &menu, const PresetMenu::PresetHandler &process);
    // "&Settings" of the preset menu: the dialog on its preset page.
    void mnuPreSettings_Click();
    // Edits on the preset page. A typed character that the file cannot hold
    // is refused: answers false and changes nothing.
    bool txtPreMsg_KeyPress(QChar c);
    void SetPreMsg(const QString &text);
    void PickKey(int index);
    void PickIme(int index);
    // Answers true when a row was added or updated.
    bool cmdPreAdd_Click();
    void cmdPreDel_Click();
    void lsvPreMsg_DblClick();
    // Writes the preset file when the page is marked; a failed write is
    // reported and the page stays marked. Part of applying the settings.
    bool SavePresetMessages();
    // Leaves update mode and empties the edit fields; part of Apply and Cancel.
    void ResetPresetEditor();

    // Puts the committed values back and hides the dialog.
    void cmdCancel_Click();

    // Display Options: display name, gender ("Male" or "Female"), department
    // (committed in the Tag), Outlook add-in and its toolbar.
    TextBox txtDispName;
    ComboBox cboGender;
    ComboBox cboGrps;
    CheckBox chkPlugIn;
    std::array<OptionButton, 2> optPlugin;
    Frame fraPlugInOpt; // Tag: the committed toolbar choice
    // Folder Options: the temporary folder and the six Outlook folders.
    // txtOlFolders(i): Text the folder name, Tag its entry id (live);
    // cmdBrowse(i).Tag: the committed name and entry id joined by "|".
    TextBox txtTempFolder;
    std::array<TextBox, 6> txtOlFolders;
    std::array<CommandButton, 6> cmdBrowse;
    // Other: ask on exit, log-in pop-ups, acknowledge sealed messages, keep
    // the chat log, play sounds, start with the desktop; log folder; idle.
    std::array<CheckBox, 6> ChkGenOpt;
    std::array<Label, 6> lblGenOpt; // Tag of (0): "1" while the boxes load
    TextBox txtLogPath;
    CheckBox chkIdle;
    ComboBox cboIdle; // Text: the idle period in minutes
    // Filter lists, and their marks of changes not yet written.
    FilterList lsvFilterUsers{QStringLiteral("Users")};
    FilterList lsvFilterGrps{QStringLiteral("Groups")};
    Frame fraFilterUsrs;
    Frame fraFilterGrps;
    // The pages' change flags.
    Frame fraDispOptions;
    Frame fraPreMsg;
    Frame fraFolderOptions;
    Frame fraOtherOpt;
    CommandButton cmdApply;
    // Preset Messages page: the list, its menu and the edit fields.
    // cmdPreAdd: Caption "&Add" or "&Update"; Tag the position (from 1) of the
    // row being updated, "" in add mode.
    PresetList lsvPreMsg;
    PresetMenu mnuPreMsg;
    TextBox txtPreMsg;
    ComboBox cboKeys;
    ComboBox cboIme;
    CommandButton cmdPreAdd;
    // The filter entry dialog while it is open; Add and Edit prepare it again.
    QPointer<frmFilterUpdate> FilterUpdate;

    // Hides the options dialog.
    std::function<void()> HideDialog;
    // Shows the options dialog on its preset page.
    std::function<void()> ShowPresetPage;

private:
    void LoadOptions();
    void LoadDefaultFolders();
    void ShowDefaultFolder(const QString &value, int i);
    void LoadFilterLists();
    void FillShortcutKeys();
    void LoadPresetMessages();
    void UpdatePresetItem(qsizetype position);
    void AddPresetItem();
    void ReplacePresetItem(qsizetype position);
    PresetList::ListItem PresetFromFields() const;
    void ClearPresetFields();
    void EnablePlugInOptions(bool enable);
    void DeleteSelected(FilterList &list, Frame &frame, const QString &question);
    bool SaveFilterList(const FilterList &list, Frame &frame, const QString &fileName);
    QString DataFolder() const;
    QString FilterFile(const QString &fileName) const;
    void MarkPage(Frame &page);
    bool ApplyDisplayPage();
    void AnnounceProfile();
    void ApplyFolderPage();
    void ApplyOtherPage();
    void UpdateGroupCounts();
    bool RegisterPlugIn(bool pRegister);
    void SaveOption(const QString &key, const QString &value);
    static void Select(ComboBox &box, int index);

    // Change handlers of the controls.
    void cboGrps_Click();
    void cboGender_Click();
    void chkPlugIn_Click();
    void ChkGenOpt_Click(int index);

    AppContext &mCtx;
};

// The options form of a copy, as the layers above the core use it.
frmUserOpt &UserOptForm(const AppContext &ctx);
