#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// The date forms item records carry, read the same whatever the locale of
// the process: ISO 8601 ("2026-12-20T10:00:00", "2026-12-20 10:00",
// "2026-12-20"), the slash form with the month first and an optional AM/PM
// ("12/20/2026 10:00:00 AM", "12/20/2026"; a first number above 12 is the
// day) and the dotted form with the day first ("20.12.2026 10:00:00").
// Years have four digits; seconds may be left out.
namespace RecordDate {

std::optional<QDateTime> parse(const QString &text);

} // namespace RecordDate
