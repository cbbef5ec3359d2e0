/*
 * Wraps the shared emoticon table with one code, one name and one picture of Outbox's own. It also
 * turns codes in a text document into inline pictures held as the document's resources.
 */
#include "OutboxExe/OutboxEmoticons.h"

#include "platform/EmoticonTable.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace OutboxEmoticons {

namespace {

// Outbox shows the main program's table with two entries of its own.
constexpr int kCrying = 3;
constexpr int kTongueOut = 10;

} // namespace

QString code(int index)
{
    return index == kCrying ? QStringLiteral(":'(") : EmoticonTable::code(index);
}

QString name(int index)
{
    return index == kTongueOut ? QStringLiteral("tongue out") : EmoticonTable::toolTip(index);
}

QImage picture(int index)
{
    QImage image = EmoticonTable::picture(index);
    if (index == kCrying) {
        // Outbox's crying face has a second, larger tear of its own.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(70, 140, 235));
        painter.drawEllipse(QRectF(12.5, 10.0, 3.5, 5.0));
    }
    return image;
}

int InsertEmoticonPictures(QTextDocument &document)
{
    int replaced = 0;
    for (int i = 0; i < Count; ++i) {
        const QString text = code(i);
        const QUrl url(QStringLiteral("outbox-emoticon:%1").arg(i));
        bool added = false;
        QTextCursor found = document.find(text, 0);
        while (!found.isNull()) {
            if (!added) {
                // A picture is added once, as "outbox-emoticon:" with its index, and only for a
                // code that occurs.
                document.addResource(QTextDocument::ImageResource, url, picture(i));
                added = true;
            }
            found.removeSelectedText();
            found.insertImage(url.toString());
            ++replaced;
            // The next search starts behind the inserted picture. Codes go in table order, so text
            // an earlier code turned into a picture is not found by a later one.
            found = document.find(text, found);
        }
    }
    return replaced;
}

} // namespace OutboxEmoticons
