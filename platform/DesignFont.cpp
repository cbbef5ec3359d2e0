#include "platform/DesignFont.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QFontDatabase>

namespace DesignFont {

namespace {

const char *const kFiles[] = {"/usr/share/wine/fonts/tahoma.ttf",
                              "/usr/share/wine/fonts/tahomabd.ttf"};

bool loaded()
{
    return QFontDatabase::families().contains(QStringLiteral("Tahoma"));
}

} // namespace

bool Install()
{
    if (!loaded()) {
        for (const char *file : kFiles) {
            const QString path = QString::fromLatin1(file);
            if (QFile::exists(path))
                QFontDatabase::addApplicationFont(path);
        }
    }
    if (!loaded())
        return false;
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(8.25);
    QApplication::setFont(font);
    return true;
}

} // namespace DesignFont
