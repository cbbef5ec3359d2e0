#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

// Ends the desktop session: logs the user off, powers the computer off or
// restarts it. Only the session itself is asked; no other program is closed.
// The answer comes later and never blocks: 0 the request was accepted, 1 it
// is not allowed here, 2 it was refused or failed.
class SessionControl
{
public:
    enum Mode { LogOff = 0, ShutDown = 1, Restart = 2 };
    using Done = std::function<void(int result)>;
    virtual ~SessionControl() = default;
    virtual void ExitWindowsSession(int mode, Done done) = 0;
};

// One call on the desktop's message bus, answered later.
class DBusCaller
{
public:
    enum class Bus { System, Session };
    struct Reply
    {
        bool ok = false;
        QVariantList values;
        QString error;
    };
    using Answered = std::function<void(const Reply &)>;
    virtual ~DBusCaller() = default;
    virtual void call(Bus bus, const QString &service, const QString &path,
                      const QString &interface, const QString &method, const QVariantList &args,
                      Answered answered) = 0;
};

// Through systemd-logind; log off through the desktop's session manager where
// one answers, else by ending our own logind session.
class Login1SessionControl : public SessionControl
{
public:
    explicit Login1SessionControl(DBusCaller &bus);
    void ExitWindowsSession(int mode, Done done) override;

private:
    void logOff(int managerIndex, Done done);
    void terminateOwnSession(Done done);

    DBusCaller &mBus;
};

// Prints the call that would be made and answers 0.
class DryRunSessionControl : public SessionControl
{
public:
    void ExitWindowsSession(int mode, Done done) override;
};

// The program's own: the dry run when VELMORA_SESSION_DRYRUN is 1, else the
// real one on the desktop's buses.
std::unique_ptr<SessionControl> MakeSessionControl();
