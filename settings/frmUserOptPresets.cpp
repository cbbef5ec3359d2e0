#include "settings/frmUserOpt.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"

#include <QDir>

// The preset messages of the options form: the list and its file, the menu
// every conversation window shows, and the page that edits them.

namespace {
const QString kPresetFile = QStringLiteral("VL003.dat");
const QString kPresetsTitle = QStringLiteral("Velmora");
const QString kAddCaption = QStringLiteral("&Add");
const QString kUpdateCaption = QStringLiteral("&Update");
const QString kPresetMarked = QStringLiteral("1");

QString AlreadyExists(const QString &shortcut)
{
    return QStringLiteral("Shortcut [") + shortcut +
           QStringLiteral("] already exists!Please specify another shortcut.");
}

void SetListIndex(ComboBox &box, int index)
{
    const bool valid = index >= 0 && index < box.List.size();
    box.ListIndex = valid ? index : -1;
    box.Text = valid ? box.List.at(index) : QString();
}
} // namespace

void frmUserOpt::FillShortcutKeys()
{
    cboIme.List = {QStringLiteral("Yes"), QStringLiteral("No")};
    SetListIndex(cboIme, 0);
    cboKeys.List = PresetList::ShortcutKeys();
    SetListIndex(cboKeys, -1);
    cmdPreAdd.Caption = kAddCaption;
}

void frmUserOpt::LoadPresetMessages()
{
    lsvPreMsg.Load(ModCommon::JoinPath(mCtx.paths.programFolder, kPresetFile));
    // The menu is built from the list as soon as it is read, so each row knows
    // its menu entry before any window asks for it.
    mnuPreMsg.LoadPresetMessages(lsvPreMsg);
}

QString frmUserOpt::RetPresetMessage(const QString &pKey) const
{
    const qsizetype row = lsvPreMsg.Find(pKey);
    if (row < 0)
        return QString();
    return lsvPreMsg.item(row).Text + QLatin1Char('|') + lsvPreMsg.item(row).Instant;
}

void frmUserOpt::FillPresetMenu(QMenu &menu, const PresetMenu::PresetHandler &process)
{
    mnuPreMsg.Populate(menu, lsvPreMsg, process, [this] { mnuPreSettings_Click(); });
}

void frmUserOpt::mnuPreSettings_Click()
{
    cmdApply.Enabled = false;
    if (ShowPresetPage)
        ShowPresetPage();
}

bool frmUserOpt::txtPreMsg_KeyPress(QChar c)
{
    // "|" parts the fields of a line in the preset file, and a line break
    // would start a new line: a message holding either could not be read back.
    if (c == QLatin1Char('|') || c == QLatin1Char('\n'))
        return false;
    MarkPage(fraPreMsg);
    return true;
}

void frmUserOpt::SetPreMsg(const QString &text)
{
    if (PresetList::IsStorableMessage(text))
        txtPreMsg.Text = text;
}

void frmUserOpt::PickKey(int index)
{
    SetListIndex(cboKeys, index);
    MarkPage(fraPreMsg);
}

void frmUserOpt::PickIme(int index)
{
    SetListIndex(cboIme, index);
    MarkPage(fraPreMsg);
}

PresetList::ListItem frmUserOpt::PresetFromFields() const
{
    return PresetList::ListItem{txtPreMsg.Text, cboKeys.Text,
                                cboIme.Text.isEmpty() ? QStringLiteral("False") : cboIme.Text,
                                QString(), false};
}

bool frmUserOpt::cmdPreAdd_Click()
{
    if (txtPreMsg.Text.trimmed().isEmpty()) {
        MarkPage(fraPreMsg);
        return false;
    }
    if (!PresetList::IsStorableMessage(txtPreMsg.Text))
        return false;
    const QString key = cboKeys.Text;
    if (key.isEmpty()) {
        mCtx.prompt().notify(QStringLiteral("Please specify a shortcut!"), kPresetsTitle,
                             PromptService::Icon::Information);
        return false;
    }
    const qsizetype existing = lsvPreMsg.Find(key);
    const qsizetype edited = cmdPreAdd.Tag.isEmpty() ? -1 : cmdPreAdd.Tag.toLongLong() - 1;
    const bool updating =
        cmdPreAdd.Caption == kUpdateCaption && edited >= 0 && edited < lsvPreMsg.count();
    if (existing >= 0 && (!updating || existing != edited)) {
        // In add mode the shortcut is named as the user would type it.
        const QString shown = updating ? key : ModCommon::ProperCase(key);
        mCtx.prompt().notify(AlreadyExists(shown), kPresetsTitle, PromptService::Icon::Information);
        return false;
    }
    if (!updating)
        AddPresetItem();
    else if (existing == edited)
        UpdatePresetItem(edited);
    else
        ReplacePresetItem(edited);
    ClearPresetFields();
    MarkPage(fraPreMsg);
    return true;
}

