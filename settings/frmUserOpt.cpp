/*
 * Holds the options as plain field objects with Text, Tag and Value. Form_Load reads them from the
 * settings store in a fixed order. Each field's Tag records the value read at load, which lets
 * cmdCancel_Click put every field back. RefreshGroups rebuilds the department list from
 * GroupCounts. Other code reaches this form through UserOptForm, which casts the context's
 * UserOpt.
 */
#include "settings/frmUserOpt.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "settings/OptionConversions.h"
#include "settings/OptionKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

using namespace OptionConversions;
using namespace OptionKeys;

namespace {
// A stored folder counts only while it still exists; a relative path would
// depend on wherever the program happened to be started from.
bool IsExistingFolder(const QString &path)
{
    return QDir::isAbsolutePath(path) && QFileInfo(path).isDir();
}

} // namespace

frmUserOpt::frmUserOpt(AppContext &ctx)
    : mCtx(ctx)
{
    // Gender index 0 is Male and 1 Female; the idle list offers four periods by position.
    cboGender.List = {QStringLiteral("Male"), QStringLiteral("Female")};
    cboIdle.List = {QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"),
                    QStringLiteral("20")};
}

frmUserOpt::~frmUserOpt() = default;

std::unique_ptr<UserOptions> frmUserOpt::Create(AppContext &ctx)
{
    // The factory returns this form as the core's UserOptions.
    return std::make_unique<frmUserOpt>(ctx);
}

frmUserOpt &UserOptForm(const AppContext &ctx)
{
    // The settings layer made the core's options, so they are this form; a
    // copy wired with other options fails here rather than reading past them.
    return dynamic_cast<frmUserOpt &>(*ctx.UserOpt);
}

void frmUserOpt::Form_Load()
{
    // Options load first, then the filter lists, folders, shortcuts and preset messages.
    LoadOptions();
    LoadFilterLists();
    LoadDefaultFolders();
    FillShortcutKeys();
    LoadPresetMessages();
}

void frmUserOpt::LoadOptions()
{
    SettingsStore &store = mCtx.settings();
    const auto read = [&store](const QString &key, const QString &fallback) {
        return store.GetSetting(kOptions, key, fallback);
    };

    const QString tempPath = read(QStringLiteral("TempPath"), QString());
    // A missing or non-absolute stored path falls back to DataFolder.
    txtTempFolder.Text = IsExistingFolder(tempPath) ? tempPath : DataFolder();
    // Tags record the loaded values, and cmdCancel_Click restores from them.
    txtTempFolder.Tag = txtTempFolder.Text;

    SetDispName(read(QStringLiteral("DisplayName"), QString()));
    txtDispName.Tag = txtDispName.Text;

    const QString gender = NormalGender(read(QStringLiteral("Gender"), QString()));
    // NormalGender's result is compared with "FEMALE"; any other value picks Male.
    PickGender(gender == QLatin1String("FEMALE") ? 1 : 0);
    cboGender.Tag = gender;

    cboGrps.Tag = NormalGroup(read(QStringLiteral("GroupName"), QStringLiteral("Others")));

    const QString plugIn = read(QStringLiteral("PlugIn"), QStringLiteral("0"));
    // An invalid PlugIn value leaves both the box and its Tag as they were.
    if (const std::optional<int> value = CheckValue(plugIn)) {
        SetPlugIn(*value);
        chkPlugIn.Tag = plugIn;
    }
    // ToolBar is read only when the add-in is on; any nonzero number, such as "2", picks the
    // separate toolbar.
    if (chkPlugIn.Value == 1) {
        const QString toolBar = read(QStringLiteral("ToolBar"), QStringLiteral("0"));
        PickToolbar(NumericValue(toolBar) != 0 ? 1 : 0);
        fraPlugInOpt.Tag = toolBar;
    } else {
        EnablePlugInOptions(false);
    }

    // lblGenOpt[0] carries kMarked only while the stored general options are applied.
    lblGenOpt[0].Tag = kMarked;
    for (int i = 0; i < int(ChkGenOpt.size()); ++i) {
        // Option 2 defaults to off, and every other option defaults to on.
        const QString fallback = i == 2 ? QStringLiteral("0") : QStringLiteral("1");
        SetGenOpt(i, TickedWhenOne(read(QLatin1String(kGenOptKeys[i]), fallback)));
        ChkGenOpt[i].Tag = QString::number(ChkGenOpt[i].Value);
    }
    lblGenOpt[0].Tag.clear();

    const QString logPath = read(QStringLiteral("LogPath"), QString());
    if (IsExistingFolder(logPath)) {
        txtLogPath.Text = logPath;
    } else {
        txtLogPath.Text = ModCommon::JoinPath(DataFolder(), QStringLiteral("logFile"));
        // The default log folder is created if it is missing.
        QDir().mkpath(txtLogPath.Text);
    }
    txtLogPath.Tag = txtLogPath.Text;

    SetIdle(TickedWhenOne(read(QStringLiteral("IdleStatus"), QStringLiteral("1"))));
    chkIdle.Tag = QString::number(chkIdle.Value);

    // The stored position is read against the four-entry idle list.
    PickIdle(ListPosition(read(QStringLiteral("IdlePeriod"), QStringLiteral("0")),
                          int(cboIdle.List.size())));
    cboIdle.Tag = QString::number(cboIdle.ListIndex);
}

