#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

// The day logs of the log folder as the history viewer picks them: which files
// are logs, the day a name gives, and which logs a period shows.
namespace HistoryLogs {

struct Period
{
    const char *text;
    // How many days back the period reaches; 0 for every log.
    int days;
};

inline constexpr std::array<Period, 8> Periods{{
    {"Today", 1},
    {"Yesterday", 1},
    {"Last 7 Days", 7},
    {"Last 15 Days", 15},
    {"Last 20 Days", 20},
    {"Last 25 Days", 25},
    {"Last 1 Month", 30},
    {"All", 0},
}};
inline constexpr int Today = 0;
inline constexpr int Yesterday = 1;
inline constexpr int All = 7;

// A log: the part of the name before the first "@" is "LOG" in any case.
bool IsLogFile(const QString &fileName);
// The date "YYYYMMDD..." begins with; a null date when it is no valid date.
QDate ParseLogDate(const QString &datePart);
// The date of a log's name: the part between its first and second "@".
QDate LogDate(const QString &fileName);

// The logs among names (in their order) that the period shows on the day today.
// "Today" and "Yesterday" show the first log of that day only; the others every
// log from today minus the period's days to today; "All" every log, whatever
// its date.
QStringList LogsOfPeriod(const QStringList &names, int period, const QDate &today);

} // namespace HistoryLogs
