#pragma once

#include <QString>
#include <QStringList>

// The texts of the instant-message window that need no window.
namespace InstantMessageText {

// "Name <user@host>", "user@host" or "<user@host>": the user before the first
// "@" (after a "<"), the host after it (before a ">"). False when there is no
// "@" or either part comes out empty.
bool ParseRecipient(const QString &text, QString &user, QString &host);

// The attachments as the window shows them: one file as its path; files of
// one folder as the folder, the first name and the others after ";"; files of
// several folders as their paths after ";".
QString FormatFileList(const QStringList &paths);

} // namespace InstantMessageText
