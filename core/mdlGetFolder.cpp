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

} // namespace

QString GetFolderPath(const AppPaths &paths, int kind)
{
    switch (kind) {
    case 2: // programs
    case 8: // start menu
        return standard(QStandardPaths::ApplicationsLocation);
    case 3: // personal documents
        return paths.documents;
    case 5: // start-up
        return paths.autostartFolder;
    case 9:
        return standard(QStandardPaths::MusicLocation);
    case 10:
        return standard(QStandardPaths::DesktopLocation);
    case 12:
        return standard(QStandardPaths::FontsLocation);
    case 16: // application data
    case 18: // local application data
        return standard(QStandardPaths::GenericDataLocation);
    case 19: // internet cache
        return standard(QStandardPaths::GenericCacheLocation);
    case 26:
        return standard(QStandardPaths::PicturesLocation);
    case 27: // profile
        return standard(QStandardPaths::HomeLocation);
    default:
        return {};
    }
}

QString BrowseForFolder(QWidget *owner, const QString &title)
{
    return QFileDialog::getExistingDirectory(owner, title);
}

} // namespace mdlGetFolder
