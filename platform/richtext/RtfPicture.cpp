#include "platform/richtext/RtfPicture.h"

#include "platform/richtext/RtfTokenizer.h"

#include "platform/richtext/RichTextProperty.h"

#include <QBuffer>
#include <QImageReader>

namespace {

constexpr int MaxSide = 16384;
constexpr int MaxCodeLength = 16;
constexpr double MaxShownSide = 8192;

double shownSide(int goal, int pixels, int scale)
{
    const double base = goal > 0 ? double(goal) / RichTextProperty::TwipsPerPixel : pixels;
    const double scaled = base * qBound(1, scale, 1000) / 100.0;
    return qBound(1.0, scaled, MaxShownSide);
}

} // namespace

RtfPicture::RtfPicture(qsizetype maxBytes, qint64 maxPixels)
    : mMaxBytes(maxBytes)
    , mMaxPixels(maxPixels)
{}

bool RtfPicture::roomFor(qsizetype bytes)
{
    if (mTooLarge || mData.size() + bytes > mMaxBytes) {
        mTooLarge = true;
        mData.clear();
        return false;
    }
    return true;
}

void RtfPicture::addHexDigit(char c)
{
    const int v = RtfTokenizer::hexValue(c);
    if (v < 0)
        return; // blanks between the digits
    if (mNibble < 0) {
        mNibble = v;
        return;
    }
    if (roomFor(1))
        mData.append(char(mNibble * 16 + v));
    mNibble = -1;
}

void RtfPicture::addBytes(QByteArrayView bytes)
{
    if (roomFor(bytes.size()))
        mData.append(bytes);
}

void RtfPicture::appendCode(QChar c)
{
    if (mCode.size() < MaxCodeLength)
        mCode.append(c);
}

QImage RtfPicture::decode() const
{
    if (mTooLarge || mData.isEmpty() || (mKind != Kind::Png && mKind != Kind::Jpeg))
        return {};
    QBuffer buffer;
    buffer.setData(mData);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, mKind == Kind::Png ? "png" : "jpeg");
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > MaxSide || size.height() > MaxSide ||
        qint64(size.width()) * size.height() > mMaxPixels)
        return {};
    QImage image;
    if (!reader.read(&image) || image.size() != size)
        return {};
    return image;
}

QSizeF RtfPicture::displaySize(const QImage &image) const
{
    return {shownSide(goalWidth, image.width(), scaleX),
            shownSide(goalHeight, image.height(), scaleY)};
}
