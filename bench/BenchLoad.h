#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

// A busy desk for a benchmark: workers that keep every processor busy, in a
// session of their own as another user's programs would be (the scheduler
// shares out the machine by session). stress-ng where it is installed, else
// spinning threads of this program; both end with this object, the program by
// its pid.
class BenchLoad
{
public:
    // No workers, no load: the same code measures at rest.
    explicit BenchLoad(int workers = QThread::idealThreadCount())
    {
        if (workers <= 0)
            return;
        const QString stress = QStandardPaths::findExecutable(QStringLiteral("stress-ng"));
        const QString setsid = QStandardPaths::findExecutable(QStringLiteral("setsid"));
        if (!stress.isEmpty() && !setsid.isEmpty()) {
            mProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            mProcess.setStandardOutputFile(QProcess::nullDevice());
            mProcess.start(setsid, {stress, QStringLiteral("--cpu"), QString::number(workers),
                                    QStringLiteral("--quiet")});
            if (mProcess.waitForStarted(5000)) {
                mHow = QStringLiteral("stress-ng --cpu %1").arg(workers);
                settle(workers);
                return;
            }
        }
        for (int i = 0; i < workers; ++i) {
            mThreads.emplace_back([this] {
                volatile unsigned long spin = 0;
                while (!mStop.load(std::memory_order_relaxed))
                    spin = spin + 1;
            });
        }
        mHow = QStringLiteral("%1 spinning threads").arg(workers);
        settle(workers);
    }
    ~BenchLoad()
    {
        if (mProcess.state() != QProcess::NotRunning) {
            // Its workers end with it.
            mProcess.terminate();
            if (!mProcess.waitForFinished(10000))
                mProcess.kill();
            mProcess.waitForFinished(5000);
        }
        mStop = true;
        for (std::thread &t : mThreads)
            t.join();
    }
    BenchLoad(const BenchLoad &) = delete;
    BenchLoad &operator=(const BenchLoad &) = delete;

    QString how() const { return mHow; }
    bool running() const { return mProcess.state() == QProcess::Running || !mThreads.empty(); }

    // The one-minute load average of the machine.
    static double average()
    {
        QFile f(QStringLiteral("/proc/loadavg"));
        return f.open(QIODevice::ReadOnly) ? f.readLine().split(' ').value(0).toDouble() : -1;
    }

private:
    // The load average lags the workers by a minute: a figure printed with
    // its load reads as measured on a busy desk only once the average shows it.
    static void settle(int workers)
    {
        QThread::msleep(2000);
        for (int i = 0; i < 180 && average() < 0.8 * workers; ++i)
            QThread::msleep(500);
    }

    QProcess mProcess;
    std::atomic<bool> mStop{false};
    std::vector<std::thread> mThreads;
    QString mHow;
};
