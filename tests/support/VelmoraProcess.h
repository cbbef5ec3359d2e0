#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The real velmora program in a private environment: its own HOME and XDG
// folders, its own loopback address, offscreen.
class VelmoraProcess
{
public:
    // Shares the home of another process when given (a second start of the same user).
    explicit VelmoraProcess(const QString &bindAddress, const QString &broadcast,
                            const VelmoraProcess *sameHomeAs = nullptr);
    ~VelmoraProcess();

    static QString programPath();

    bool start(const QStringList &arguments = {});
    bool waitForFinished(int ms) { return mProcess.waitForFinished(ms); }
    void terminate() { mProcess.terminate(); }
    QProcess &process() { return mProcess; }
    qint64 processId() const { return mProcess.processId(); }
    QString home() const { return mHome; }
    QString settingsFile() const { return mHome + QStringLiteral("/.config/Velmora/Velmora.ini"); }
    QString runtimeFolder() const { return mHome + QStringLiteral("/run"); }

private:
    QTemporaryDir mRoot;
    QString mHome;
    QProcess mProcess;
};
