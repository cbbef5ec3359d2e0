#pragma once

#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RtfPicture.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>

// What pictures a document shows: real ones, placeholders, and the pixels that
// its distinct real pictures hold.
struct PictureCensus
{
    int real = 0;
    int placeholders = 0;
    qint64 pixels = 0;

    explicit PictureCensus(const QTextDocument &doc)
    {
        const QImage placeholder = RtfPicture::placeholder();
        QSet<QString> counted;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                // Equal pictures side by side are one fragment.
                const QTextCharFormat f = it.fragment().charFormat();
                if (!f.isImageFormat())
                    continue;
                const int count = it.fragment().length();
                const QTextImageFormat format = f.toImageFormat();
                const QImage image = RichTextPicture::image(doc, format);
                if (image == placeholder) {
                    placeholders += count;
                    continue;
                }
                real += count;
                if (!counted.contains(format.name())) {
                    counted.insert(format.name());
                    pixels += qint64(image.width()) * image.height();
                }
            }
        }
    }

    // A picture as a \pict group of RTF.
    static QByteArray pict(const QImage &image)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return "{\\pict\\pngblip " + buffer.data().toHex() + "}";
    }

    // A plain square in a colour of its own: pictures of different n differ. One bit
    // a pixel keeps large pictures quick to encode and decode.
    static QImage square(int side, int n)
    {
        QImage image(side, side, QImage::Format_Mono);
        image.setColorTable({qRgb(n & 0xFF, (n >> 8) & 0xFF, 128), qRgb(0, 0, 0)});
        image.fill(0);
        return image;
    }
};
