#include "Greetings/GreetingCard.h"

#include <QPainter>

namespace GreetingCard {

QImage Picture(const QSize &window)
{
    QImage image(window, QImage::Format_RGB32);
    image.fill(Qt::white);

    // No antialiasing: a blended edge pixel would be almost white and stay
    // as a grey fringe around the card.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(QColor(0x00, 0x00, 0x80), 1));
    painter.setBrush(QColor(0xdc, 0xe6, 0xf8));
    painter.drawRoundedRect(QRect(QPoint(0, 0), Size).adjusted(0, 0, -1, -1), 8, 8);
    painter.setPen(QPen(QColor(0xa8, 0xbc, 0xe8), 1));
    painter.drawLine(6, 6, Size.width() - 7, 6);
    return image;
}

} // namespace GreetingCard
