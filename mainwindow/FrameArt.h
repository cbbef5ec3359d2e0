#pragma once

#include <QPixmap>

// The main window's own frame pictures: three pieces a side (the middle one
// stretched), the separator under the title and the status triangle.
namespace FrameArt {

QPixmap TopPiece(int i);
QPixmap LeftPiece(int i);
// The right strip; its bottom piece shows the action icons in grey.
QPixmap RightPiece(int i);
// The bottom border; its right piece carries the product's sign.
QPixmap BottomPiece(int i);
QPixmap Separator();
QPixmap StatusTriangle();
// The coloured picture of action index (0 chat, 1 Outbox, 2 group chat, 3
// settings) shown over its grey icon while the pointer is on it, and its size.
QPixmap FlyOverPicture(int index);
QSize FlyOverSize(int index);

} // namespace FrameArt
