/*
 * Drives Login1SessionControl and QuerySessionManager against a fake bus that logs every call as
 * one line and answers from a per-method script, then compares the logged lines and the reported
 * result. The rows show the order: the desktop managers are tried one after another while each is
 * absent, and logind is asked only when none of them is there. For power off and restart, logind's
 * Can answer decides whether the action itself is called. Results are 0 when the action went
 * through, 1 when logind reports it unavailable, and 2 when a reply is an error or logind is
 * absent.
 */
#include "support/TestRegistry.h"

#include "platform/SessionControl.h"

#include <QtTest>

// Ending the session over a recording bus: which calls each mode makes, and
// what each answer gives.
class tst_SessionControl : public QObject
{
    Q_OBJECT
private slots:
    void callsPerMode_data();
    void callsPerMode();
    void sessionQueryAsksTheManagerThatIsThere();
};

namespace {

// Answers each call from a script keyed by method: "" or a value answers,
// "!name" is an error of that name. Methods not in the script belong to
// services that are not there.
class RecordingBus : public DBusCaller
{
public:
    // Each call is logged before it is answered, so the log also holds the call whose reply ended
    // the chain.
    void call(Bus bus, const QString &service, const QString &path, const QString &interface,
              const QString &method, const QVariantList &args, Answered answered) override
    {
        QStringList shown;
        for (const QVariant &a : args)
            shown << a.toString();
        calls << QStringLiteral("%1 %2 %3 %4.%5(%6)")
                     .arg(bus == Bus::System ? "system" : "session", service, path, interface,
                          method, shown.join(','));
        // An unscripted method gets ServiceUnknown, as if its service were not on the bus; a "!"
        // answer is an error reply named by the text after the "!", and any other answer is a
        // success carrying no value when empty, else that one string.
        const QString answer =
            script.value(method, QStringLiteral("!org.freedesktop.DBus.Error.ServiceUnknown"));
        if (answer.startsWith('!'))
            answered({false, {}, QStringLiteral("no"), answer.mid(1)});
        else
            answered({true, answer.isEmpty() ? QVariantList{} : QVariantList{answer}, {}});
    }
    QStringList calls;
    QHash<QString, QString> script;
};

// Prefixes of the logged lines for logind and the three desktop managers; a row appends the method
// and its arguments, e.g. G + "Logout(1)".
const QString L = QStringLiteral("system org.freedesktop.login1 /org/freedesktop/login1 "
                                 "org.freedesktop.login1.Manager.");
const QString G = QStringLiteral(
    "session org.gnome.SessionManager /org/gnome/SessionManager org.gnome.SessionManager.");
const QString K = QStringLiteral("session org.kde.Shutdown /Shutdown org.kde.Shutdown.");
const QString X = QStringLiteral(
    "session org.xfce.SessionManager /org/xfce/SessionManager org.xfce.Session.Manager.");

// The three desktops' managers asked in turn, none of them there.
QStringList noManager(int mode)
{
    // Rows use mode 0 for log off, 1 for power off and 2 for restart; any other mode gets the
    // restart calls.
    switch (mode) {
    case 0:
        return {G + "Logout(1)", K + "logout()", X + "Logout(false,true)"};
    case 1:
        return {G + "RequestShutdown()", K + "logoutAndShutdown()", X + "Shutdown(true)"};
    default:
        return {G + "RequestReboot()", K + "logoutAndReboot()", X + "Restart(true)"};
    }
}

} // namespace

