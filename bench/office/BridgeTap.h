#pragma once

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// Every record that crosses the office's bridge, as it crosses: a packet
// socket on the bridge, which is put in promiscuous mode so that the frames
// it forwards between two desks reach the socket too.
class BridgeTap
{
public:
    struct Record
    {
        double at;             // seconds since the bench's clock started
        char command[4];       // upper case, e.g. "QUT"
        quint32 from, to;      // IPv4 addresses in host order
        QByteArray firstField; // f1
    };
    using Clock = std::chrono::steady_clock;

    ~BridgeTap();
    // False when the bridge cannot be tapped.
    bool start(const char *bridge, Clock::time_point zero);
    void stop();
    // What was seen so far.
    std::vector<Record> records() const;
    // Frames the kernel dropped before the tap could read them.
    unsigned dropped() const;

private:
    void run();

    int mFd = -1;
    Clock::time_point mZero;
    std::thread mThread;
    std::atomic<bool> mStopping{false};
    mutable std::mutex mLock;
    std::vector<Record> mRecords;
};
