/*
 * Runs the passes as a chain of timed steps on the event loop, so nothing here blocks.
 * ExitWindowsSession runs pass 1 at once, and each pause's callback starts the next pass. A shared
 * Run carries the mode, the completion callback and the pids already signalled from step to step.
 * The last step hands mode and callback to the wrapped SessionControl. Every pause is tied to
 * mTimers, so steps still waiting when the runner is destroyed never run.
 */
#include "platform/SessionEndPasses.h"

#include "platform/DesktopWindows.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <memory>
#include <unistd.h>

// One session end's state; each waiting callback holds a pointer to it, so it lives until the last
// step has run.
struct SessionEndPasses::Run
{
    int mode = 0;
    Done done;
    // Each process is ended once, however many windows it shows.
    QList<qint64> ended;
};

SessionEndPasses::SessionEndPasses(DesktopWindows *desktop, DBusCaller *bus, SessionControl &end,
                                   bool dryRun, Waits waits, Print print)
    : mDesktop(desktop)
    , mBus(bus)
    , mEnd(end)
    , mDryRun(dryRun)
    , mWaits(waits)
    , mPrint(std::move(print))
{}

SessionEndPasses::~SessionEndPasses() = default;

void SessionEndPasses::say(const QString &line) const
{
    // Only a dry run prints. Lines go to the given printer when one is set, else to stdout,
    // flushed at once.
    if (!mDryRun)
        return;
    const QString text = QStringLiteral("velmora: session dry run: ") + line;
    if (mPrint) {
        mPrint(text);
        return;
    }
    std::fprintf(stdout, "%s\n", text.toLocal8Bit().constData());
    std::fflush(stdout);
}

void SessionEndPasses::ExitWindowsSession(int mode, Done done)
{
    auto run = std::make_shared<Run>();
    run->mode = mode;
    run->done = std::move(done);
    // Without a desktop the end is handed on at once, with no pauses.
    if (!mDesktop) {
        say(QStringLiteral("no X11 desktop here: no program is asked to close"));
        mEnd.ExitWindowsSession(mode, run->done);
        return;
    }
    // Each pass hands the run on to the next after its pause.
    closePass(1, SessionWindows::Popup, mWaits.popups);
    // Pass 2 starts only after the pop-up pause, and the query pass after the main-window pause,
    // so each request gets its full wait.
    after(run, mWaits.popups, [this](const RunPtr &run) {
        closePass(2, SessionWindows::Main, mWaits.mainWindows);
        after(run, mWaits.mainWindows, [this](const RunPtr &run) { queryPass(run); });
    });
}

void SessionEndPasses::after(const RunPtr &run, int waitMs, Step next)
{
    // A test's pause cannot be parented to mTimers, so the QPointer checks at call time that the
    // runner still exists.
    if (mPause) {
        QPointer<QObject> alive(&mTimers);
        mPause(waitMs, [alive, run, next = std::move(next)] {
            if (alive)
                next(run);
        });
        return;
    }
    // With mTimers as context, Qt drops the call if the runner is destroyed first; waitMs 1000
    // runs next(run) about a second later.
    QTimer::singleShot(waitMs, &mTimers, [run, next = std::move(next)] { next(run); });
}

// The window list is fetched anew at each call, so pass 4 works on what the desktop shows by then.
void SessionEndPasses::closePass(int number, int filter, int waitMs)
{
    const QList<TopWindow> windows =
        SessionWindows::Closable(mDesktop->TopWindows(), SessionWindows::Filter(filter));
    say(QStringLiteral("pass %1: close request to %2 %3 window(s), then %4 ms")
            .arg(number)
            .arg(windows.size())
            .arg(filter == SessionWindows::Popup ? QStringLiteral("pop-up")
                                                 : QStringLiteral("main"))
            .arg(waitMs));
    for (const TopWindow &w : windows) {
        say(QStringLiteral("  ") + SessionWindows::Describe(w));
        if (!mDryRun)
            mDesktop->RequestClose(w);
    }
}

void SessionEndPasses::queryPass(const RunPtr &run)
{
    // Both the bus answer and the no-bus case end here; an empty answer prints as no session
    // manager.
    auto next = [this, run](const QString &answer) {
        say(QStringLiteral("pass 3: session query: %1, then %2 ms")
                .arg(answer.isEmpty() ? QStringLiteral("no session manager to ask") : answer)
                .arg(mWaits.query));
        after(run, mWaits.query, [this](const RunPtr &run) {
            closePass(4, SessionWindows::Popup, mWaits.popupsAgain);
            after(run, mWaits.popupsAgain, [this](const RunPtr &run) { terminatePass(run); });
        });
    };
    if (!mBus) {
        next({});
        return;
    }
    // Whatever the manager answers, the passes go on: a program that would
    // rather not end is asked again by the session's end itself.
    QPointer<QObject> alive(&mTimers);
    // The answer may arrive after the runner is gone; the QPointer drops it then.
    QuerySessionManager(*mBus, [alive, next](const QString &answer) {
        if (alive)
            next(answer);
    });
}

void SessionEndPasses::terminatePass(const RunPtr &run)
{
    const QList<TopWindow> windows = mDesktop->TopWindows();
    // ProcessesToEnd records each chosen pid in run->ended, which the left-alone loop reads.
    // Example: shown windows of pids 100, 100 and 0 give one SIGTERM, to 100, and the pid-0 window
    // is listed as left alone.
    const QList<qint64> pids = SessionWindows::ProcessesToEnd(windows, ::getpid(), run->ended);
    say(QStringLiteral("pass 5: SIGTERM to %1 process(es) still showing a window, then %2 ms")
            .arg(pids.size())
            .arg(mWaits.terminate));
    for (qint64 pid : pids) {
        // Every window of the process goes with it, its dock and hidden
        // ones too, not only those that got it ended.
        QStringList going;
        // Counts every window of the pid whatever its role, so a main and a dock window of pid 100
        // print as 2.
        for (const TopWindow &w : windows) {
            if (w.pid == pid)
                going << QStringLiteral("    ") + SessionWindows::Describe(w);
        }
        say(QStringLiteral("  pid %1 and its %2 window(s):").arg(pid).arg(going.size()));
        for (const QString &line : going)
            say(line);
        if (!mDryRun)
            ::kill(pid_t(pid), SIGTERM);
    }
    // What stays: windows of another user or machine, or of a process that
    // neither the window nor the X server names.
    for (const TopWindow &w : windows) {
        if (SessionWindows::IsClosableWindow(w, SessionWindows::Shown) &&
            !run->ended.contains(w.pid))
            say(QStringLiteral("  left alone: ") + SessionWindows::Describe(w));
    }
    // Only after the last pause is the wrapped control asked to end the session, with the caller's
    // mode and callback.
    after(run, mWaits.terminate,
          [this](const RunPtr &run) { mEnd.ExitWindowsSession(run->mode, run->done); });
}
