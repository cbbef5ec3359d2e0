// Appends a small document to a file holding arbitrary bytes: an append that is
// refused leaves the file as it was, and a file that took one append takes another.
#include "platform/richtext/RtfFileAppender.h"

#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

namespace {

QByteArray contents(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts need the application object for the whole run.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("day.rtf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(input) != input.size())
            return 0;
    }
    QTextDocument entry;
    QTextCharFormat format;
    format.setForeground(QColor(10, 20, 30));
    QTextCursor(&entry).insertText(QStringLiteral("entry"), format);
    if (!RtfFileAppender::append(path, entry)) {
        if (contents(path) != input)
            std::abort();
        return 0;
    }
    format.setForeground(QColor(40, 50, 60));
    QTextCursor(&entry).insertText(QStringLiteral("more"), format);
    if (!RtfFileAppender::append(path, entry))
        std::abort();
    return 0;
}
