#include "reminders/ReminderClock.h"

#include "core/AppContext.h"
#include "reminders/ReminderActions.h"
#include "reminders/ReminderList.h"
#include "reminders/ReminderWindows.h"
#include "reminders/frmRmdDisplay.h"

#include <QLocale>

#include <algorithm>

namespace {

// Beyond this many, the notice counts the rest.
constexpr int kSkippedShown = 20;

// The first moment after from at which row was due, or an invalid one.
QDateTime NextDueAfter(const ReminderRow &row, const QDateTime &from)
{
    const QDateTime due = ReminderDates::Parse(row.Date);
    if (!due.isValid() || !row.repeats())
        return due > from ? due : QDateTime();
    QDateTime next(from.date(), due.time());
    if (next <= from)
        next = next.addDays(1);
    return next < due ? due : next;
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
    // In the order they fell due, which is not the list's order for
    // reminders that repeat.
    QList<std::pair<QDateTime, const ReminderRow *>> skipped;
    for (const ReminderRow &row : lsvRmd.rows()) {
        const QDateTime due = NextDueAfter(row, from);
        if (due.isValid() && due < to)
            skipped.append({due, &row});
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
    const QList<ReminderRow> rows = lsvRmd.rows();
    for (const ReminderRow &row : rows) {
        const QDateTime due = ReminderDates::Parse(row.Date);
        const bool dueNow =
            row.Date == key || (row.repeats() && due.isValid() && due.time() == minute.time() &&
                                due.date() <= minute.date());
        if (!dueNow || mLastRun.value(row.Date) == minute.date())
            continue;
        mLastRun.insert(row.Date, minute.date());
        Carry(row, key);
        const int i = lsvRmd.find(row.Date);
        if (i >= 0 && lsvRmd.at(i).Clear != QLatin1String("1")) {
            ReminderRow done = lsvRmd.at(i);
            done.Clear = QStringLiteral("1");
            lsvRmd.replace(i, done);
        }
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
