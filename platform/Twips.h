#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QtGlobal>

// Windows are designed in twips, 15 of them a pixel. Every measure, a size or
// a position, goes to the nearest pixel: cutting the remainder off makes a
// window designed 7000 twips wide 466 pixels, which is 6990 twips and fails its
// own minimum-size check. Pixels go back to twips exactly.
namespace Twips {

inline constexpr int kPerPixel = 15;

inline int ToPixels(int twips)
{
    return qRound(twips / double(kPerPixel));
}

inline constexpr int FromPixels(int pixels)
{
    return pixels * kPerPixel;
}

inline QPoint ToPixels(const QPoint &twips)
{
    return QPoint(ToPixels(twips.x()), ToPixels(twips.y()));
}

inline QPoint FromPixels(const QPoint &pixels)
{
    return QPoint(FromPixels(pixels.x()), FromPixels(pixels.y()));
}

inline QSize FromPixels(const QSize &pixels)
{
    return QSize(FromPixels(pixels.width()), FromPixels(pixels.height()));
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
