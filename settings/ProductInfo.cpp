#include "settings/ProductInfo.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>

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
    // Drawn rather than shipped: a rounded tile with the program's initial.
    QPixmap logo(64, 64);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fill(0, 0, 0, 64);
    fill.setColorAt(0, QColor(74, 134, 200));
    fill.setColorAt(1, QColor(28, 72, 132));
    p.setBrush(fill);
    p.setPen(QPen(QColor(20, 50, 100), 2));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(40);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(logo.rect(), Qt::AlignCenter, QStringLiteral("V"));
    return logo;
}

} // namespace ProductInfo
