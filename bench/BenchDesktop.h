#pragma once

// A desktop of its own for a benchmark: Xvfb on a display number nobody else
// uses, openbox as the window manager and trayer as the notification area
// when they are installed, and a session bus as a desk has one (its address
// is per network namespace), each ended by its own process at the end.

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QThread>

#include <poll.h>
#include <unistd.h>

class BenchDesktop
{
public:
    BenchDesktop()
    {
        mDisplay = startXServer();
        if (mDisplay.isEmpty())
            return;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), mDisplay);
        for (QProcess *p : {&mManager, &mTray}) {
            p->setProcessEnvironment(env);
            p->setStandardOutputFile(QProcess::nullDevice());
            p->setStandardErrorFile(QProcess::nullDevice());
        }
        // trayer docks with a window manager about.
        if (!QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty()) {
            mManager.start(QStringLiteral("openbox"), {});
            QThread::msleep(500);
        }
        if (!QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty())
            mTray.start(QStringLiteral("trayer"), {});
        mTrayUp = mTray.waitForStarted(5000);
        mBusAddress = startSessionBus();
    }
    ~BenchDesktop()
    {
        for (QProcess *p : {&mBus, &mTray, &mManager, &mServer}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(3000))
                p->kill();
        }
    }
    BenchDesktop(const BenchDesktop &) = delete;
    BenchDesktop &operator=(const BenchDesktop &) = delete;

    // ":N", or empty when there is no X server.
    QString display() const { return mDisplay; }
    bool trayUp() const { return mTrayUp && mTray.state() == QProcess::Running; }
    // The session bus's address for DBUS_SESSION_BUS_ADDRESS; empty without one.
    QString sessionBus() const { return mBusAddress; }

private:
    QString startXServer()
    {
        int pipeFds[2];
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty() || pipe(pipeFds) != 0)
            return {};
        mServer.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        mServer.setStandardErrorFile(QProcess::nullDevice());
        mServer.setChildProcessModifier([pipeFds] { ::close(pipeFds[0]); });
        mServer.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QString::number(pipeFds[1]),
                       QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-screen"), QStringLiteral("0"),
                       QStringLiteral("1024x768x24")});
        ::close(pipeFds[1]);
        QByteArray number;
        pollfd p{pipeFds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(pipeFds[0], &c, 1) == 1 && c != '\n')
            number.append(c);
        ::close(pipeFds[0]);
        return number.isEmpty() ? QString() : QStringLiteral(":") + QString::fromLatin1(number);
    }

    QString startSessionBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return {};
        mBus.setStandardErrorFile(QProcess::nullDevice());
        mBus.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        QByteArray line;
        while (!line.contains('\n') && mBus.waitForReadyRead(5000))
            line += mBus.readAllStandardOutput();
        return QString::fromLatin1(line).trimmed();
    }

    QProcess mServer;
    QProcess mManager;
    QProcess mTray;
    QProcess mBus;
    QString mDisplay;
    QString mBusAddress;
    bool mTrayUp = false;
};
