#pragma once

#include "platform/LocalTime.h"

#include <QString>

#include <optional>

// The date forms item records carry, read the same whatever the locale of
// the process: ISO 8601 ("2026-12-20T10:00:00", "2026-12-20 10:00",
// "2026-12-20"), the year first with slashes or dots ("2026/12/20 10:00",
// "2026. 12. 20."), the slash form with the month first ("12/20/2026 10:00:00
// AM", "12/20/2026"; a first number above 12 is the day) and the dotted form
// with the day first ("20.12.2026 10:00:00"). Years have four digits. The
// time after the date is read by LocalTimeText with the English markers
// ("10:00", "10:00:00 PM", "14h05", "kl. 14.05"); a time that does not read
// makes the whole text unreadable.
namespace RecordDate {

std::optional<LocalTime::Reading> parse(const QString &text);

} // namespace RecordDate
