#pragma once

#include <QDateTime>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <optional>

// The data folder as Outbox reads it: one folder per recipient, named
// USER@HOST, holding "instant.mes", file copies "File@D@name" and item files
// named with their kind as extension.
struct OutboxRow
{
    QString folder;   // the recipient folder's name
    QString fileName; // the file's name in it
    QString second;   // the second column
    QDateTime created;
    QString icon; // icon key

    // folder, a backslash and the file name: what tells rows apart
    QString key() const { return folder + QLatin1Char('\\') + fileName; }
};

namespace OutboxFolder {

// Only folders whose name holds "@" and is one safe name are read or touched.
bool IsRecipientFolder(const QString &name);

// The file system's wildcard match: letter case does not count, "*" and "?"
// are the only wild characters, and a pattern ending in ".*" also matches a
// name without a dot.
bool WildcardMatch(const QString &pattern, const QString &name);

// The files matching pattern in the recipient folders; dot-files (hidden) are
// not counted.
qint64 CountItemFiles(const QString &dataFolder, const QString &pattern);
// The counts of several patterns, in one walk of the folders.
QList<qint64> CountItemFiles(const QString &dataFolder, const QStringList &patterns);

// One kind's rows, folders and files in name order.
QList<OutboxRow> LoadItems(const QString &dataFolder, const QString &kindKey);

// The text after the last "." of a name; the whole name without one.
QString ExtensionOf(const QString &name);
// The text between the first "@D@" and the next one (or the end); nothing
// when the name holds no "@D@".
std::optional<QString> AfterSeparator(const QString &name);
// bytes / 1024 rounded half to even, at least 1: "12 KB".
QString KbFigure(double bytes);
// Icon keys: the upper-case extension when the list has an icon for it, else
// "DEF" (file copies) or "FILE" (items).
QString FileIconKey(const QString &name);
QString ItemIconKey(const QString &name);

// The path of a row's file, rebuilt from its folder and file name; "" when
// either is not a safe name, or the folder is not a real folder directly in
// the data folder. The file itself may be a symbolic link: it is never
// followed by the caller.
QString RowPath(const QString &dataFolder, const QString &folder, const QString &fileName);

// A file's creation time: its birth time where the file system keeps one,
// else its last change.
QDateTime CreatedTime(const QFileInfo &file);

} // namespace OutboxFolder
