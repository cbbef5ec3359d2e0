#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <vector>

// What benches of a window print: medians and extremes of their rounds, and
// how long a thread went without coming round to a timer due every 5 ms.

inline double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

inline double maxOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

inline double minOf(const std::vector<double> &v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

// The longest the event loop of the thread that makes it went without
// running a timer due every 5 ms: a pause the user would feel. A handler that
// runs on to the time it is read counts too.
class PauseWatch
{
public:
    PauseWatch()
    {
        QObject::connect(&mTimer, &QTimer::timeout, [this] {
            mLongestNs = std::max(mLongestNs, mSince.nsecsElapsed());
            mSince.restart();
        });
        mSince.start();
        mTimer.start(5);
    }
    double longestMs() const { return std::max(mLongestNs, mSince.nsecsElapsed()) / 1e6; }

private:
    QTimer mTimer;
    QElapsedTimer mSince;
    qint64 mLongestNs = 0;
};

// The same for an idle thread of its own, pinged at the same moments: what
// the machine alone makes a window wait, the floor a busy window's pauses
// stand on.
class IdlePauseWatch
{
public:
    IdlePauseWatch()
    {
        mThread = QThread::create([this] {
            QEventLoop loop;
            QTimer timer;
            QElapsedTimer since;
            qint64 longest = 0;
            QObject::connect(&timer, &QTimer::timeout, [&] {
                longest = std::max(longest, since.nsecsElapsed());
                mLongestNs = longest;
                since.restart();
                if (mStop)
                    loop.quit();
            });
            since.start();
            timer.start(5);
            loop.exec();
        });
        mThread->start();
    }
    ~IdlePauseWatch()
    {
        mStop = true;
        mThread->wait();
        delete mThread;
    }
    double longestMs() const { return mLongestNs / 1e6; }

private:
    QThread *mThread = nullptr;
    std::atomic<bool> mStop{false};
    std::atomic<qint64> mLongestNs{0};
};
