#pragma once

#include <QString>

struct AppPaths;
class QWidget;

// The desktop's well-known folders and the folder picker.
namespace mdlGetFolder {

// The folder of a kind 0 to 29: 3 is the user's Documents folder (the one the
// program itself asks for). Any other kind gives "".
QString GetFolderPath(const AppPaths &paths, int kind);
// The folder picker; "" when the user cancels.
QString BrowseForFolder(QWidget *owner, const QString &title);

} // namespace mdlGetFolder
