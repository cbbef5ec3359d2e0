/*
 * Writes and removes the session's autostart entry, velmora.desktop in the given folder. write
 * creates the folder, strips line breaks from the command line and saves the text through
 * UserFile::Write. remove counts a missing file as success.
 */
#include "platform/Autostart.h"

#include "platform/UserFile.h"

#include <QDir>
#include <QFile>

namespace Autostart {

QString entryPath(const QString &folder)
{
    return folder + QStringLiteral("/velmora.desktop");
}

bool write(const QString &folder, const QString &commandLine)
{
    if (!QDir().mkpath(folder))
        return false;
    // Line breaks would start new keys of the entry.
    QString exec = commandLine;
    // For example "run\n-x" becomes "run-x".
    exec.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Velmora\n"
                                        "Comment=Office messenger for the local network\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec);
    return UserFile::Write(entryPath(folder), text.toUtf8());
}

bool remove(const QString &folder)
{
    const QString path = entryPath(folder);
    // True when the file is absent or was removed.
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace Autostart
