#pragma once

#include <QLocale>
#include <QStringView>
#include <QTime>

#include <optional>

// A time of day written as people write it, the whole text: "9:30",
// "09:30:15", "9.30 PM", "PM 9:30", "14h05", "14 h 05 min 09 s", "kl. 14.05",
// "klo 9.30", "오후 2:05", "오후 2시 5분 9초", "午後2時5分", "下午2:05".
// The AM/PM marker is the locale's own word, the English one or one of the
// Korean, Japanese and Chinese ones, dotted or not, in either case ("a. m.",
// "a.m.", "AM"; "π.μ.", "πμ"), before or after the time. Minutes after ":"
// or "." have two digits, as have seconds; after an hour word ("h", "시",
// "時") they may have one.
namespace LocalTimeText {

std::optional<QTime> read(QStringView text, const QLocale &locale);

} // namespace LocalTimeText
