#pragma once

#include "platform/pim/CalendarFile.h"

// The calendar files stand on libical: a module of its own, loaded the first
// time an item is written or read (see OnDemandLibrary), and these are its
// entry points. It takes the rest of the platform from the program that loads
// it.
namespace CalendarFileModule {
inline constexpr const char *kName = "velmora_calendar";
inline constexpr const char *kWrite = "velmora_calendar_write";
inline constexpr const char *kRead = "velmora_calendar_read";
} // namespace CalendarFileModule

extern "C" {
// CalendarFile::Write.
void velmora_calendar_write(PimItemKind kind, const QVariantMap &properties, const QString &uid,
                            QByteArray &out);
// CalendarFile::Read: true with item filled in, false when it is no calendar
// of ours.
bool velmora_calendar_read(const QByteArray &bytes, CalendarFile::Item &item);
}
