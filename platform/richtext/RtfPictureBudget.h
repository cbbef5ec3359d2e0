#pragma once

#include <QByteArray>
#include <QHash>
#include <QImage>

// The decoded pixels that pictures may take: those of one read, or all that one
// document holds. A picture is charged by the size its header gives, before it is
// decoded, and at least a small fixed amount so that many tiny pictures count too.
// The same encoded picture read again is taken from here and costs nothing more.
//
// A reset gives the whole budget back but remembers a few small pictures it held:
// the next message mostly shows the same emoticons, and a picture remembered
// need not be decoded again. It is charged as before when it shows again.
//
// What it keeps grows with the pictures read since the last reset, bounded by
// the budget (each costs at least a small fixed charge), and with those
// remembered, MaxRememberedPixels in all. A picture costs a look-up by its
// bytes; a reset a pass over the pictures it held.
class RtfPictureBudget
{
public:
    explicit RtfPictureBudget(qint64 maxPixels);

    // The pixels of the pictures a reset remembers, in all.
    static constexpr qint64 MaxRememberedPixels = 128 * 128;

    static qint64 charge(qint64 pixels);

    // The image decoded before from these encoded bytes, or a null image.
    QImage find(const QByteArray &key) const { return mDecoded.value(key); }
    // The image decoded from these bytes before the last reset, or a null image;
    // not charged yet.
    QImage remembered(const QByteArray &key) const { return mRemembered.value(key); }
    bool hasRoomFor(qint64 pixels) const { return mUsed + charge(pixels) <= mMax; }
    void add(const QByteArray &key, qint64 pixels, const QImage &image);
    void reset();

    qint64 used() const { return mUsed; }
    qint64 max() const { return mMax; }

private:
    qint64 mMax;
    qint64 mUsed = 0;
    QHash<QByteArray, QImage> mDecoded;
    QHash<QByteArray, QImage> mRemembered;
};
