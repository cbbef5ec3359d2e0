// Reads arbitrary bytes as a mail that a peer sends and writes it back with
// the note the store puts in front of its body. Stops on any sanitizer report.
#include "transfer/records/MailReader.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)MailReader::Read(bytes);
    (void)MailReader::WithHeader(bytes, QStringLiteral("<p>note</p>"), QStringLiteral("note"));
    return 0;
}
