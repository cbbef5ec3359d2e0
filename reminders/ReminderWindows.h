#pragma once

#include <QList>
#include <QPointer>

class AppContext;
class SessionControl;
class frmRmdDisplay;

// The windows that show due reminders. One window serves them all, except
// while it asks before ending the session: then a reminder gets a window of
// its own, so the question and its No stay in sight.
class ReminderWindows
{
public:
    ReminderWindows(AppContext &ctx, SessionControl &session);
    ~ReminderWindows();

    frmRmdDisplay *Take();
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
