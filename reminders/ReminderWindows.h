#pragma once

#include <QList>
#include <QPointer>

class AppContext;
class SessionControl;
class frmRmdDisplay;

// The windows that show due reminders. The user's own reminders share one
// window, except while it asks before ending the session: then a reminder
// gets a window of its own, so the question and its No stay in sight. A
// reminder another user sent always opens a window of its own, so that it
// never takes the place of a reminder the user has not read yet, his own
// least of all; how many of those may open is bounded where every notice
// and every window a peer causes is (LanDispatcher::roomForPeerNotice).
//
// It keeps the windows on screen: they grow with the user's own reminders
// shown during a count-down (those due in one minute) and with the peers'
// reminders (NoticeLimiter::kPeerLimits.open at once). Taking a window costs
// a pass over those open.
class ReminderWindows
{
public:
    ReminderWindows(AppContext &ctx, SessionControl &session);
    ~ReminderWindows();

    // The window for one of the user's own reminders.
    frmRmdDisplay *Take();
    // A window of its own, beside any other: for a reminder another user sent.
    frmRmdDisplay *TakeSeparate();
    // Beeps and shows a filled window in front, without waiting.
    void Present(frmRmdDisplay *window);
    // Every window open now, the shared one first.
    QList<frmRmdDisplay *> all() const;

private:
    AppContext &mCtx;
    SessionControl &mSession;
    QPointer<frmRmdDisplay> mShared;
    QList<QPointer<frmRmdDisplay>> mOthers;
};
