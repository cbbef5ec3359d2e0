/*
 * A closing window's size is kept only when smaller than the screen in twips, less one twip per
 * pixel for width and two for height.
 */
#include "groupchat/GroupCloseSettings.h"

namespace GroupCloseSettings {

bool SavesWidth(int widthTwips, int screenWidthPixels)
{
    return widthTwips < screenWidthPixels * kTwipsPerPixel - screenWidthPixels;
}

bool SavesHeight(int heightTwips, int screenHeightPixels)
{
    return heightTwips < screenHeightPixels * kTwipsPerPixel - 2 * screenHeightPixels;
}

} // namespace GroupCloseSettings
