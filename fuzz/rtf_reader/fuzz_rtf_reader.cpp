// Feeds arbitrary bytes to the RTF reader, then writes what it read and reads that
// again: the writer's output must be 7-bit and stable under a second round. Then
// the bytes, cut in two, go one after the other into one box's document, cleared
// between them, as a chat box takes message after message with the pictures and
// formats it remembers.
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QGuiApplication>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Fonts and images need the application object for the whole run.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));
    QTextDocument doc;
    RtfReader::read(doc, input);
    const QByteArray written = RtfWriter::write(doc);
    for (char b : written) {
        if (uchar(b) >= 0x80)
            std::abort();
    }
    QTextDocument again;
    RtfReader::read(again, written);
    if (RtfWriter::write(again) != written)
        std::abort();

    RichTextDocument box;
    RtfLimits limits;
    limits.documentPictures = &box.pictureBudget();
    limits.documentFormats = &box.formatMemory();
    const qsizetype half = input.size() / 2;
    for (const QByteArrayView message : {input.first(half), input.sliced(half)}) {
        box.clear();
        QTextCursor cursor(&box);
        RtfReader::insert(cursor, message, limits);
        if (box.pictureBudget().used() > box.pictureBudget().max())
            std::abort();
    }
    for (char b : RtfWriter::write(box)) {
        if (uchar(b) >= 0x80)
            std::abort();
    }
    return 0;
}
