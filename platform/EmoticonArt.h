#pragma once

#include <QImage>

// Our own emoticon artwork, drawn in code: a round face whose eyes, mouth and
// extras tell the emoticons apart.
namespace EmoticonArt {

// The picture of the emoticon at the table's index, size x size pixels.
QImage draw(int index, int size);

} // namespace EmoticonArt
