/*
 * Splits a recipient text into user and host, and formats attachment paths for display, folding
 * files that share a folder under that folder once.
 */
#include "transfer/InstantMessageText.h"

#include <QDir>
#include <QFileInfo>

namespace InstantMessageText {

bool ParseRecipient(const QString &text, QString &user, QString &host)
{
    user.clear();
    host.clear();
    const QString trimmed = text.trimmed();
    const qsizetype at = trimmed.indexOf(QLatin1Char('@'));
    if (at < 0)
        return false;
    user = trimmed.left(at);
    host = trimmed.mid(at + 1);
    // Only the user part loses a leading "<…", so "Name <user@host>" gives user "user".
    if (const qsizetype open = user.indexOf(QLatin1Char('<')); open >= 0)
        user = user.mid(open + 1);
    if (const qsizetype close = host.indexOf(QLatin1Char('>')); close >= 0)
        host = host.left(close);
    return !user.isEmpty() && !host.isEmpty();
}

QString FormatFileList(const QStringList &paths)
{
    // An empty list gives an empty string, because value(0) returns a default QString.
    if (paths.size() <= 1)
        return paths.value(0);
    const QString folder = QFileInfo(paths.first()).path();
    QStringList names;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // If any file lies in a different folder, the full paths are joined instead.
        if (info.path() != folder)
            return paths.join(QLatin1Char(';'));
        names << info.fileName();
    }
    // For example, "/a/x" and "/a/y" become "/a/x;y".
    return QDir(folder).filePath(names.join(QLatin1Char(';')));
}

} // namespace InstantMessageText
