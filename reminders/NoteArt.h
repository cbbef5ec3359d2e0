#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// The pictures of the notes: drawn here, so no picture file ships with them.
namespace NoteArt {

// The blue of the note window's title bar and Close button.
QColor titleBlue();
// The grey of the frame's lines.
QColor lineGrey();

// The large "NOTE" icon of the notes list.
QPixmap noteIcon(int size = 32);
// The note window's 16 x 17 title bar icon.
QPixmap titleIcon();
// The note window's grey cross, 15 x 14.
QPixmap closeCross();
// The pane's tools: 0 add a note, 1 edit a note, 2 delete a note.
QIcon toolIcon(int index);
// The user picker's group picture: a triangle pointing right (collapsed) or down.
QIcon groupIcon(bool expanded);

} // namespace NoteArt
