#include "platform/SessionControl.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTextStream>

#include <cstdio>

namespace {

const QString kLogin1 = QStringLiteral("org.freedesktop.login1");
const QString kLogin1Path = QStringLiteral("/org/freedesktop/login1");
const QString kManager = QStringLiteral("org.freedesktop.login1.Manager");

struct SessionManager
{
    const char *service;
    const char *path;
    const char *interface;
    const char *method;
    QVariantList args;
};

// The desktops' own session managers, asked in turn to log off without asking
// the user again (the count-down has asked already).
QList<SessionManager> sessionManagers()
{
    return {{"org.gnome.SessionManager",
             "/org/gnome/SessionManager",
             "org.gnome.SessionManager",
             "Logout",
             {QVariant::fromValue(uint(1))}},
            {"org.kde.Shutdown", "/Shutdown", "org.kde.Shutdown", "logout", {}},
            {"org.xfce.SessionManager",
             "/org/xfce/SessionManager",
             "org.xfce.Session.Manager",
             "Logout",
             {false, true}}};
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
        if (!connection.isConnected()) {
            answered({false, {}, connection.lastError().message()});
            return;
        }
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message.setArguments(args);
        message.setInteractiveAuthorizationAllowed(true);
        auto *watcher = new QDBusPendingCallWatcher(connection.asyncCall(message));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [answered](QDBusPendingCallWatcher *w) {
                             const QDBusMessage reply = w->reply();
                             if (reply.type() == QDBusMessage::ErrorMessage)
                                 answered({false, {}, reply.errorMessage()});
                             else
                                 answered({true, reply.arguments(), {}});
                             w->deleteLater();
                         });
    }
};

class RealSessionControl : public SessionControl
{
public:
    RealSessionControl()
        : mControl(mBus)
    {}
    void ExitWindowsSession(int mode, Done done) override
    {
        mControl.ExitWindowsSession(mode, std::move(done));
    }

private:
    QtDBusCaller mBus;
    Login1SessionControl mControl;
};

} // namespace

Login1SessionControl::Login1SessionControl(DBusCaller &bus)
    : mBus(bus)
{}

void Login1SessionControl::ExitWindowsSession(int mode, Done done)
{
    if (mode == LogOff) {
        logOff(0, std::move(done));
        return;
    }
    const PowerMethod m = powerMethod(mode);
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
                  mBus.call(DBusCaller::Bus::System, kLogin1, kLogin1Path, kManager, m.act, {true},
                            [done](const DBusCaller::Reply &r) { done(r.ok ? 0 : 2); });
              });
}

void Login1SessionControl::logOff(int managerIndex, Done done)
{
    const QList<SessionManager> managers = sessionManagers();
    if (managerIndex >= managers.size()) {
        terminateOwnSession(std::move(done));
        return;
    }
    const SessionManager &m = managers.at(managerIndex);
    mBus.call(DBusCaller::Bus::Session, QString::fromLatin1(m.service), QString::fromLatin1(m.path),
              QString::fromLatin1(m.interface), QString::fromLatin1(m.method), m.args,
              [this, managerIndex, done](const DBusCaller::Reply &r) {
                  if (r.ok)
                      done(0);
                  else
                      logOff(managerIndex + 1, done);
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
    const char *const calls[] = {
        "log off: the desktop's session manager, else org.freedesktop.login1.Manager."
        "TerminateSession",
        "org.freedesktop.login1.Manager.PowerOff(true)",
        "org.freedesktop.login1.Manager.Reboot(true)"};
    const int i = mode >= LogOff && mode <= Restart ? mode : Restart;
    std::fprintf(stdout, "velmora: session dry run: ExitWindowsSession(%d): %s\n", mode, calls[i]);
    std::fflush(stdout);
    done(0);
}

std::unique_ptr<SessionControl> MakeSessionControl()
{
    if (qEnvironmentVariable("VELMORA_SESSION_DRYRUN") == QLatin1String("1"))
        return std::make_unique<DryRunSessionControl>();
    return std::make_unique<RealSessionControl>();
}
