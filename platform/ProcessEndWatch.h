#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Tells when a process that is not our child ends. A detached program is
// reparented at once, so its exit cannot be waited for; a process file
// descriptor becomes readable when it ends, whoever reaps it.
class ProcessEndWatch : public QObject
{
    Q_OBJECT
public:
    // ended runs once, from the event loop, when the process pid has ended (at
    // once when it is already gone or cannot be watched).
    ProcessEndWatch(qint64 pid, std::function<void()> ended);
    ~ProcessEndWatch() override;

    bool hasEnded() const { return mEnded; }

private:
    void finish();

    int mFd = -1;
    bool mEnded = false;
    std::function<void()> mOnEnded;
    std::unique_ptr<QSocketNotifier> mNotifier;
};
