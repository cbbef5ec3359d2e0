/*
 * Keeps the status menu as a list of captions with 1-based indexes; the checked index is stored as
 * text in mCheckedTag. LoadStatusEntries builds the built-in entries plus the saved texts,
 * StatusTextsToSave reads the user's texts back for SaveStatusEntries, and SelectStatusEntry
 * checks an entry, shows it and sends it to each known user.
 */
#include "core/StatusMenu.h"

#include "core/AppContext.h"
#include "core/MainWindowLink.h"
#include "core/ModCommon.h"
#include "core/ModSend.h"

namespace {

const QString kSettings = QStringLiteral("Settings");
const QString kUserStatus = QStringLiteral("UserStatus");
const QString kSeparator = QStringLiteral("-");
const QString kCustom = QStringLiteral("Custom");
const QString kOnline = QStringLiteral("Online");
// The texts a run keeps for the next one.
constexpr int kSavedTexts = 5;

bool SameText(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

StatusMenu::StatusMenu(AppContext &ctx)
    : mCtx(ctx)
{}

void StatusMenu::LoadStatusEntries()
{
    QStringList captions{kOnline,
                         kSeparator,
                         QStringLiteral("Idle"),
                         QStringLiteral("Out"),
                         QStringLiteral("Lunch"),
                         QStringLiteral("Meeting"),
                         QStringLiteral("Busy")};
    const QString saved = mCtx.settings().GetSetting(kSettings, kUserStatus, QString());
    if (!saved.isEmpty()) {
        const QStringList parts = saved.split(QLatin1Char(','));
        for (int i = 0; i < parts.size(); ++i) {
            if (captions.contains(parts.at(i), Qt::CaseInsensitive))
                continue;
            // The separator before the user's texts comes with the first saved
            // text only when that one is new.
            if (i == 0)
                captions.append(kSeparator);
            captions.append(parts.at(i));
        }
    }
    // The closing separator and "Custom" always end the menu, so count() - 2 is the last text
    // before them.
    captions.append(kSeparator);
    captions.append(kCustom);

    mnuStatusEntries.clear();
    for (const QString &caption : captions)
        mnuStatusEntries.append(Entry{caption, false});
    // "Online", entry 1, starts out checked, and the tag matches it.
    mnuStatusEntries.first().Checked = true;
    mCheckedTag = QStringLiteral("1");
}

QString StatusMenu::StatusTextsToSave() const
{
    QStringList texts;
    // For Online, -, Idle, Out, Lunch, Meeting, Busy, -, Coding, -, Custom (count 11), the walk
    // starts at entry 9 "Coding", stops at the separator at 8, and gives "Coding". With only the
    // nine built-ins, it gives Idle through Busy, which LoadStatusEntries then skips as already
    // present.
    for (int i = count() - 2; i >= 2 && texts.size() < kSavedTexts; --i) {
        const QString &caption = entry(i).Caption;
        if (SameText(caption, kSeparator))
            break;
        texts.prepend(caption);
    }
    return texts.join(QLatin1Char(','));
}

void StatusMenu::SaveStatusEntries()
{
    // If nothing was loaded, the saved setting is left as it was.
    if (mnuStatusEntries.isEmpty())
        return;
    mCtx.settings().SaveSetting(kSettings, kUserStatus, StatusTextsToSave());
}

int StatusMenu::GetExistStausIndex(const QString &lNewStatus) const
{
    for (int i = 1; i <= count(); ++i) {
        if (SameText(entry(i).Caption, lNewStatus))
            return i;
    }
    return -1;
}

void StatusMenu::SelectStatusEntry(int Index)
{
    if (Index < 1 || Index > count())
        return;
    const QString text = ModCommon::ProperCase(entry(Index).Caption);
    // Separators cannot be selected.
    if (text == kSeparator)
        return;
    if (SameText(text, kCustom)) {
        if (ShowCustomStatus)
            ShowCustomStatus();
        return;
    }
    mCtx.mainWindow().SetStatusLabel(text);
    mnuStatusEntries[Index - 1].Checked = true;
    // "Online" is announced as an empty status.
    const QString status = SameText(text, kOnline) ? QString() : text;
    for (const UserPtr &user : mCtx.Users.values())
        ModSend::SendUserStatusMsg(mCtx, status, user->HostIp);
    // The previous index is read before the tag is updated, and that entry is unchecked only if it
    // differs from the new one.
    const int previous = checkedIndex();
    if (previous != Index && previous >= 1 && previous <= count())
        mnuStatusEntries[previous - 1].Checked = false;
    mCheckedTag = QString::number(Index);
}

void StatusMenu::MakeOnline()
{
    SelectStatusEntry(1);
}
