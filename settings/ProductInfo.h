#pragma once

#include <QPixmap>
#include <QString>
#include <QUrl>

// What the program's own dialogs say about it: the version, the web page and
// the logo.
namespace ProductInfo {

// "Version " and the major, minor and revision numbers.
QString VersionText();
QUrl WebAddress();
QPixmap Logo();

} // namespace ProductInfo
