#include "core/StatusMenu.h"

#include "core/AppContext.h"
#include "core/MainWindowLink.h"
#include "core/ModCommon.h"
#include "core/ModSend.h"

// The user's own status texts in the status menu.

namespace {

const QString kCustomSeparator = QStringLiteral("-");
const QString kCustomCaption = QStringLiteral("Custom");
// "Online", a separator, five states, a separator and "Custom".
constexpr int kBuiltInCount = 9;
// The first entry a text of the user's own takes.
constexpr int kFirstCustom = 9;
// With five texts the menu ends at 15: the texts, a separator and "Custom".
constexpr int kMenuLimit = 16;

} // namespace

bool StatusMenu::AddToCustomList(const QString &text)
{
    const QString status = text.trimmed();
    // The texts are kept for the next run as one comma-separated line.
    if (status.isEmpty() || status.contains(QLatin1Char(',')) ||
        status.contains(QLatin1Char('\n')) || status.contains(QLatin1Char('\r')))
        return false;

    int checked = GetExistStausIndex(status);
    QString shown;
    if (checked >= 1) {
        mnuStatusEntries[checked - 1].Checked = true;
        shown = entry(checked).Caption;
    } else {
        if (count() == kBuiltInCount) {
            mnuStatusEntries.append(Entry{kCustomCaption, false});
            mnuStatusEntries[7].Caption = kCustomSeparator;
            mnuStatusEntries[8].Caption = kCustomSeparator;
        }
        const int next = count() + 1;
        if (next < kMenuLimit) {
            mnuStatusEntries.append(Entry{kCustomCaption, false});
            mnuStatusEntries[next - 2].Caption = kCustomSeparator;
            mnuStatusEntries[next - 3] = Entry{ModCommon::ProperCase(status), true};
            checked = next - 2;
        } else {
            for (int i = kFirstCustom; i < kFirstCustom + 4; ++i)
                mnuStatusEntries[i - 1] = Entry{entry(i + 1).Caption, false};
            checked = kFirstCustom + 4;
            mnuStatusEntries[checked - 1] = Entry{ModCommon::ProperCase(status), true};
        }
        shown = status;
    }
    shown = ModCommon::ProperCase(shown);

    for (const UserPtr &user : mCtx.Users.values())
        ModSend::SendUserStatusMsg(mCtx, shown, user->HostIp);
    mCtx.mainWindow().SetStatusLabel(shown);

    const int previous = checkedIndex();
    if (!mCheckedTag.isEmpty() && previous != checked && previous >= 1 && previous <= count())
        mnuStatusEntries[previous - 1].Checked = false;
    mCheckedTag = QString::number(checked);
    return true;
}
