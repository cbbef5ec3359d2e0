#pragma once

#include "platform/Twips.h"

// Which measures of a closing group window are kept for the next one: a
// window about as large as the screen leaves the previous size in place.
namespace GroupCloseSettings {

// Twips per pixel of the stored sizes.
inline constexpr int kTwipsPerPixel = Twips::kPerPixel;

// window in twips, screen in pixels.
bool SavesWidth(int widthTwips, int screenWidthPixels);
bool SavesHeight(int heightTwips, int screenHeightPixels);

} // namespace GroupCloseSettings
