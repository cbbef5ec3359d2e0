#include "core/mdlGetFolder.h"

#include "platform/AppPaths.h"

#include <QFileDialog>
#include <QStandardPaths>

namespace mdlGetFolder {

namespace {

QString standard(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

QString inData(const char *name)
{
    return standard(QStandardPaths::GenericDataLocation) + QLatin1Char('/') + QLatin1String(name);
}

} // namespace

QString GetFolderPath(const AppPaths &paths, int kind)
{
    // Each kind names the folder that plays its part on this desktop: the
    // standard places where there is one, the system's own folders for the
    // system kinds, and folders in the user's data for the rest.
    switch (kind) {
    case 0:  // system
    case 24: // system
    case 28: // system, 32-bit
        return QStringLiteral("/usr/lib");
    case 1:  // the system's root
    case 23: // the system's root
        return QStringLiteral("/usr");
    case 2: // programs
    case 8: // start menu
        return standard(QStandardPaths::ApplicationsLocation);
    case 3: // personal documents
        return paths.documents;
    case 4:
        return inData("Favorites");
    case 5: // start-up
        return paths.autostartFolder;
    case 6:
        return inData("Recent");
    case 7:
        return inData("SendTo");
    case 9:
        return standard(QStandardPaths::MusicLocation);
    case 10:
        return standard(QStandardPaths::DesktopLocation);
    case 11:
        return inData("NetHood");
    case 12:
        return standard(QStandardPaths::FontsLocation);
    case 13:
        return standard(QStandardPaths::HomeLocation) + QStringLiteral("/Templates");
    case 14: // start-up of every user
        return QStringLiteral("/etc/xdg/autostart");
    case 15: // desktop entries of every user
        return QStringLiteral("/usr/share/applications");
    case 16: // application data
    case 18: // local application data
        return standard(QStandardPaths::GenericDataLocation);
    case 17:
        return inData("PrintHood");
    case 19: // internet cache
        return standard(QStandardPaths::GenericCacheLocation);
    case 20:
        return inData("Cookies");
    case 21:
        return inData("History");
    case 22: // application data of every user
        return QStringLiteral("/var/lib");
    case 25: // programs' own folders
        return QStringLiteral("/opt");
    case 26:
        return standard(QStandardPaths::PicturesLocation);
    case 27: // profile
        return standard(QStandardPaths::HomeLocation);
    case 29: // files programs share
        return QStringLiteral("/usr/share");
    default:
        return {};
    }
}

QString BrowseForFolder(QWidget *owner, const QString &title)
{
    return QFileDialog::getExistingDirectory(owner, title);
}

} // namespace mdlGetFolder
