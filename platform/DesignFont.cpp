#include "platform/DesignFont.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace DesignFont {

namespace {

// Only the regular face. The bold file beside it carries regular-weight
// outlines under the name "Tahoma Bold": with it loaded, every bold text (the
// " says" headers, the default menu items, the Bold tool) would come out
// regular. Without it, bold is drawn as Tahoma made heavier.
const char *const kFile = "/usr/share/wine/fonts/tahoma.ttf";

bool loaded()
{
    return QFontDatabase::families().contains(QStringLiteral("Tahoma"));
}

} // namespace

bool Install()
{
    if (!loaded()) {
        const QString path = QString::fromLatin1(kFile);
        if (QFile::exists(path))
            QFontDatabase::addApplicationFont(path);
    }
    if (!loaded())
        return false;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    return true;
}

} // namespace DesignFont