void frmUserOpt::LoadDefaultFolders()
{
    for (int i = 0; i < int(kFolderRows.size()); ++i) {
        const QString value =
            mCtx.settings().GetSetting(kDefFolders, QLatin1String(kFolderRows[i].key),
                                       QLatin1String(kFolderRows[i].defaultValue));
        ShowDefaultFolder(value, i);
    }
}

void frmUserOpt::ShowDefaultFolder(const QString &value, int i)
{
    if (!value.isEmpty()) {
        const QStringList parts = value.split(QLatin1Char('|'));
        txtOlFolders[i].Text = parts.at(0);
        if (parts.size() > 1)
            txtOlFolders[i].Tag = parts.at(1);
    }
    // "Inbox|X1" gives Text "Inbox", Tag "X1" and cmdBrowse Tag "Inbox|X1"; Cancel restores from
    // that. An empty value leaves Text and Tag unchanged.
    cmdBrowse[i].Tag = txtOlFolders[i].Text + QLatin1Char('|') + txtOlFolders[i].Tag;
}

QString frmUserOpt::DataFolder() const
{
    if (mCtx.CurrentUser && !mCtx.CurrentUser->DocumentsFolder.isEmpty())
        return mCtx.CurrentUser->DocumentsFolder;
    // The user's documents folder is used when known, otherwise the program's data folder.
    return mCtx.paths.dataFolder;
}

void frmUserOpt::CenterForm(QWidget *form)
{
    if (!form)
        return;
    const QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = form->frameGeometry().size();
    // Integer halves: on a 1920x1080 screen at (0,0), a 400x300 frame moves to (760, 390).
    form->move(area.x() + (area.width() - size.width()) / 2,
               area.y() + (area.height() - size.height()) / 2);
}

void frmUserOpt::RefreshGroups()
{
    cboGrps.List.clear();
    cboGrps.ItemData.clear();
    // The list, data, index and text are all reset, so nothing is picked unless a key matches the
    // Tag.
    cboGrps.ListIndex = -1;
    cboGrps.Text.clear();
    int i = 0;
    for (const auto &group : mCtx.GroupCounts) {
        cboGrps.List.append(ModCommon::ProperCase(group.key));
        cboGrps.ItemData.append(group.value);
        // Case-insensitive: a Tag "SALES" picks the key "Sales".
        if (group.key.compare(cboGrps.Tag, Qt::CaseInsensitive) == 0)
            PickGroup(i);
        ++i;
    }
    // A department no one is counted in yet (this copy's own announcement
    // has not come back) still shows in the box, as typed; an empty box
    // would be applied as "Others".
    if (cboGrps.Text.isEmpty())
        cboGrps.Text = ModCommon::ProperCase(cboGrps.Tag);
}

void frmUserOpt::cmdCancel_Click()
{
    SetDispName(txtDispName.Tag);
    txtTempFolder.Text = txtTempFolder.Tag;

    PickGender(cboGender.Tag.compare(QLatin1String("Female"), Qt::CaseInsensitive) == 0 ? 1 : 0);

    // A Tag that CheckValue rejects leaves the box as it is.
    if (const std::optional<int> plugIn = CheckValue(chkPlugIn.Tag))
        SetPlugIn(*plugIn);
    // Only "0" or "1" changes the toolbar; the Tag stays empty when the add-in was off at load.
    if (fraPlugInOpt.Tag == QLatin1String("0"))
        PickToolbar(0);
    else if (fraPlugInOpt.Tag == QLatin1String("1"))
        PickToolbar(1);

    ClearPresetFields();

    // Folders come back from the "text|tag" pairs that ShowDefaultFolder stored.
    for (int i = 0; i < int(cmdBrowse.size()); ++i) {
        const QStringList parts = cmdBrowse[i].Tag.split(QLatin1Char('|'));
        txtOlFolders[i].Text = parts.at(0);
        if (parts.size() > 1)
            txtOlFolders[i].Tag = parts.at(1);
    }

    for (int i = 0; i < int(ChkGenOpt.size()); ++i) {
        if (const std::optional<int> value = CheckValue(ChkGenOpt[i].Tag))
            SetGenOpt(i, *value);
    }
    txtLogPath.Text = txtLogPath.Tag;
    if (const std::optional<int> idle = CheckValue(chkIdle.Tag))
        SetIdle(*idle);
    // The idle period returns to the position recorded at load.
    PickIdle(int(NumericValue(cboIdle.Tag)));

    // The dialog is hidden only if a hide callback has been set.
    if (HideDialog)
        HideDialog();
}
