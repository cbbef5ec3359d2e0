// Feeds arbitrary bytes to the RTF reader, then writes what it read and reads that
// again: the writer's output must be 7-bit and stable under a second round.
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QGuiApplication>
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
    return 0;
}
