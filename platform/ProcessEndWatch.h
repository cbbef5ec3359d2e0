#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

// Tells when a process ends, our child or not: a process file descriptor
// becomes readable when it ends, whoever reaps it. A child of ours is reaped.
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

    qint64 mPid = -1;
    int mFd = -1;
    bool mEnded = false;
    std::function<void()> mOnEnded;
    std::unique_ptr<QSocketNotifier> mNotifier;
};
