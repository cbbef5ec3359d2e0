#include "platform/pim/CalendarFile.h"

#include "platform/OnDemandLibrary.h"
#include "platform/pim/CalendarFileModule.h"

namespace CalendarFile {

namespace {

template<typename Entry> Entry entry(const char *symbol)
{
    return reinterpret_cast<Entry>(OnDemandLibrary::resolve(
        CalendarFileModule::kName, symbol, reinterpret_cast<const void *>(&CalendarFile::Read)));
}

} // namespace

QByteArray Write(PimItemKind kind, const QVariantMap &properties, const QString &uid)
{
    static const auto write = entry<decltype(&velmora_calendar_write)>(CalendarFileModule::kWrite);
    QByteArray out;
    if (write)
        write(kind, properties, uid, out);
    return out;
}

std::optional<Item> Read(const QByteArray &bytes)
{
    static const auto read = entry<decltype(&velmora_calendar_read)>(CalendarFileModule::kRead);
    Item item{};
    if (!read || !read(bytes, item))
        return std::nullopt;
    return item;
}

} // namespace CalendarFile
