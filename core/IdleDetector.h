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
class IdleDetector : public QObject
{
    Q_OBJECT
public:
    static constexpr int kIntervalMs = 200;

    explicit IdleDetector(AppContext &ctx);

    void setEnabled(bool on);
    bool isEnabled() const;

    // One poll.
    void tmrIdle_Timer();

private:
    void SetIdleStatus();
    void ClearIdleStatus();
    bool statusIsIdle() const;

    AppContext &mCtx;
    QTimer *mTimer;
    bool mbolIdleInit = false;
    bool mbolIdleSet = false;
    QDateTime mIdleStart;
    // The status read "Idle" at the previous poll.
    bool mSawIdle = false;
    // Seconds since the last input, as the previous poll measured them.
    double mIdleTime = 0;
};
