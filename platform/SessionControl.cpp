#include "platform/SessionControl.h"

#include "platform/DesktopWindows.h"
#include "platform/SessionEndPasses.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <cstdio>

namespace {

// The logind service, object and interface, shared by the power calls and TerminateSession.
const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

// One method call as plain C strings; the list functions build their lists anew on each call, so
// callbacks carry an index rather than the list.
struct ManagerCall
{
    const char *service;
    const char *path;
    const char *interface;
    const char *method;
    QVariantList args;
};

// The desktops' own session managers, asked in turn to end the session
// without asking the user again (the count-down has asked already).
QList<ManagerCall> managerCalls(int mode)
{
    const char *gnome = "org.gnome.SessionManager";
    const char *gnomePath = "/org/gnome/SessionManager";
    const char *kde = "org.kde.Shutdown";
    const char *xfce = "org.xfce.SessionManager";
    const char *xfcePath = "/org/xfce/SessionManager";
    const char *xfceInterface = "org.xfce.Session.Manager";
    // Each mode lists the managers in the same order, GNOME, KDE, Xfce, and that is the order in
    // which they are asked.
    switch (mode) {
    case SessionControl::LogOff:
        return {{gnome, gnomePath, gnome, "Logout", {QVariant::fromValue(uint(1))}},
                {kde, "/Shutdown", kde, "logout", {}},
                {xfce, xfcePath, xfceInterface, "Logout", {false, true}}};
    case SessionControl::ShutDown:
        return {{gnome, gnomePath, gnome, "RequestShutdown", {}},
                {kde, "/Shutdown", kde, "logoutAndShutdown", {}},
                {xfce, xfcePath, xfceInterface, "Shutdown", {true}}};
    // Any mode other than LogOff and ShutDown gets the restart calls, matching the restart line
    // DryRunSessionControl prints for it.
    default:
        return {{gnome, gnomePath, gnome, "RequestReboot", {}},
                {kde, "/Shutdown", kde, "logoutAndReboot", {}},
                {xfce, xfcePath, xfceInterface, "Restart", {true}}};
    }
}

// Whether a session is about to end, in each manager's own words.
QList<ManagerCall> managerQueries()
{
    return {{"org.gnome.SessionManager",
             "/org/gnome/SessionManager",
             "org.gnome.SessionManager",
             "IsInhibited",
             {QVariant::fromValue(uint(1))}},
            {"org.kde.ksmserver", "/KSMServer", "org.kde.KSMServerInterface", "canShutdown", {}},
            {"org.xfce.SessionManager",
             "/org/xfce/SessionManager",
             "org.xfce.Session.Manager",
             "CanShutdown",
             {}}};
}

// No such manager on this desktop, or one that does not offer this call: the
// next one is asked. Any other error is the manager's no.
bool managerAbsent(const DBusCaller::Reply &r)
{
    static const char *const absent[] = {
        "org.freedesktop.DBus.Error.ServiceUnknown", "org.freedesktop.DBus.Error.NameHasNoOwner",
        "org.freedesktop.DBus.Error.UnknownMethod", "org.freedesktop.DBus.Error.UnknownObject",
        "org.freedesktop.DBus.Error.UnknownInterface"};
    // An empty name comes from a reply with no bus behind it (QtDBusCaller gives one when the
    // connection is down), so that too passes on to the next manager; callers only ask here when
    // ok is false.
    if (r.errorName.isEmpty())
        return true;
    for (const char *name : absent) {
        if (r.errorName == QLatin1String(name))
            return true;
    }
    return false;
}

void callManager(DBusCaller &bus, const ManagerCall &m, DBusCaller::Answered answered)
{
    bus.call(DBusCaller::Bus::Session, QString::fromLatin1(m.service), QString::fromLatin1(m.path),
             QString::fromLatin1(m.interface), QString::fromLatin1(m.method), m.args,
             std::move(answered));
}

// Walks managerQueries from index on: an absent manager moves to index + 1, and past the last one
// the answer is "". With all three absent the chain runs 0, 1, 2, 3, then "".
void queryManager(DBusCaller &bus, int index, std::function<void(const QString &)> answered)
{
    const QList<ManagerCall> managers = managerQueries();
    if (index >= managers.size()) {
        answered({});
        return;
    }
    const ManagerCall &m = managers.at(index);
    const QString who = QString::fromLatin1(m.service);
    // bus is held by reference in the callback, so it must outlive every pending answer.
    callManager(bus, m, [&bus, index, who, answered](const DBusCaller::Reply &r) {
        if (!r.ok && managerAbsent(r)) {
            queryManager(bus, index + 1, answered);
            return;
        }
        // A manager that is there but errs still ends the walk; the answer then carries its error
        // name in place of a value.
        answered(who + QStringLiteral(" answers ") +
                 (r.ok ? r.values.value(0).toString() : r.errorName));
    });
}

QString ownSessionId()
{
    // Empty asks logind for the session of the calling process.
    return qEnvironmentVariable("XDG_SESSION_ID");
}

// Power off and restart: asked first whether it is allowed.
struct PowerMethod
{
    QString can;
    QString act;
};

// Any mode other than ShutDown is treated as a restart.
PowerMethod powerMethod(int mode)
{
    if (mode == SessionControl::ShutDown)
        return {QStringLiteral("CanPowerOff"), QStringLiteral("PowerOff")};
    return {QStringLiteral("CanReboot"), QStringLiteral("Reboot")};
}

class QtDBusCaller : public DBusCaller
{
public:
    void call(Bus bus, const QString &service, const QString &path, const QString &interface,
              const QString &method, const QVariantList &args, Answered answered) override
    {
        QDBusConnection connection =
            bus == Bus::System ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
        // An unreachable bus answers at once with an empty error name, which managerAbsent counts
        // as no manager.
        if (!connection.isConnected()) {
            answered({false, {}, connection.lastError().message()});
            return;
        }
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        // Lets the service ask the user for authorization while the call waits, which a
        // "challenge" answer from logind leads to.
        message.setInteractiveAuthorizationAllowed(true);
        // The watcher has no parent and deletes itself after the answer; since it is also the
        // connection's context, the connection goes with it.
        auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(message));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [answered](QDBusPendingCallWatcher *w) {
                             const QDBusMessage reply = w->reply();
                             if (reply.type() == QDBusMessage::ErrorMessage)
                                 answered({false, {}, reply.errorMessage(), reply.errorName()});
                             else
                                 answered({true, reply.arguments(), {}});
                             w->deleteLater();
                         });
    }
};

