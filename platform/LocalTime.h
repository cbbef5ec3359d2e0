#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// Times as the computer's clock reads them, including on the nights the
// clocks change.
namespace LocalTime {

// The date and time on the local clock. A time in the hour the clocks skip
// moves on by the length of the skip, as calendar programs take it: 02:30 on
// the night the clocks go from 02:00 to 03:00 is 03:30. Invalid only when the
// date or the time is.
QDateTime at(QDate date, QTime time);
// The same for a value whose date and time were read but that the clock
// never shows; a valid value is returned as it is.
QDateTime kept(const QDateTime &value);
// True for the first moment of its day, which stands for the day alone: on
// a day whose midnight is skipped that is the time the clock jumps to.
bool isStartOfDay(const QDateTime &value);

} // namespace LocalTime
