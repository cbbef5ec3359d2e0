/*
 * Returns fixed product texts: the version from a compile-time macro, the web address, and the
 * drawn logo at 64 pixels.
 */
#include "settings/ProductInfo.h"

#include "settings/VelmoraLogo.h"

namespace ProductInfo {

QString VersionText()
{
    return QStringLiteral("Version ") + QStringLiteral(VELMORA_VERSION);
}

QUrl WebAddress()
{
    return QUrl(QStringLiteral("https://velmora.example/"));
}

QPixmap Logo()
{
    return VelmoraLogo::Picture(64);
}

} // namespace ProductInfo
