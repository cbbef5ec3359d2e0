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
    // A reset of an empty budget keeps what the last one remembered.
    if (mDecoded.isEmpty())
        return;
    mRemembered.clear();
    qint64 pixels = 0;
    for (auto it = mDecoded.cbegin(); it != mDecoded.cend(); ++it) {
        const qint64 size = qint64(it->width()) * it->height();
        if (pixels + size > MaxRememberedPixels)
            continue;
        pixels += size;
        mRemembered.insert(it.key(), it.value());
    }
    mDecoded.clear();
}
