#pragma once

#include "core/LogSummary.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <QString>
#include <QTimer>

#include <map>

class Clock;

// The warnings peers can cause over and over (a record dropped by the checks
// of its sender, an item refused): each kind is one line a minute at most,
// with its count, however many addresses the flood comes from. The first of
// a kind is written at once; what comes after it within the minute is
// written, counted, when the minute is up.
//
// It keeps a count for each kind, and the kinds are fixed texts of the
// program (a dozen or so), not the addresses: a flood from ten thousand
// addresses is the same two lines a minute as one from a single address. A
// warning costs a look-up among the kinds and a look at when the next line
// is due.
//
// Lives on the user-interface thread.
class RepeatedWarnings
{
public:
    using Category = const QLoggingCategory &(*)();

    explicit RepeatedWarnings(const Clock &clock);

    // what: the kind, a fixed text ("record dropped: ..."); source: who
    // caused this one (an address, what he sent).
    void warn(Category category, const char *what, const QString &source);
    // Writes the counts that are due; the timer calls it.
    void writeDue();
    // Writes every count still waiting, due or not (at the exit).
    void writeWaiting();

private:
    struct Kind
    {
        Category category;
        LogSummary summary;
        QString lastSource;
    };
    void write(const QByteArray &what, Kind &kind);
    void writeAll(bool dueOnly);
    void schedule();

    const Clock &mClock;
    std::map<QByteArray, Kind> mKinds;
    QTimer mTimer;
};