void tst_SessionControl::callsPerMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("script"); // method=answer; "!" an error reply
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("result");
    QTest::newRow("power off through the desktop")
        << 1 << QStringList{"RequestShutdown="} << QStringList{G + "RequestShutdown()"} << 0;
    QTest::newRow("restart through the second desktop")
        << 2 << QStringList{"logoutAndReboot="}
        << QStringList{G + "RequestReboot()", K + "logoutAndReboot()"} << 0;
    // AccessDenied is an answer, not an absence: the chain stops at the first manager with 2, and
    // neither the other desktops nor logind are asked.
    QTest::newRow("the desktop's no is not gone around")
        << 2 << QStringList{"RequestReboot=!org.freedesktop.DBus.Error.AccessDenied"}
        << QStringList{G + "RequestReboot()"} << 2;
    QTest::newRow("power off, no desktop manager")
        << 1 << QStringList{"CanPowerOff=yes", "PowerOff="}
        << noManager(1) + QStringList{L + "CanPowerOff()", L + "PowerOff(true)"} << 0;
    // A "challenge" answer still leads to PowerOff(true), just as "yes" does.
    QTest::newRow("power off asks")
        << 1 << QStringList{"CanPowerOff=challenge", "PowerOff="}
        << noManager(1) + QStringList{L + "CanPowerOff()", L + "PowerOff(true)"} << 0;
    QTest::newRow("power off no") << 1 << QStringList{"CanPowerOff=no"}
                                  << noManager(1) + QStringList{L + "CanPowerOff()"} << 1;
    QTest::newRow("reboot na") << 2 << QStringList{"CanReboot=na"}
                               << noManager(2) + QStringList{L + "CanReboot()"} << 1;
    QTest::newRow("reboot refused")
        << 2 << QStringList{"CanReboot=yes", "Reboot=!org.freedesktop.DBus.Error.AccessDenied"}
        << noManager(2) + QStringList{L + "CanReboot()", L + "Reboot(true)"} << 2;
    // With an empty script logind is unknown too, so the chain ends after CanReboot with 2.
    QTest::newRow("no logind") << 2 << QStringList{}
                               << noManager(2) + QStringList{L + "CanReboot()"} << 2;
    QTest::newRow("log off through the desktop")
        << 0 << QStringList{"Logout="} << QStringList{G + "Logout(1)"} << 0;
    QTest::newRow("log off through our logind session")
        << 0 << QStringList{"TerminateSession="}
        << noManager(0) +
               QStringList{L + "TerminateSession(" + qEnvironmentVariable("XDG_SESSION_ID") + ")"}
        << 0;
}

void tst_SessionControl::callsPerMode()
{
    QFETCH(int, mode);
    QFETCH(QStringList, script);
    QFETCH(QStringList, calls);
    QFETCH(int, result);
    RecordingBus bus;
    // section(..., 1) keeps everything after the first '=', so the error text after
    // "RequestReboot=" stays whole.
    for (const QString &s : script)
        bus.script.insert(s.section('=', 0, 0), s.section('=', 1));
    Login1SessionControl control(bus);
    // The fake answers inside call(), so the chain has ended by the time ExitWindowsSession
    // returns; -1 left here means the callback never ran.
    int got = -1;
    control.ExitWindowsSession(mode, [&](int r) { got = r; });
    QCOMPARE(bus.calls, calls);
    QCOMPARE(got, result);
}

void tst_SessionControl::sessionQueryAsksTheManagerThatIsThere()
{
    RecordingBus bus;
    QString answer = QStringLiteral("unanswered");
    // With nothing scripted every manager is absent, and the answer is an empty string rather than
    // the "unanswered" it started as.
    QuerySessionManager(bus, [&](const QString &a) { answer = a; });
    QCOMPARE(answer, QString());
    bus.calls.clear();
    // Once canShutdown answers, the query reports that manager and its answer after exactly two
    // calls.
    bus.script.insert(QStringLiteral("canShutdown"), QStringLiteral("true"));
    QuerySessionManager(bus, [&](const QString &a) { answer = a; });
    QCOMPARE(answer, QStringLiteral("org.kde.ksmserver answers true"));
    QCOMPARE(bus.calls.size(), 2);
}

VELMORA_TEST(tst_SessionControl)
#include "tst_SessionControl.moc"
