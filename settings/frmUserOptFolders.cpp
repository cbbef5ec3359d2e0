#include "settings/frmUserOpt.h"

#include "core/AppContext.h"

// The browse buttons of the six Outlook folder rows: the folder picked must
// hold the row's kind of item.

namespace {
constexpr std::array<PimItemKind, 6> kRowKinds{PimItemKind::Contact,     PimItemKind::Mail,
                                               PimItemKind::Appointment, PimItemKind::Journal,
                                               PimItemKind::Note,        PimItemKind::Task};
} // namespace

void frmUserOpt::cmdBrowse_Click(int Index, QWidget *owner)
{
    if (Index < 0 || Index >= int(kRowKinds.size()))
        return;
    // A picker that fails, like one the user cancels, leaves the row as it is.
    const std::optional<PimFolder> folder = mCtx.pim().pickFolder(owner);
    if (!folder)
        return;
    if (folder->kind != kRowKinds[Index]) {
        mCtx.prompt().notify(QStringLiteral("Please select any valid folder!"),
                             QStringLiteral("Select Folder"), PromptService::Icon::Information);
        return;
    }
    txtOlFolders[Index].Text = folder->name;
    txtOlFolders[Index].Tag = folder->id;
    MarkPage(fraFolderOptions);
}
