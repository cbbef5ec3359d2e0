#pragma once

#include <QDateTime>
#include <QObject>

class AppContext;
class QTimer;

// Switches the local user's status to "Idle" after IdleSeconds without input
// and back to "Online" at the next input. A status the user chose himself
// (other than "Idle") is left alone; "Idle" chosen by hand lasts until the
// input after the one that chose it. Polls the input probe every 200 ms while
// enabled; stopping freezes its state.
//
// A poll that can decide nothing is not made: where the probe keeps the time
// of the last input, nothing is asked until the threshold could have been
// reached, and where it also reports input by itself, nothing is asked while
// the user is away. A whole day in the tray then costs a handful of polls.
class IdleDetector : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 200;
    // The next poll is not needed before the probe reports input.
    static constexpr int kUntilInput = -1;

    explicit IdleDetector(AppContext &ctx);
    ~IdleDetector() override;

    void setEnabled(bool on);
    bool isEnabled() const;

    // One poll.
    void tmrIdle_Timer();
    // When the poll after the last one is due, in milliseconds, or kUntilInput.
    int msecsToNextPoll() const;
    // The local user's status has changed: the next poll comes at the usual
    // interval, whatever the detector was waiting for.
    void statusChanged();

private:
    void SetIdleStatus();
    void ClearIdleStatus();
    bool statusIsIdle() const;
    // Polls, then waits for the next poll that may matter.
    void pollAndWait();
    void waitForNextPoll();

    AppContext &mCtx;
    QTimer *mTimer;
    bool mEnabled = false;
    bool mbolIdleInit = false;
    bool mbolIdleSet = false;
    QDateTime mIdleStart;
    // The status read "Idle" at the previous poll.
    bool mSawIdle = false;
    // Seconds since the last input, as the previous poll measured them.
    double mIdleTime = 0;
};
