#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSizeF>
#include <QString>

// One \pict group being read: its kind, sizes, emoticon code and data.
// Data beyond the byte limit marks the picture as too large; it is then dropped.
class RtfPicture
{
public:
    enum class Kind { Unknown, Png, Jpeg, Unsupported };

    RtfPicture(qsizetype maxBytes, qint64 maxPixels);

    void setKind(Kind kind) { mKind = kind; }
    void addHexDigit(char c);
    void addBytes(QByteArrayView bytes);
    void appendCode(QChar c);

    int goalWidth = 0; // twips
    int goalHeight = 0;
    int scaleX = 100; // percent
    int scaleY = 100;

    QString code() const { return mCode; }
    // The image, or a null image for an unsupported, broken or too large picture.
    QImage decode() const;
    // The size at which the picture shows, in pixels.
    QSizeF displaySize(const QImage &image) const;

private:
    bool roomFor(qsizetype bytes);

    qsizetype mMaxBytes;
    qint64 mMaxPixels;
    Kind mKind = Kind::Unknown;
    QByteArray mData;
    int mNibble = -1;
    bool mTooLarge = false;
    QString mCode;
};
