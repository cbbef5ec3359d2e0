/*
 * Reads and writes the hot-key records as lines of three '|'-separated fields, upper-cases every
 * field on load, and keeps the records in a KeyedCollection under their upper-cased letter.
 */
#include "mainwindow/ChatShortcuts.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/DataFile.h"
#include "platform/TextLines.h"

QString ChatShortcuts::FileName(const AppContext &ctx)
{
    // With no local user there is no file name.
    if (!ctx.CurrentUser)
        return QString();
    return ModCommon::JoinPath(ctx.CurrentUser->DocumentsFolder,
                               ctx.CurrentUser->userKey().toUpper() + QStringLiteral(".SHT"));
}

void ChatShortcuts::Load(const QString &path)
{
    mRecords.clear();
    const QString text = ModCommon::ReadFileText(path);
    for (QStringView line : TextLines::Split(text)) {
        // Fields past the third are ignored.
        const QList<QStringView> fields = line.split(QLatin1Char('|'));
        if (fields.size() < 3)
            continue;
        Add({fields.at(0).toString().toUpper(), fields.at(1).toString().toUpper(),
             fields.at(2).toString().toUpper()});
    }
}

bool ChatShortcuts::Save(const QString &path) const
{
    QString text;
    for (const auto &entry : mRecords) {
        const clsShortcut &r = entry.value;
        // Fields are written in the order Load reads them, each line ended by CR LF.
        text += r.Username + QLatin1Char('|') + r.Hostname + QLatin1Char('|') + r.ShortcutKey +
                QStringLiteral("\r\n");
    }
    return DataFile::WriteText(path, text);
}

const clsShortcut *ChatShortcuts::Find(const QString &letter) const
{
    return mRecords.find(letter);
}

const clsShortcut *ChatShortcuts::FindByUser(const QString &userKey) const
{
    for (const auto &entry : mRecords) {
        if (entry.value.userKey().compare(userKey, Qt::CaseInsensitive) == 0)
            return &entry.value;
    }
    return nullptr;
}

bool ChatShortcuts::Add(const clsShortcut &record)
{
    // The key is upper-cased, so "a" and "A" share one key.
    return mRecords.add(record.ShortcutKey.toUpper(), record);
}

void ChatShortcuts::Remove(const QString &letter)
{
    mRecords.remove(letter);
}
