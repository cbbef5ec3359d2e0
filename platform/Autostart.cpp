#include "platform/Autostart.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace Autostart {

QString entryPath(const QString &folder)
{
    return folder + QStringLiteral("/velmora.desktop");
}

bool write(const QString &folder, const QString &commandLine)
{
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile file(entryPath(folder));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Line breaks would start new keys of the entry.
    QString exec = commandLine;
    exec.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Velmora\n"
                                        "Comment=Office messenger for the local network\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(exec);
    file.write(text.toUtf8());
    return file.commit();
}

bool remove(const QString &folder)
{
    const QString path = entryPath(folder);
    return !QFile::exists(path) || QFile::remove(path);
}

} // namespace Autostart
