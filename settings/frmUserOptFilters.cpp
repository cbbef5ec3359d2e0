/*
 * Keeps the users and groups filter lists of the options form: loads them from two files in the
 * program folder, answers filter queries from the rest of the program, and writes back only a list
 * whose frame Tag marks it changed. A user is filtered when the name or the group is listed, while
 * an incoming message is allowed only when neither is refused. DeleteSelected asks first, removes
 * the selected entries, marks the frame and saves at once; each save pass then calls
 * RefreshUserList when it is set.
 */
#include "settings/frmUserOpt.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "settings/SettingsLog.h"

#include <QDir>

// The filter lists of the options form: their files and the queries the
// rest of the program asks.

namespace {
const QString kUsersFile = QStringLiteral("VL001.dat");
const QString kGroupsFile = QStringLiteral("VL002.dat");
const QString kFilterTitle = QStringLiteral("Filter List");
const QString kFilterMarked = QStringLiteral("1");
} // namespace

void frmUserOpt::LoadFilterLists()
{
    lsvFilterUsers.Load(FilterFile(kUsersFile));
    lsvFilterGrps.Load(FilterFile(kGroupsFile));
}

QString frmUserOpt::FilterFile(const QString &fileName) const
{
    // Both files sit directly in the program folder named by the context's paths.
    return ModCommon::JoinPath(mCtx.paths.programFolder, fileName);
}

bool frmUserOpt::IsFilterUser(const QString &pName, const QString &pGroupName) const
{
    return lsvFilterUsers.IsListed(pName) || lsvFilterGrps.IsListed(pGroupName);
}

bool frmUserOpt::IsFilterGroup(const QString &pGroupName) const
{
    return lsvFilterGrps.IsListed(pGroupName);
}

bool frmUserOpt::AllowIncomingMsg(const QString &puserData, const QString &pGroupName) const
{
    return !lsvFilterUsers.IsRefused(puserData) && !lsvFilterGrps.IsRefused(pGroupName);
}

bool frmUserOpt::AllowAddCollection(const QString &pName, const QString &pGroupName) const
{
    // Adding to the collection follows the same rule as incoming messages.
    return AllowIncomingMsg(pName, pGroupName);
}

void frmUserOpt::SaveFilterLists()
{
    // Each list is written only when its frame carries the changed mark.
    if (fraFilterUsrs.Tag == kFilterMarked)
        SaveFilterList(lsvFilterUsers, fraFilterUsrs, kUsersFile);
    if (fraFilterGrps.Tag == kFilterMarked)
        SaveFilterList(lsvFilterGrps, fraFilterGrps, kGroupsFile);
    // The lists in memory hold the change even when a file could not be
    // written, so the user list is rebuilt either way.
    if (RefreshUserList)
        RefreshUserList();
}

bool frmUserOpt::SaveFilterList(const FilterList &list, Frame &frame, const QString &fileName)
{
    const QString path = FilterFile(fileName);
    // The folder is created first if missing; the mark is cleared only when both the folder and
    // the file succeed.
    if (QDir().mkpath(mCtx.paths.programFolder) && list.Save(path)) {
        frame.Tag.clear();
        return true;
    }
    // The mark stays, so the next change of the lists tries the file again.
    qCWarning(lcSettings, "filter list not written to %s", qUtf8Printable(path));
    mCtx.prompt().notify(
        QStringLiteral("Unable to save the Filter list to %1").arg(QDir::toNativeSeparators(path)),
        kFilterTitle, PromptService::Icon::Critical);
    return false;
}

void frmUserOpt::cmdUsrDel_Click()
{
    DeleteSelected(lsvFilterUsers, fraFilterUsrs,
                   QStringLiteral("Are you sure to delete the selected user(s) from the Filter "
                                  "list?"));
}

void frmUserOpt::cmdGrpDel_Click()
{
    DeleteSelected(lsvFilterGrps, fraFilterGrps,
                   QStringLiteral("Are you sure to delete the selected Group(s) from the Filter "
                                  "list?"));
}

void frmUserOpt::DeleteSelected(FilterList &list, Frame &frame, const QString &question)
{
    // Nothing is asked when the list is empty or has no selected entry.
    if (list.count() == 0 || !list.hasSelection())
        return;
    const PromptService::Answer answer = mCtx.prompt().ask(
        question, kFilterTitle, PromptService::Buttons::YesNo, PromptService::Icon::Question);
    if (answer != PromptService::Answer::Yes)
        return;
    list.RemoveSelected();
    // The mark makes the SaveFilterLists call below write this list's file.
    frame.Tag = kFilterMarked;
    SaveFilterLists();
}
