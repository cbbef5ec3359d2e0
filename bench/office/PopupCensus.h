#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <thread>

// Counts the greeting pop-ups of every desk: each is a process of its own
// that stays a few seconds, so a look at /proc every 50 ms sees every one.
class PopupCensus
{
public:
    explicit PopupCensus(QByteArray program)
        : mProgram(std::move(program))
    {}
    ~PopupCensus() { stop(); }

    void start()
    {
        mThread = std::thread([this] {
            while (!mStopping) {
                look();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    void stop()
    {
        mStopping = true;
        if (mThread.joinable())
            mThread.join();
    }
    // Call after stop().
    int started() const { return int(mSeen.size()); }
    int mostAtOnce() const { return mMost; }

private:
    void look()
    {
        int alive = 0;
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
        for (const QString &pid : pids) {
            if (!pid.front().isDigit())
                continue;
            QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
            if (!stat.open(QIODevice::ReadOnly))
                continue;
            const QByteArray line = stat.readAll();
            const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
            if (open < 0 || close < open || line.mid(open + 1, close - open - 1) != mProgram)
                continue;
            ++alive;
            // A process id with its start time names one process, even if
            // the id is used again later.
            const QList<QByteArray> rest = line.mid(close + 2).split(' ');
            mSeen.insert(pid.toLatin1() + '@' + rest.value(19));
        }
        mMost = std::max(mMost, alive);
    }

    QByteArray mProgram;
    std::thread mThread;
    std::atomic<bool> mStopping{false};
    QSet<QByteArray> mSeen;
    int mMost = 0;
};
