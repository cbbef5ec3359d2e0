#pragma once

#include <QPixmap>
#include <QString>

// The pictures of the reminder kinds (imlRmd), drawn rather than shipped.
namespace ReminderArt {
// The picture of a kind's key ("REMINDME", "WEB", ...), size x size pixels;
// a null pixmap for an unknown key.
QPixmap Picture(const QString &key, int size = 16);
} // namespace ReminderArt
