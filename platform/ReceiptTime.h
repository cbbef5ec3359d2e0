#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

class CodePage;

// Times that travel as text in the sender's region: read receipts. The
// reader must not misread them, so where the region's form has characters
// the office's code page lacks (Japanese or Arabic ones, say), the text falls
// back to digits, and a date whose day and month could be taken for each
// other names its month as a word.
namespace ReceiptTime {

// The time of day as the region writes it, with seconds and without a time
// zone (10:23:45 AM).
QString TimeOfDay(const QTime &time, const QLocale &locale);

// The time of a sealed-message receipt: TimeOfDay, or "21:55:27".
QString Time(const QTime &time, const QLocale &locale, const CodePage &page);
// The date and time of an offline-message receipt: the region's short date
// (its long one, without the weekday, where day and month could be
// confused), then the time; a date that cannot travel is "2026-05-12".
QString DateTime(const QDateTime &when, const QLocale &locale, const CodePage &page);

} // namespace ReceiptTime
