#pragma once

#include "platform/pim/PimStore.h"

#include <QByteArray>
#include <QVariantMap>

#include <optional>

// Appointments (VEVENT), tasks (VTODO), journal entries (VJOURNAL) and notes
// (VJOURNAL marked X-VELMORA-KIND:NOTE) as iCalendar files. Standard
// properties carry what they can (SUMMARY, DESCRIPTION, LOCATION, the
// CATEGORIES list, DTSTART, DTEND and DUE in floating local time or as DATE
// values for an all-day appointment, a task's PERCENT-COMPLETE, STATUS and
// COMPLETED, ATTENDEE, a DISPLAY alarm); every property is also kept whole
// where no standard one holds it exactly, as X-VELMORA-<Property>. An empty
// value is left out.
namespace CalendarFile {

// Empty only when the calendar module cannot be loaded.
QByteArray Write(PimItemKind kind, const QVariantMap &properties, const QString &uid);

struct Item
{
    PimItemKind kind;
    QVariantMap properties; // texts; the store converts them to their types
};
// The first item of the file; nothing when it is no calendar of ours to read.
std::optional<Item> Read(const QByteArray &bytes);

} // namespace CalendarFile
