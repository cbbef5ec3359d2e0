#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Stands by a named pipe while the window's thread works near it: were that
// thread held opening the pipe, a writer comes after patience and lets it
// go, and rescued() says so. stop() before looking.
class PipeRescue
{
public:
    PipeRescue(const QString &pipe, std::chrono::milliseconds patience)
        : mThread([this, path = QFile::encodeName(pipe), patience] {
            const auto until = std::chrono::steady_clock::now() + patience;
            while (!mDone && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            const int fd = mDone ? -1 : ::open(path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                mRescued = true;
                ::close(fd);
            }
        })
    {}
    ~PipeRescue() { stop(); }
    PipeRescue(const PipeRescue &) = delete;
    PipeRescue &operator=(const PipeRescue &) = delete;

    void stop()
    {
        mDone = true;
        if (mThread.joinable())
            mThread.join();
    }
    bool rescued() const { return mRescued; }

private:
    std::atomic<bool> mDone{false};
    std::atomic<bool> mRescued{false};
    std::thread mThread;
};
