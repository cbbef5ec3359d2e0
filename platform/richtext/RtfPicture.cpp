/*
 * Collects one picture's bytes, from hex digits or raw binary, and turns them into an image to
 * show under two pixel budgets: one for the read, and optionally one for the document. Bytes past
 * the byte limit make the picture too large; its data is then dropped for good, and decode gives
 * nothing. decode looks the image up in both budgets by a SHA-1 key of kind and bytes, and reads
 * only the header's size until the picture is known to fit. It then charges both budgets for what
 * it decodes, and displaySize turns the goal size and scale into the shown size.
 */
#include "platform/richtext/RtfPicture.h"

#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfPictureBudget.h"
#include "platform/richtext/RtfTokenizer.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>

#include <optional>

namespace {

constexpr int MaxSide = 16384;
constexpr int MaxCodeLength = 16;
constexpr double MaxShownSide = 8192;

double shownSide(int goal, int pixels, int scale)
{
    // A goal in twips wins over the image's pixels. The scale is a percent clamped to 1..1000, and
    // the result is clamped to 1..8192. E.g. no goal, 32 pixels, scale 150: 32*150/100 = 48. A
    // scale of 0 is taken as 1, giving 0.32, which is raised to 1.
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
    // Once too large, the picture stays so, and its data is freed at once rather than held until
    // its group ends.
    if (mTooLarge || mData.size() + bytes > mMaxBytes) {
        mTooLarge = true;
        mData.clear();
        return false;
    }
    return true;
}

void RtfPicture::addHexDigits(QByteArrayView digits)
{
    if (mTooLarge)
        return;
    // Room for every digit pair at once, trimmed to what was decoded.
    qsizetype size = mData.size();
    // Each pair of digits makes one byte, so (n+1)/2 covers n digits even with a half byte carried
    // in. E.g. "4a3" adds room for 2, writes 0x4A, carries the 3 and is trimmed back to one byte.
    mData.resize(size + (digits.size() + 1) / 2);
    char *out = mData.data();
    // The half byte in a local: the bytes written could alias a member.
    int nibble = mNibble;
    for (char c : digits) {
        const int v = RtfTokenizer::hexValue(c);
        if (v < 0)
            continue;
        if (nibble < 0) {
            nibble = v;
            continue;
        }
        // The limit is checked for each byte before it is written, so the data never grows past
        // mMaxBytes.
        if (size >= mMaxBytes) {
            mTooLarge = true;
            mData.clear();
            return;
        }
        out[size++] = char(nibble * 16 + v);
        nibble = -1;
    }
    mNibble = nibble;
    mData.truncate(size);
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

QByteArray RtfPicture::identity() const
{
    QByteArray identity;
    identity.reserve(mData.size() + 1);
    return identity.append(char(mKind)).append(mData);
}

QByteArray RtfPicture::key() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(mKind == Kind::Png ? QByteArrayView("png") : QByteArrayView("jpeg"));
    hash.addData(mData);
    return hash.result();
}

RtfPicture::Shown RtfPicture::decode(RtfPictureBudget &read, RtfPictureBudget *document) const
{
    if (mTooLarge || mData.isEmpty() || (mKind != Kind::Png && mKind != Kind::Jpeg))
        return {};
    // The document's budget is asked first, so an image that an earlier read into this document
    // already paid for is reused without a charge to this read.
    const QByteArray k = key();
    QImage image = document ? document->find(k) : QImage();
    if (image.isNull())
        image = read.find(k);
    if (!image.isNull())
        return {image, displaySize(image), true};

    // A picture the document held before its last clear is known already: only
    // its charge is new.
    const QImage remembered = document ? document->remembered(k) : QImage();
    QBuffer buffer;
    std::optional<QImageReader> reader;
    QSize size = remembered.size();
    if (remembered.isNull()) {
        buffer.setData(mData);
        buffer.open(QIODevice::ReadOnly);
        reader.emplace(&buffer, mKind == Kind::Png ? "png" : "jpeg");
        reader->setAutoDetectImageFormat(false);
        reader->setDecideFormatFromContent(false);
        // The header tells the size; nothing is decoded before it is known to fit.
        size = reader->size();
    }
    // An unreadable header gives an invalid size and ends here, before any pixels are decoded.
    if (!size.isValid() || size.width() > MaxSide || size.height() > MaxSide)
        return {};
    const qint64 pixels = qint64(size.width()) * size.height();
    if (pixels > mMaxPixels)
        return {};
    // A picture within its own limits but past either budget's remaining room shows the
    // placeholder and is charged nothing.
    if (!read.hasRoomFor(pixels) || (document && !document->hasRoomFor(pixels))) {
        const QImage shown = placeholder();
        return {shown, shown.size()};
    }
    if (!reader)
        image = remembered;
    else if (!reader->read(&image) || image.size() != size)
        image = QImage();
    // Both budgets are charged even when decoding failed, but only a decoded image is kept for
    // later look-ups.
    read.add(k, pixels, image);
    if (document)
        document->add(k, pixels, image);
    if (image.isNull())
        return {};
    return {image, displaySize(image), true};
}

QImage RtfPicture::placeholder()
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(QColor(236, 236, 236));
    QPainter p(&image);
    p.setPen(QColor(160, 160, 160));
    p.drawRect(0, 0, 23, 23);
    p.drawLine(5, 5, 18, 18);
    p.drawLine(5, 18, 18, 5);
    return image;
}

QSizeF RtfPicture::displaySize(const QImage &image) const
{
    return {shownSide(goalWidth, image.width(), scaleX),
            shownSide(goalHeight, image.height(), scaleY)};
}
