#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>

// The decoded pixels that pictures may take: those of one read, or all that one
// document holds. A picture is charged by the size its header gives, before it is
// decoded, and at least a small fixed amount so that many tiny pictures count too.
// The same encoded picture read again is taken from here and costs nothing more.
class RtfPictureBudget
{
public:
    explicit RtfPictureBudget(qint64 maxPixels);

    static qint64 charge(qint64 pixels);

    // The image decoded before from these encoded bytes, or a null image.
    QImage find(const QByteArray &key) const { return mDecoded.value(key); }
    bool hasRoomFor(qint64 pixels) const { return mUsed + charge(pixels) <= mMax; }
    void add(const QByteArray &key, qint64 pixels, const QImage &image);
    void reset();

    qint64 used() const { return mUsed; }
    qint64 max() const { return mMax; }

private:
    qint64 mMax;
    qint64 mUsed = 0;
    QHash<QByteArray, QImage> mDecoded;
};
