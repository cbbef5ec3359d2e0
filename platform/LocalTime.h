#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVariant>

// Times as the computer's clock reads them, including on the nights the
// clocks change. Every date and time read from a text, a file or a picker
// becomes a moment here, and nowhere else, so no reader keeps a rule of its
// own for the hour the clocks skip or the hour they repeat.
namespace LocalTime {

// What a text, a file or a calendar says: a day, and the time on the local
// clock that day, or none when it names the day alone.
struct Reading
{
    QDate date;
    QTime time; // invalid: the day alone

    bool isValid() const { return date.isValid(); }
    bool isDay() const { return date.isValid() && !time.isValid(); }
};

// The moment the local clock shows a date and time. A time in the hour the
// clocks skip moves on by the length of the skip, as calendar programs take
// it: 02:30 on the night the clocks go from 02:00 to 03:00 is 03:30. A time
// the clock shows twice, on the night it goes back, is the second of the
// two, as the desktop's own clock takes it: such a time has passed only once
// both have. Invalid only when the date or the time is.
QDateTime at(QDate date, QTime time);
// A reading's moment; a day alone is its first moment, which is the time the
// clock jumps to where its midnight is skipped, and the first moment after
// it where the whole day is.
QDateTime at(const Reading &reading);
// A day alone as a QDate, so that a day the clock never shows stays that day;
// a date and time as its moment. Invalid for an invalid reading.
QVariant valueOf(const Reading &reading);

// A value from a clock or a parser: a moment stays as it is; a local date and
// time the clock never shows (which Qt holds as invalid) becomes its moment.
QDateTime kept(const QDateTime &value);
// True for the first moment of its day, which stands for the day alone: on
// a day whose midnight is skipped that is the time the clock jumps to.
bool isStartOfDay(const QDateTime &value);
// The whole minute a moment lies in, as the clock shows it: on the night the
// clocks go back, 01:20 of the second pass is in 01:20 of the second pass.
QDateTime minuteOf(const QDateTime &value);
// The same for the whole second.
QDateTime secondOf(const QDateTime &value);

} // namespace LocalTime
