#include "platform/richtext/RtfPictureBudget.h"

#include <QtGlobal>

namespace {

// What a picture costs besides its pixels: its resource, its format, its key.
constexpr qint64 MinCharge = 32 * 32;

} // namespace

RtfPictureBudget::RtfPictureBudget(qint64 maxPixels)
    : mMax(qMax<qint64>(0, maxPixels))
{}

qint64 RtfPictureBudget::charge(qint64 pixels)
{
    return qMax(MinCharge, pixels);
}

void RtfPictureBudget::add(const QByteArray &key, qint64 pixels, const QImage &image)
{
    mUsed += charge(pixels);
    if (!image.isNull())
        mDecoded.insert(key, image);
}

void RtfPictureBudget::reset()
{
    mUsed = 0;
    mDecoded.clear();
}
