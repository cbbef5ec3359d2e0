#pragma once

// A busy machine for a benchmark: stress-ng keeps the given number of CPU
// workers running from construction to destruction, ended by its own pid.
// A user's desk runs a browser, a build or a virus scan beside the program,
// and that is where a figure has to hold.

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QThread>

class BenchLoad
{
public:
    explicit BenchLoad(int workers)
    {
        if (workers <= 0)
            return;
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("stress-ng"));
        if (tool.isEmpty())
            return;
        mProcess.setProgram(tool);
        mProcess.setArguments(
            {QStringLiteral("--cpu"), QString::number(workers), QStringLiteral("--quiet")});
        mProcess.setStandardOutputFile(QProcess::nullDevice());
        mProcess.setStandardErrorFile(QProcess::nullDevice());
        mProcess.start();
        if (mProcess.waitForStarted(5000))
            QThread::msleep(2000); // the workers spin up and the load average follows
    }
    ~BenchLoad()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.terminate(); // stress-ng ends its workers on SIGTERM
        if (!mProcess.waitForFinished(5000))
            mProcess.kill();
        mProcess.waitForFinished(5000);
    }
    BenchLoad(const BenchLoad &) = delete;
    BenchLoad &operator=(const BenchLoad &) = delete;

    bool running() const { return mProcess.state() == QProcess::Running; }

    // The machine's load average over the last minute.
    static double average()
    {
        QFile file(QStringLiteral("/proc/loadavg"));
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        return file.readAll().split(' ').value(0).toDouble();
    }

private:
    QProcess mProcess;
};
