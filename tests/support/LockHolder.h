#pragma once

#include <QProcess>
#include <QString>

// Another program (a backup tool, a second desk that hangs) holding a file's
// lock (flock) until release() or the end of this object.
class LockHolder
{
public:
    explicit LockHolder(const QString &path)
    {
        mProcess.start(QStringLiteral("flock"), {QStringLiteral("-x"), path, QStringLiteral("-c"),
                                                 QStringLiteral("echo held; read line")});
    }
    ~LockHolder() { release(); }
    LockHolder(const LockHolder &) = delete;
    LockHolder &operator=(const LockHolder &) = delete;

    // True once the lock is held.
    bool held() { return mProcess.waitForReadyRead(5000) && mProcess.readAll().startsWith("held"); }
    void release()
    {
        if (mProcess.state() == QProcess::NotRunning)
            return;
        mProcess.closeWriteChannel();
        mProcess.waitForFinished(5000);
    }

private:
    QProcess mProcess;
};
