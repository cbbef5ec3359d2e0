#include "platform/ProcessEndWatch.h"

#include <QSocketNotifier>
#include <QTimer>

#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

ProcessEndWatch::ProcessEndWatch(qint64 pid, std::function<void()> ended)
    : mPid(pid)
    , mOnEnded(std::move(ended))
{
#ifdef SYS_pidfd_open
    mFd = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0));
#endif
    if (mFd < 0) {
        // Already gone, or a kernel without process descriptors: nothing is
        // left to wait for, so count it ended rather than holding a slot for good.
        QTimer::singleShot(0, this, &ProcessEndWatch::finish);
        return;
    }
    mNotifier = std::make_unique<QSocketNotifier>(mFd, QSocketNotifier::Read);
    connect(mNotifier.get(), &QSocketNotifier::activated, this, &ProcessEndWatch::finish);
}

ProcessEndWatch::~ProcessEndWatch()
{
    mNotifier.reset();
    if (mFd >= 0)
        ::close(mFd);
}

void ProcessEndWatch::finish()
{
    if (mEnded)
        return;
    mEnded = true;
    if (mNotifier)
        mNotifier->setEnabled(false);
    // A program we started ourselves is our child: its exit status is taken
    // here so that no finished process lingers. For anybody else's this does nothing.
    ::waitpid(static_cast<pid_t>(mPid), nullptr, WNOHANG);
    // The callback may start another watched program, which forgets ended watches.
    const auto ended = std::move(mOnEnded);
    if (ended)
        ended();
}
