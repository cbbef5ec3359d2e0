#include "reminders/NoteStartup.h"

#include "core/AppContext.h"
#include "platform/SettingsStore.h"

namespace NoteStartup {

namespace {
const QString kSection = QStringLiteral("Notes");
const QString kKey = QStringLiteral("Startup");
const QString kBar = QStringLiteral("|");

void dropPath(QString &value, const QString &path)
{
    const QString entry = kBar + path + kBar;
    if (!path.isEmpty() && value.contains(entry))
        value.replace(entry, kBar);
}
} // namespace

QString Modified(QString value, const QString &newPath, const QString &oldPath, bool add)
{
    if (value.isEmpty())
        value = kBar;
    dropPath(value, oldPath);
    dropPath(value, newPath);
    if (add)
        value += newPath + kBar;
    return value;
}

bool Contains(const QString &value, const QString &path)
{
    return value.contains(kBar + path + kBar);
}

QString Read(AppContext &ctx)
{
    return ctx.settings().GetSetting(kSection, kKey, QString());
}

bool ModifyNoteSettings(SettingsStore &store, const QString &newPath, const QString &oldPath,
                        bool add)
{
    // Only this note's entry changes, in what the file holds at the moment of
    // writing: another copy on the same home may have ticked or cleared its
    // own notes since this one last read the file.
    return store.UpdateSetting(kSection, kKey, [newPath, oldPath, add](const QString &current) {
        return Modified(current, newPath, oldPath, add);
    });
}

bool ModifyNoteSettings(AppContext &ctx, const QString &newPath, const QString &oldPath, bool add)
{
    return ModifyNoteSettings(ctx.settings(), newPath, oldPath, add);
}

bool LoadStartupFlag(AppContext &ctx, const QString &path)
{
    return Contains(Read(ctx), path);
}

} // namespace NoteStartup
