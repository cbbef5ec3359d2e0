/*
 * Passes calendar writing and reading on to the calendar module, whose two entry points are each
 * looked up once, on first use, and kept in a function-local static. When the module cannot be
 * loaded, Write gives empty bytes and Read gives nothing.
 */
#include "platform/pim/CalendarFile.h"

#include "platform/OnDemandLibrary.h"
#include "platform/pim/CalendarFileModule.h"

namespace CalendarFile {

// The library's own folder is where its module lies.
namespace {
const void *const kAnchor = reinterpret_cast<const void *>(&CalendarFile::Read);
} // namespace

QByteArray Write(PimItemKind kind, const QVariantMap &properties, const QString &uid)
{
    static const auto write = OnDemandLibrary::resolveAs<decltype(&velmora_calendar_write)>(
        CalendarFileModule::kName, CalendarFileModule::kWrite, kAnchor);
    QByteArray out;
    if (write)
        write(kind, properties, uid, out);
    return out;
}

std::optional<Item> Read(const QByteArray &bytes)
{
    static const auto read = OnDemandLibrary::resolveAs<decltype(&velmora_calendar_read)>(
        CalendarFileModule::kName, CalendarFileModule::kRead, kAnchor);
    Item item{};
    if (!read || !read(bytes, item))
        return std::nullopt;
    return item;
}

} // namespace CalendarFile