// The program's own: the passes over the desktop's windows, then the end of
// the session itself, each real or only printed.
class DesktopSessionControl : public SessionControl
{
public:
    // Members are built in declaration order: mBus before mLogin1, which holds it, and mDesktop
    // and mDryEnd before mPasses, which takes them; reordering the fields would hand mPasses
    // unbuilt objects.
    explicit DesktopSessionControl(bool dryRun)
        : mDesktop(MakeDesktopWindows())
        , mLogin1(mBus)
        , mPasses(mDesktop.get(), &mBus, dryRun ? static_cast<SessionControl &>(mDryEnd) : mLogin1,
                  dryRun)
    {}
    void ExitWindowsSession(int mode, Done done) override
    {
        mPasses.ExitWindowsSession(mode, std::move(done));
    }

private:
    QtDBusCaller mBus;
    std::unique_ptr<DesktopWindows> mDesktop;
    Login1SessionControl mLogin1;
    DryRunSessionControl mDryEnd;
    SessionEndPasses mPasses;
};

} // namespace

void QuerySessionManager(DBusCaller &bus, std::function<void(const QString &)> answered)
{
    queryManager(bus, 0, std::move(answered));
}

Login1SessionControl::Login1SessionControl(DBusCaller &bus)
    : mBus(bus)
{}

void Login1SessionControl::ExitWindowsSession(int mode, Done done)
{
    // Starts at manager 0; each absent manager moves one on, and only past the last does the
    // request go to logind.
    throughManager(mode, 0, std::move(done));
}

void Login1SessionControl::throughManager(int mode, int managerIndex, Done done)
{
    const QList<ManagerCall> managers = managerCalls(mode);
    if (managerIndex >= managers.size()) {
        throughLogind(mode, std::move(done));
        return;
    }
    callManager(mBus, managers.at(managerIndex),
                [this, mode, managerIndex, done](const DBusCaller::Reply &r) {
                    // A manager that is there and answers with an error gives 2, and logind is not
                    // tried.
                    if (r.ok)
                        done(0);
                    else if (managerAbsent(r))
                        throughManager(mode, managerIndex + 1, done);
                    else
                        done(2);
                });
}

void Login1SessionControl::throughLogind(int mode, Done done)
{
    // Logging off skips the permission query: logind is told to end this session directly.
    if (mode == LogOff) {
        terminateOwnSession(std::move(done));
        return;
    }
    const PowerMethod m = powerMethod(mode);
    // The Can method is asked first: a failed query gives 2, an answer other than "yes" or
    // "challenge" gives 1, and only then is the action called.
    mBus.call(DBusCaller::Bus::System, kLogin1, kLogin1Path, kManager, m.can, {},
              [this, m, done](const DBusCaller::Reply &can) {
                  if (!can.ok) {
                      done(2);
                      return;
                  }
                  const QString answer = can.values.value(0).toString();
                  if (answer != QLatin1String("yes") && answer != QLatin1String("challenge")) {
                      done(1);
                      return;
                  }
                  // The true argument lets logind ask the user for authorization.
                  mBus.call(DBusCaller::Bus::System, kLogin1, kLogin1Path, kManager, m.act, {true},
                            [done](const DBusCaller::Reply &r) { done(r.ok ? 0 : 2); });
              });
}

void Login1SessionControl::terminateOwnSession(Done done)
{
    mBus.call(DBusCaller::Bus::System, kLogin1, kLogin1Path, kManager,
              QStringLiteral("TerminateSession"), {ownSessionId()},
              [done](const DBusCaller::Reply &r) { done(r.ok ? 0 : 2); });
}

void DryRunSessionControl::ExitWindowsSession(int mode, Done done)
{
    const char *const calls[] = {"log off: the desktop's session manager, else "
                                 "org.freedesktop.login1.Manager.TerminateSession",
                                 "shut down: the desktop's session manager, else "
                                 "org.freedesktop.login1.Manager.PowerOff(true)",
                                 "restart: the desktop's session manager, else "
                                 "org.freedesktop.login1.Manager.Reboot(true)"};
    // Modes outside 0 to 2 print the restart line, so calls is never indexed out of range: mode 7
    // prints "ExitWindowsSession(7)" with the restart text.
    const int i = mode >= LogOff && mode <= Restart ? mode : Restart;
    std::fprintf(stdout, "velmora: session dry run: ExitWindowsSession(%d): %s\n", mode, calls[i]);
    std::fflush(stdout);
    // The line is flushed before done runs, so it is out before any caller reacts to the 0.
    done(0);
}

std::unique_ptr<SessionControl> MakeSessionControl()
{
    // Only the exact value "1" selects the dry run; "true" or "yes" do not.
    return std::make_unique<DesktopSessionControl>(qEnvironmentVariable("VELMORA_SESSION_DRYRUN") ==
                                                   QLatin1String("1"));
}
