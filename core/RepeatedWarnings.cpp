/*
 * Rate-limits warnings by kind. Each kind's text maps to a Kind holding its category, a LogSummary
 * timed by the clock's steady milliseconds, and the last source seen. warn() writes a line at once
 * when summary.add() allows it; otherwise the count waits. schedule() arms a single-shot timer for
 * the earliest due kind, and its timeout writes the due counts and schedules again.
 */
#include "core/RepeatedWarnings.h"

#include "platform/Clock.h"

#include <algorithm>

RepeatedWarnings::RepeatedWarnings(const Clock &clock)
    : mClock(clock)
{
    mTimer.setSingleShot(true);
    // The timer is a member, so it cannot fire after the object is gone.
    QObject::connect(&mTimer, &QTimer::timeout, [this] { writeDue(); });
}

void RepeatedWarnings::warn(Category category, const char *what, const QString &source)
{
    // Kinds are keyed by a copy of the text, so two pointers to equal text share one Kind.
    auto it = mKinds.find(QByteArray(what));
    if (it == mKinds.end()) {
        it = mKinds
                 .emplace(QByteArray(what),
                          Kind{category, LogSummary([this] { return mClock.steadyMs(); }), {}})
                 .first;
    }
    it->second.lastSource = source;
    // add() decides whether this warning is written now or left waiting in the count.
    if (it->second.summary.add())
        write(it->first, it->second);
    schedule();
}

void RepeatedWarnings::write(const QByteArray &what, Kind &kind)
{
    // take() empties the waiting count. A count of 1 gives the plain line with its source.
    const quint64 count = kind.summary.take();
    if (count == 1)
        qCWarning(kind.category, "%s (%s)", what.constData(), qUtf8Printable(kind.lastSource));
    else
        qCWarning(kind.category, "%s: %llu times since the last line, %llu in all, the last %s",
                  what.constData(), count, kind.summary.total(), qUtf8Printable(kind.lastSource));
}

void RepeatedWarnings::writeDue()
{
    writeAll(true);
}

void RepeatedWarnings::writeWaiting()
{
    writeAll(false);
}

void RepeatedWarnings::writeAll(bool dueOnly)
{
    for (auto &[what, kind] : mKinds) {
        // Kinds with nothing waiting write no line.
        if (kind.summary.waiting() > 0 && (!dueOnly || kind.summary.due()))
            write(what, kind);
    }
    schedule();
}

void RepeatedWarnings::schedule()
{
    qint64 next = -1;
    for (const auto &[what, kind] : mKinds) {
        const qint64 in = kind.summary.dueIn();
        if (in >= 0)
            next = next < 0 ? in : std::min(next, in);
    }
    if (next < 0)
        mTimer.stop();
    else if (!mTimer.isActive() || mTimer.remainingTime() > next)
        mTimer.start(int(std::min<qint64>(next, LogSummary::kPeriodMs)));
}
