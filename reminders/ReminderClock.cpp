#include "reminders/ReminderClock.h"

#include "core/AppContext.h"
#include "platform/LocalTime.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderWindows.h"
#include "reminders/frmRmdDisplay.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <optional>

namespace {

// Beyond this many, the notice counts the rest.
constexpr int kSkippedShown = 20;

// One time a row falls due: the moment, and the day whose time it is.
struct Due
{
    QDateTime at;
    QDate day;
};

// The days a row may fall due in a minute: its own day; for a repeating row
// the minute's day and the day before (where the clocks skip midnight, a
// late time of one day is early the next), never before its own day.
QList<QDate> DaysAround(const ReminderRow &row, const LocalTime::Reading &due, const QDate &day)
{
    if (!row.repeats())
        return due.date == day || due.date == day.addDays(-1) ? QList<QDate>{due.date}
                                                              : QList<QDate>();
    QList<QDate> days;
    for (const QDate &d : {day.addDays(-1), day}) {
        if (d >= due.date)
            days.append(d);
    }
    return days;
}

// The first time after from at which row was due, when it is not after
// to's day; none when it is not due again, or is not due yet at all.
std::optional<Due> NextDueAfter(const ReminderRow &row, const QDateTime &from, const QDateTime &to)
{
    const LocalTime::Reading due = ReminderDates::Read(row.Date);
    // A skip moves a time on by a day at the most: a day before from's
    // day was due before from, one after to's day after to.
    if (!due.isValid() || due.date > to.date())
        return std::nullopt;
    if (!row.repeats()) {
        if (due.date < from.date().addDays(-1))
            return std::nullopt;
        const QDateTime once = LocalTime::at(due);
        return once > from ? std::optional<Due>(Due{once, due.date}) : std::nullopt;
    }
    // Its time from the day before from's on (or its own day, when that is
    // later): the first that lies after from. Three days always hold one.
    QDate day = std::max(due.date, from.date().addDays(-1));
    for (int look = 0; look < 3 && day <= to.date(); ++look, day = day.addDays(1)) {
        const QDateTime next = LocalTime::at(day, due.time);
        if (next > from)
            return Due{next, day};
    }
    return std::nullopt;
}

// The day whose time of the row the clock shows in this minute; none when
// the row is not due in it. Its readings are compared, not its moments, so
// a time the clock shows twice is due in both, and one it skips when the
// clock shows where the skip put it.
std::optional<QDate> DueDay(const ReminderRow &row, const QDateTime &minute)
{
    const LocalTime::Reading due = ReminderDates::Read(row.Date);
    if (!due.isValid())
        return std::nullopt;
    for (const QDate &day : DaysAround(row, due, minute.date())) {
        // A time the clock shows is due at that reading; only one it skips
        // (which Qt holds as invalid) can fall in another minute.
        if (QDateTime(day, due.time).isValid()) {
            if (day == minute.date() && due.time == minute.time())
                return day;
            continue;
        }
        const QDateTime at = LocalTime::at(day, due.time);
        if (at.date() == minute.date() && at.time() == minute.time())
            return day;
    }
    return std::nullopt;
}

} // namespace

ReminderClock::ReminderClock(AppContext &ctx, ReminderList &list, ReminderWindows &windows,
                             std::function<void()> afterCheck)
    : mCtx(ctx)
    , lsvRmd(list)
    , mWindows(windows)
    , mAfterCheck(std::move(afterCheck))
{
    tmrRmd.setSingleShot(true);
    tmrRmd.setTimerType(Qt::PreciseTimer);
    connect(&tmrRmd, &QTimer::timeout, this, &ReminderClock::tmrRmd_Timer);
    connect(&clockSet, &ClockStepWatch::stepped, this, [this] {
        if (isRunning())
            tmrRmd_Timer();
    });
}

void ReminderClock::Start()
{
    mLast = ReminderDates::Minute(mCtx.clock().now());
    Arm();
}

int ReminderClock::msToNextMinute() const
{
    const QTime t = mCtx.clock().now().time();
    return 60000 - (t.second() * 1000 + t.msec());
}

void ReminderClock::Arm()
{
    tmrRmd.start(msToNextMinute());
}

