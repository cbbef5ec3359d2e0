#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QSizeF>
#include <QString>

class RtfPictureBudget;

// One \pict group being read: its kind, sizes, emoticon code and data.
// Data beyond the byte limit marks the picture as too large; it is then dropped.
class RtfPicture
{
public:
    enum class Kind { Unknown, Png, Jpeg, Unsupported };

    // An image and the size at which it shows, in pixels.
    struct Shown
    {
        QImage image;
        QSizeF size;
        // Whether the image is the picture's own, held by a budget (not a placeholder).
        bool kept = false;
    };

    RtfPicture(qsizetype maxBytes, qint64 maxPixels);

    void setKind(Kind kind) { mKind = kind; }
    // The picture's data as hex digits; blanks between them are passed over.
    void addHexDigits(QByteArrayView digits);
    void addBytes(QByteArrayView bytes);
    void appendCode(QChar c);

    int goalWidth = 0; // twips
    int goalHeight = 0;
    int scaleX = 100; // percent
    int scaleY = 100;

    QString code() const { return mCode; }
    // The picture as its kind and bytes: two pictures with the same show the same.
    QByteArray identity() const;
    // The size at which an image of this picture shows.
    QSizeF displaySize(const QImage &image) const;
    // The picture as it shows. A picture past either budget is not decoded and shows
    // as the placeholder; an unsupported, broken or too large one gives a null image.
    // document may be null when the read has no document budget.
    Shown decode(RtfPictureBudget &read, RtfPictureBudget *document) const;

    // What shows in place of a picture that did not fit its budget.
    static QImage placeholder();

private:
    QByteArray key() const;

    bool roomFor(qsizetype bytes);

    qsizetype mMaxBytes;
    qint64 mMaxPixels;
    Kind mKind = Kind::Unknown;
    QByteArray mData;
    int mNibble = -1;
    bool mTooLarge = false;
    QString mCode;
};
