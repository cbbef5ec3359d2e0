/*
 * Makes pictures part of a document's own resources and builds the image formats that show them,
 * then reads images and emoticon codes back from such formats. format() does the work: it names
 * the image by a SHA-1 of its size and ARGB32 pixels, adds the resource only when the document
 * lacks it, and fills the format. insert() only puts that format at the cursor. A NameCache passed
 * to successive calls lets an image seen again, by cacheKey, skip the hashing.
 */
#include "platform/richtext/RichTextPicture.h"

#include "platform/richtext/RichTextProperty.h"

#include <QCryptographicHash>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace {

const QString kContentScheme = QStringLiteral("velmora-picture:");

// Equal images share one resource: a day's log holds the same emoticons many times.
QString resourceName(const QImage &image)
{
    // Converting first makes an image in another pixel format hash like its ARGB32 equal, and
    // gives every row exactly w * 4 bytes of pixels.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const int w = argb.width();
    const int h = argb.height();
    // The size enters the hash, so that images whose pixel bytes agree but whose shapes differ
    // (2x8 against 4x4) get different names.
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&w), sizeof w));
    hash.addData(QByteArrayView(reinterpret_cast<const char *>(&h), sizeof h));
    // Row by row, reading only w * 4 bytes of each, whatever the row's stride.
    for (int y = 0; y < h; ++y)
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(argb.constScanLine(y)),
                                    qsizetype(w) * 4));
    return kContentScheme + QString::fromLatin1(hash.result().toHex());
}

} // namespace

namespace RichTextPicture {

void insert(QTextCursor &cursor, const QImage &image, QSizeF displaySize, const QString &code,
            const QTextCharFormat &base, NameCache *names)
{
    QTextDocument *doc = cursor.document();
    if (!doc || image.isNull())
        return;
    cursor.insertImage(format(*doc, image, displaySize, code, base, names));
}

QTextImageFormat format(QTextDocument &doc, const QImage &image, QSizeF displaySize,
                        const QString &code, const QTextCharFormat &base, NameCache *names)
{
    if (image.isNull())
        return {};
    // Empty when there is no cache or the image's cacheKey is not in it yet; only then is the
    // image hashed.
    QString name = names ? names->value(image.cacheKey()) : QString();
    // A name already given in this run of insertions has its resource in place.
    if (name.isEmpty()) {
        name = resourceName(image);
        if (names)
            names->insert(image.cacheKey(), name);
        const QUrl url(name);
        // A resource already under this name is left as it is: equal images share it.
        if (!doc.resource(QTextDocument::ImageResource, url).isValid())
            doc.addResource(QTextDocument::ImageResource, url, image);
    }

    QTextImageFormat format;
    // The base is merged first, so the object type, name and size set below win over anything it
    // carries.
    format.merge(base);
    format.setObjectType(QTextFormat::ImageObject);
    format.setName(name);
    // An empty size (a width or height of zero or less) falls back to the image's own; a 32x32
    // image with QSizeF(16, 16) shows at 16x16, with QSizeF(0, 16) at 32x32.
    format.setWidth(displaySize.isEmpty() ? image.width() : displaySize.width());
    format.setHeight(displaySize.isEmpty() ? image.height() : displaySize.height());
    if (!code.isEmpty())
        format.setProperty(RichTextProperty::EmoticonCode, code);
    return format;
}

bool namedByContent(const QString &name)
{
    return name.startsWith(kContentScheme);
}

QImage image(const QTextDocument &doc, const QTextImageFormat &format)
{
    const QVariant data = doc.resource(QTextDocument::ImageResource, QUrl(format.name()));
    // format() stores a QImage; a pixmap or encoded bytes are converted too, and any other type
    // gives a null image.
    switch (data.typeId()) {
    case QMetaType::QImage:
        return data.value<QImage>();
    case QMetaType::QPixmap:
        return data.value<QPixmap>().toImage();
    case QMetaType::QByteArray:
        return QImage::fromData(data.toByteArray());
    default:
        return {};
    }
}

QString emoticonCode(const QTextFormat &format)
{
    return format.property(RichTextProperty::EmoticonCode).toString();
}

} // namespace RichTextPicture
