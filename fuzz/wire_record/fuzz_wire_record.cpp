// Plays arbitrary bytes to a fresh copy as datagrams from a few loopback peers
// (see tests/support/WireScript.h for the input's layout) and stops on any
// record that splits wrongly, is answered to another address than its source,
// or trips the address sanitizer.
#include "support/WireScript.h"

#include <QApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fake windows are widgets: they need the application object for the whole run.
    new QApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    WireScript script;
    const QString fault =
        script.play(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!fault.isEmpty()) {
        std::fprintf(stderr, "wire_record: %s\n", qPrintable(fault));
        std::abort();
    }
    return 0;
}
