#pragma once

#include <QRect>
#include <QSize>
#include <QtGlobal>

// Windows are designed in twips, 15 of them a pixel. A measure goes to the
// nearest pixel: cutting the remainder off makes a window designed 7000 twips
// wide 466 pixels, which is 6990 twips and fails its own minimum-size check.
namespace Twips {

inline constexpr int kPerPixel = 15;

inline int ToPixels(int twips)
{
    return qRound(twips / double(kPerPixel));
}

inline QSize ToPixels(const QSize &twips)
{
    return QSize(ToPixels(twips.width()), ToPixels(twips.height()));
}

inline QRect ToPixels(int left, int top, int width, int height)
{
    return QRect(ToPixels(left), ToPixels(top), ToPixels(width), ToPixels(height));
}

inline QRect ToPixels(const QRect &twips)
{
    return ToPixels(twips.x(), twips.y(), twips.width(), twips.height());
}

} // namespace Twips
