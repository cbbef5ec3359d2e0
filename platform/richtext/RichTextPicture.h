#pragma once

#include <QHash>
#include <QImage>
#include <QSizeF>
#include <QString>
#include <QTextCharFormat>
#include <QTextImageFormat>

class QTextCursor;
class QTextDocument;

// Pictures inside a rich-text document. A picture's image is a resource of the
// document itself under a name of our own scheme, so nothing is ever loaded from
// a file or the network.
namespace RichTextPicture {

// Resource names already given to images, by QImage::cacheKey(): inserting the
// same image into one document again then costs no hashing of its pixels. Keep one
// for a run of insertions into one document only.
using NameCache = QHash<qint64, QString>;

// Inserts the image at the cursor. displaySize in pixels; an empty size shows the
// image at its own size. code is the emoticon code the picture stands for, or empty.
void insert(QTextCursor &cursor, const QImage &image, QSizeF displaySize, const QString &code,
            const QTextCharFormat &base, NameCache *names = nullptr);
// The format insert() gives the picture, the image made a resource of doc. A null
// format for a null image.
QTextImageFormat format(QTextDocument &doc, const QImage &image, QSizeF displaySize,
                        const QString &code, const QTextCharFormat &base,
                        NameCache *names = nullptr);

// True when the resource name was made from the picture's pixels: two
// pictures under such a name are the same picture, in whatever document.
bool namedByContent(const QString &name);

// The image behind a picture of the document, or a null image.
QImage image(const QTextDocument &doc, const QTextImageFormat &format);

// The emoticon code of a picture's format, or an empty string.
QString emoticonCode(const QTextFormat &format);

} // namespace RichTextPicture
