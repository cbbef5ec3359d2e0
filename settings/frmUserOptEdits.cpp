/*
 * Applies edits from the options dialog to frmUserOpt's control records and raises the matching
 * change handlers. Setters check first and return early on an index out of range, a value other
 * than 0 or 1, or no change; otherwise they store the value and call MarkPage, which tags the page
 * as edited and enables Apply. Select keeps a combo box's ListIndex and Text together, and the
 * plug-in handlers keep the toolbar options exclusive.
 */
#include "settings/frmUserOpt.h"

// The edits of the options form's controls and the change handlers they raise.

namespace {
const QString kEditMarked = QStringLiteral("1");
} // namespace

// Every edit both marks its page and turns Apply on; nothing here clears either.
void frmUserOpt::MarkPage(Frame &page)
{
    page.Tag = kEditMarked;
    cmdApply.Enabled = true;
}

void frmUserOpt::Select(ComboBox &box, int index)
{
    box.ListIndex = index;
    // Callers check the index first; Select does not.
    box.Text = box.List.at(index);
}

void frmUserOpt::EnablePlugInOptions(bool enable)
{
    for (OptionButton &option : optPlugin)
        option.Enabled = enable;
}

void frmUserOpt::SetDispName(const QString &text)
{
    if (txtDispName.Text == text)
        return;
    txtDispName.Text = text;
    MarkPage(fraDispOptions);
}

void frmUserOpt::SetGroupText(const QString &text)
{
    if (cboGrps.Text == text)
        return;
    cboGrps.Text = text;
    // Typed text names no list entry, so the index becomes -1.
    cboGrps.ListIndex = -1;
    MarkPage(fraDispOptions);
}

void frmUserOpt::PickGroup(int index)
{
    if (index < 0 || index >= cboGrps.List.size())
        return;
    Select(cboGrps, index);
    cboGrps_Click();
}

void frmUserOpt::cboGrps_Click()
{
    // Case and surrounding spaces are ignored against Tag, and empty text never marks the page;
    // for example, Text " Sales" against Tag "sales" leaves the page unmarked.
    if (!cboGrps.Text.isEmpty() &&
        cboGrps.Text.trimmed().toLower() != cboGrps.Tag.trimmed().toLower())
        MarkPage(fraDispOptions);
}

void frmUserOpt::PickGender(int index)
{
    if (index < 0 || index >= cboGender.List.size())
        return;
    Select(cboGender, index);
    cboGender_Click();
}

void frmUserOpt::cboGender_Click()
{
    if (cboGender.Text != cboGender.Tag)
        MarkPage(fraDispOptions);
}

void frmUserOpt::SetPlugIn(int value)
{
    // Only 0 and 1 are accepted, and repeating the current value does nothing.
    if ((value != 0 && value != 1) || chkPlugIn.Value == value)
        return;
    chkPlugIn.Value = value;
    chkPlugIn_Click();
}

void frmUserOpt::chkPlugIn_Click()
{
    if (chkPlugIn.Value == 1) {
        EnablePlugInOptions(true);
        // Turning the plug-in on picks toolbar 0 unless toolbar 1 is already picked, so an enabled
        // plug-in has a toolbar chosen.
        if (!optPlugin[1].Value)
            PickToolbar(0);
    } else {
        EnablePlugInOptions(false);
    }
    MarkPage(fraDispOptions);
}

void frmUserOpt::PickToolbar(int index)
{
    // Picking the option already chosen returns without marking the page.
    if (index < 0 || index >= int(optPlugin.size()) || optPlugin[index].Value)
        return;
    for (int i = 0; i < int(optPlugin.size()); ++i)
        optPlugin[i].Value = i == index;
    MarkPage(fraDispOptions);
}

void frmUserOpt::TypeTempFolder(const QString &text)
{
    // Typing marks the page even when the text is unchanged.
    txtTempFolder.Text = text;
    MarkPage(fraFolderOptions);
}

void frmUserOpt::TempFolderChosen(const QString &path)
{
    // An empty path leaves both the field and the page unchanged.
    if (path.isEmpty())
        return;
    txtTempFolder.Text = path;
    MarkPage(fraFolderOptions);
}

void frmUserOpt::SetGenOpt(int index, int value)
{
    if (index < 0 || index >= int(ChkGenOpt.size()) || (value != 0 && value != 1))
        return;
    if (ChkGenOpt[index].Value == value)
        return;
    ChkGenOpt[index].Value = value;
    ChkGenOpt_Click(index);
}

void frmUserOpt::ChkGenOpt_Click(int)
{
    // The loader sets the boxes from the store; that is no change of the page.
    if (lblGenOpt[0].Tag != kEditMarked)
        MarkPage(fraOtherOpt);
}

void frmUserOpt::lblGenOpt_Click(int index)
{
    if (index < 0 || index >= int(ChkGenOpt.size()))
        return;
    // SetGenOpt marks the page only while lblGenOpt[0].Tag is not marked, so the page is marked
    // here in any case.
    SetGenOpt(index, ChkGenOpt[index].Value == 1 ? 0 : 1);
    MarkPage(fraOtherOpt);
}

void frmUserOpt::SetIdle(int value)
{
    if ((value != 0 && value != 1) || chkIdle.Value == value)
        return;
    chkIdle.Value = value;
    MarkPage(fraOtherOpt);
}

void frmUserOpt::lblIdle_Click()
{
    // Toggles the idle box; the page is marked even when SetIdle changed nothing.
    SetIdle(chkIdle.Value == 1 ? 0 : 1);
    MarkPage(fraOtherOpt);
}

void frmUserOpt::Label32_Click()
{
    lblIdle_Click();
}

void frmUserOpt::PickIdle(int index)
{
    if (index < 0 || index >= cboIdle.List.size())
        return;
    Select(cboIdle, index);
    MarkPage(fraOtherOpt);
}

void frmUserOpt::TypeLogFolder(const QString &text)
{
    txtLogPath.Text = text;
    MarkPage(fraOtherOpt);
}

void frmUserOpt::LogFolderChosen(const QString &path)
{
    if (path.isEmpty())
        return;
    txtLogPath.Text = path;
    MarkPage(fraOtherOpt);
}