void ReminderClock::tmrRmd_Timer()
{
    const QDateTime current = ReminderDates::Minute(mCtx.clock().now());
    if (!mLast.isValid() || current <= mLast) {
        // Early, or the clock went back: the rows' last days keep them from
        // running again when their minute comes round.
        if (!mLast.isValid() || current < mLast)
            mLast = current;
        Arm();
        return;
    }
    // Only the minute that has come counts: a reminder whose minute passed
    // while the computer slept, was busy or had its clock set forward is not
    // carried out late (a log-off or shut-down hours after its time would
    // surprise the user). It stays in the list, not marked done, and the user
    // hears which.
    const QDateTime previous = mLast;
    mLast = current;
    TellSkipped(previous, current);
    CheckDueReminders(current);
    Arm();
    if (mAfterCheck)
        mAfterCheck();
}

void ReminderClock::TellSkipped(const QDateTime &from, const QDateTime &to)
{
    // Nothing lies between one whole minute and the next.
    if (from.secsTo(to) <= 60)
        return;
    // In the order they fell due, which is not the list's order for
    // reminders that repeat.
    QList<std::pair<QDateTime, const ReminderRow *>> skipped;
    for (const ReminderRow &row : lsvRmd.rows()) {
        const std::optional<Due> due = NextDueAfter(row, from, to);
        // One that ran on that day already, before the clock was set back,
        // was carried out.
        if (due && due->at < to && mLastRun.value(row.Date) != due->day)
            skipped.append({due->at, &row});
    }
    std::stable_sort(skipped.begin(), skipped.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    QStringList lines;
    const qsizetype more = std::max<qsizetype>(0, skipped.size() - kSkippedShown);
    for (const auto &[due, row] : skipped.first(skipped.size() - more)) {
        const QString what = ReminderKinds::CellText(*row);
        lines << QLocale::c().toString(due, QStringLiteral("MM/dd/yyyy hh:mm AP")) +
                     QStringLiteral("  ") + ReminderKinds::Caption(row->kind()) +
                     (what.isEmpty() || what == ReminderKinds::SessionText(row->kind())
                          ? QString()
                          : QStringLiteral(": ") + what.left(80));
    }
    if (lines.isEmpty())
        return;
    if (more > 0)
        lines << QStringLiteral("and %1 more").arg(more);
    const QString format = QStringLiteral("hh:mm AP");
    mCtx.prompt().notify(
        QStringLiteral("The computer's clock went from %1 to %2 (it was set forward, or the "
                       "computer slept). These reminders fell due in between and were not "
                       "carried out:\n")
                .arg(QLocale::c().toString(from, format), QLocale::c().toString(to, format)) +
            lines.join(QLatin1Char('\n')),
        QStringLiteral("Velmora"), PromptService::Icon::Warning);
}

void ReminderClock::CheckDueReminders(const QDateTime &minute)
{
    const QString key = ReminderDates::Key(minute);
    // A copy: carrying a reminder out may let the user change the list.
    const QList<ReminderRow> rows = lsvRmd.rows();
    QSet<QString> ran;
    for (const ReminderRow &row : rows) {
        const std::optional<QDate> day = DueDay(row, minute);
        // Once a day: not again in the second pass of an hour the clocks
        // repeat, nor after the clock was set back.
        if (!day || mLastRun.value(row.Date) == *day)
            continue;
        mLastRun.insert(row.Date, *day);
        Carry(row, key);
        ran.insert(row.Date);
    }
    // Marked done in one walk, however many ran.
    for (int i = 0; i < lsvRmd.rowCount() && !ran.isEmpty(); ++i) {
        if (ran.contains(lsvRmd.at(i).Date))
            lsvRmd.setClear(i, QStringLiteral("1"));
    }
}

void ReminderClock::Carry(const ReminderRow &row, const QString &key)
{
    const int kind = row.kind();
    switch (kind) {
    case 0: {
        frmRmdDisplay *w = mWindows.Take();
        w->LoadSettings(0, &row, key);
        mWindows.Present(w);
        break;
    }
    case 1:
        ReminderActions::SendToAll(mCtx, row.Details, row.HostIP);
        break;
    case 2:
        ReminderActions::OpenApplication(mCtx, row.Application);
        break;
    case 3:
        ReminderActions::OpenWebsite(mCtx, row.Application);
        break;
    case 4:
    case 5:
    case 6: {
        frmRmdDisplay *w = mWindows.Take();
        w->LoadSettings(kind, nullptr, key);
        w->tmrDelay.start();
        mWindows.Present(w);
        break;
    }
    default:
        break;
    }
}
