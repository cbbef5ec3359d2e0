#include "OutboxExe/OutboxEmoticons.h"

#include "platform/EmoticonArt.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <array>

namespace OutboxEmoticons {

namespace {

struct Entry
{
    const char *code;
    const char *name;
};

constexpr std::array<Entry, Count> kTable{{
    {":-)", "Smile"},
    {":-o", "Surprised"},
    {":-s", "Confused"},
    {":'(", "Crying"},
    {"(h)", "Hot"},
    {"|-)", "Sleepy"},
    {":-* ", "Secret telling"},
    {":^)", "I don't know"},
    {"<:o)", "Party"},
    {"(a)", "Faint"},
    {":p", "tongue out"},
    {":(", "Sad"},
    {"(d)", "Devil"},
    {"+o(", "Sick"},
    {"*-)", "Thinking"},
    {"-w)", "Weeping"},
    {"-h)", "Headache"},
    {":w)", "What"},
    {"-i)", "Idea"},
    {"-c)", "Clever"},
    {":s)", "Sorry"},
    {":-#", "Don't tell everyone"},
    {"-t)", "Taped shut"},
    {";w)", "Whistle"},
}};

constexpr int kCrying = 3;

bool valid(int index)
{
    return index >= 0 && index < Count;
}

} // namespace

QString code(int index)
{
    return valid(index) ? QString::fromLatin1(kTable[size_t(index)].code) : QString();
}

QString name(int index)
{
    return valid(index) ? QString::fromLatin1(kTable[size_t(index)].name) : QString();
}

QImage picture(int index)
{
    if (!valid(index))
        return QImage();
    QImage image = EmoticonArt::draw(index, PictureSize);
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
                document.addResource(QTextDocument::ImageResource, url, picture(i));
                added = true;
            }
            found.removeSelectedText();
            found.insertImage(url.toString());
            ++replaced;
            found = document.find(text, found);
        }
    }
    return replaced;
}

} // namespace OutboxEmoticons
