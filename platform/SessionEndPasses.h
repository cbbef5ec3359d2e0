#pragma once

#include "platform/SessionControl.h"

#include <QObject>

#include <functional>
#include <memory>

class DesktopWindows;

// Ends the session the way a careful user would: before the session itself is
// asked to end, the other programs are asked to close in five passes over the
// desktop's top-level windows, with pauses between them in which this
// program's own events go on:
//   1 close request to the pop-ups (dialogs), then 1 s;
//   2 close request to the main windows, then 8 s;
//   3 the desktop's session manager is asked whether the session may end, then 6 s;
//   4 close request to the pop-ups again, then 1 s;
//   5 SIGTERM to each process of this user that still shows a window, then 4 s.
// Desktop and dock windows and this program's own windows are never touched.
// Without a desktop to list (no X11) the passes are left out.
// The pauses after each pass, in milliseconds.
struct SessionEndWaits
{
    int popups = 1000;
    int mainWindows = 8000;
    int query = 6000;
    int popupsAgain = 1000;
    int terminate = 4000;
};

class SessionEndPasses : public SessionControl
{
public:
    using Waits = SessionEndWaits;
    using Print = std::function<void(const QString &)>;

    // desktop may be null; bus may be null (no session manager is asked).
    // end is asked to end the session once the passes are over. In a dry run
    // each pass prints the windows and processes it would touch and touches none.
    SessionEndPasses(DesktopWindows *desktop, DBusCaller *bus, SessionControl &end, bool dryRun,
                     Waits waits = {}, Print print = {});
    ~SessionEndPasses() override;

    void ExitWindowsSession(int mode, Done done) override;

    // How a pause is taken: by default a timer of ms milliseconds on the
    // event loop, after which then runs. A test counts the pauses asked for.
    using Pause = std::function<void(int ms, std::function<void()> then)>;
    void setPause(Pause pause) { mPause = std::move(pause); }

private:
    struct Run;
    using RunPtr = std::shared_ptr<Run>;
    using Step = std::function<void(const RunPtr &)>;
    void closePass(int number, int filter, int waitMs);
    void queryPass(const RunPtr &run);
    void terminatePass(const RunPtr &run);
    void after(const RunPtr &run, int waitMs, Step next);
    void say(const QString &line) const;

    DesktopWindows *mDesktop;
    DBusCaller *mBus;
    SessionControl &mEnd;
    bool mDryRun;
    Waits mWaits;
    Print mPrint;
    Pause mPause;
    // The pauses' timers hang off this: a runner that goes away stops them.
    QObject mTimers;
};
