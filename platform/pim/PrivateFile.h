#pragma once

#include <QByteArray>
#include <QString>

// Files and folders only the user can read: received items hold other
// people's addresses and mails.
namespace PrivateFile {

// The folder and its missing parents, the folder itself 0700.
bool makeFolder(const QString &path);
// The whole file through a save file, 0600; the old file stays when it fails.
bool write(const QString &path, const QByteArray &bytes);

} // namespace PrivateFile