void frmUserOpt::UpdatePresetItem(qsizetype position)
{
    PresetList::ListItem &row = lsvPreMsg.item(position);
    const PresetList::ListItem fields = PresetFromFields();
    row.Text = fields.Text;
    row.Shortcut = fields.Shortcut;
    row.Instant = fields.Instant;
    mnuPreMsg.SetCaption(row.Index.toInt(), PresetMenu::CaptionFor(row.Text, row.Shortcut));
}

void frmUserOpt::ReplacePresetItem(qsizetype position)
{
    // A new shortcut is a new key: the row is made again in the same place,
    // and keeps its menu entry.
    PresetList::ListItem row = PresetFromFields();
    row.Index = lsvPreMsg.item(position).Index;
    lsvPreMsg.RemoveAt(position);
    lsvPreMsg.Insert(position, row);
    lsvPreMsg.Select(position);
    mnuPreMsg.SetCaption(row.Index.toInt(), PresetMenu::CaptionFor(row.Text, row.Shortcut));
}

void frmUserOpt::AddPresetItem()
{
    PresetList::ListItem row = PresetFromFields();
    const int index = mnuPreMsg.HighestIndex() + 1;
    row.Index = QString::number(index);
    lsvPreMsg.Insert(lsvPreMsg.count(), row);
    mnuPreMsg.Load(index, PresetMenu::CaptionFor(row.Text, row.Shortcut));
}

void frmUserOpt::ClearPresetFields()
{
    txtPreMsg.Text.clear();
    SetListIndex(cboKeys, -1);
    SetListIndex(cboIme, 0);
    cmdPreAdd.Caption = kAddCaption;
    cmdPreAdd.Tag.clear();
}

void frmUserOpt::ResetPresetEditor()
{
    if (!cmdPreAdd.Tag.isEmpty())
        ClearPresetFields();
}

void frmUserOpt::cmdPreDel_Click()
{
    if (lsvPreMsg.isEmpty() || !lsvPreMsg.hasSelection())
        return;
    const PromptService::Answer answer =
        mCtx.prompt().ask(QStringLiteral("Are you sure to delete the selected Preset message(s)?"),
                          QStringLiteral("Preset messages"), PromptService::Buttons::YesNo,
                          PromptService::Icon::Question);
    if (answer != PromptService::Answer::Yes)
        return;
    for (qsizetype i = lsvPreMsg.count() - 1; i >= 0; --i) {
        if (!lsvPreMsg.item(i).Selected)
            continue;
        mnuPreMsg.Unload(lsvPreMsg.item(i).Index.toInt());
        lsvPreMsg.RemoveAt(i);
    }
    MarkPage(fraPreMsg);
    txtPreMsg.Text.clear();
    SetListIndex(cboKeys, -1);
    SetListIndex(cboIme, -1);
    // The position an update would write to may now name another row or
    // none, so the editor leaves update mode.
    cmdPreAdd.Caption = kAddCaption;
    cmdPreAdd.Tag.clear();
}

void frmUserOpt::lsvPreMsg_DblClick()
{
    if (lsvPreMsg.isEmpty())
        return;
    const qsizetype position = lsvPreMsg.SelectedItem;
    if (position >= 0) {
        const PresetList::ListItem &row = lsvPreMsg.item(position);
        txtPreMsg.Text = row.Text;
        SetListIndex(cboKeys, int(cboKeys.List.indexOf(row.Shortcut)));
        // A value the list does not offer ("False") leaves the box as it is.
        if (const qsizetype ime = cboIme.List.indexOf(row.Instant); ime >= 0)
            SetListIndex(cboIme, int(ime));
        cmdPreAdd.Tag = QString::number(position + 1);
        cmdPreAdd.Caption = kUpdateCaption;
    }
    MarkPage(fraPreMsg);
}

bool frmUserOpt::SavePresetMessages()
{
    if (fraPreMsg.Tag != kPresetMarked)
        return true;
    const QString path = ModCommon::JoinPath(mCtx.paths.programFolder, kPresetFile);
    if (!QDir().mkpath(mCtx.paths.programFolder) || !lsvPreMsg.Save(path)) {
        // The mark stays, so the next Apply or OK tries again.
        mCtx.prompt().notify(QStringLiteral("Unable to save the Preset messages to %1")
                                 .arg(QDir::toNativeSeparators(path)),
                             QStringLiteral("Preset messages"), PromptService::Icon::Critical);
        return false;
    }
    fraPreMsg.Tag.clear();
    return true;
}
