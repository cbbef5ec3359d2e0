// Reads arbitrary bytes as one of the store's calendar files (appointments,
// tasks, journal entries and notes, which hold what peers sent), sets what
// was read on an item as the store does, and writes it again. Stops on any
// sanitizer report.
#include "platform/pim/CalendarFile.h"
#include "platform/pim/PimItem.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<CalendarFile::Item> read = CalendarFile::Read(bytes);
    if (!read)
        return 0;
    PimItem item;
    item.kind = read->kind;
    for (auto it = read->properties.cbegin(); it != read->properties.cend(); ++it)
        item.set(it.key(), it.value());
    (void)CalendarFile::Write(item.kind, item.properties, QStringLiteral("u"));
    return 0;
}
