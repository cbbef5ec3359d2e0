#pragma once

#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>

// Ends the desktop session: logs the user off, powers the computer off or
// restarts it. The answer comes later and never blocks: 0 the request was
// accepted, 1 it is not allowed here, 2 it was refused or failed.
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
        // The bus's name for the error: tells a service that is not there
        // from one that said no. Empty when there was no bus to ask.
        QString errorName = {};
    };
    using Answered = std::function<void(const Reply &)>;
    virtual ~DBusCaller() = default;
    virtual void call(Bus bus, const QString &service, const QString &path,
                      const QString &interface, const QString &method, const QVariantList &args,
                      Answered answered) = 0;
};

// Through the desktop's session manager where one answers (GNOME, KDE, Xfce),
// without asking the user again; only where there is none through
// systemd-logind. A manager that is there and says no is not gone around.
class Login1SessionControl : public SessionControl
{
public:
    explicit Login1SessionControl(DBusCaller &bus);
    void ExitWindowsSession(int mode, Done done) override;

private:
    void throughManager(int mode, int managerIndex, Done done);
    void throughLogind(int mode, Done done);
    void terminateOwnSession(Done done);

    DBusCaller &mBus;
};

// Prints the call that would be made and answers 0.
class DryRunSessionControl : public SessionControl
{
public:
    void ExitWindowsSession(int mode, Done done) override;
};

// Asks the desktop's session manager whether the session may end now. answered
// gets who answered and what; "" when the desktop has no session manager.
void QuerySessionManager(DBusCaller &bus, std::function<void(const QString &answer)> answered);

// The program's own: the other programs are asked to close first (on X11),
// then the session ends on the desktop's buses. With VELMORA_SESSION_DRYRUN=1
// every step only prints what it would do.
std::unique_ptr<SessionControl> MakeSessionControl();
