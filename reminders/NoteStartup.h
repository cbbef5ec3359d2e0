#pragma once

#include <QString>
#include <QStringList>

class AppContext;
class SettingsStore;

// Notes/Startup: the paths of the notes that open at start-up, as
// "|path1|path2|". An empty value or "|" holds none.
namespace NoteStartup {

// The value after dropping oldPath and any earlier newPath, with newPath
// appended when add is true.
QString Modified(QString value, const QString &newPath, const QString &oldPath, bool add);
bool Contains(const QString &value, const QString &path);

QString Read(AppContext &ctx);
// Edits the stored value, changing only these paths' entries of what the file
// holds now; false when it could not be written.
bool ModifyNoteSettings(SettingsStore &store, const QString &newPath, const QString &oldPath,
                        bool add);
bool ModifyNoteSettings(AppContext &ctx, const QString &newPath, const QString &oldPath, bool add);
bool LoadStartupFlag(AppContext &ctx, const QString &path);

} // namespace NoteStartup
