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
};

namespace {

// Answers each call from a script keyed by method; unknown methods fail.
class RecordingBus : public DBusCaller
{
public:
    void call(Bus bus, const QString &service, const QString &path, const QString &interface,
              const QString &method, const QVariantList &args, Answered answered) override
    {
        QStringList shown;
        for (const QVariant &a : args)
            shown << a.toString();
        calls << QStringLiteral("%1 %2 %3 %4.%5(%6)")
                     .arg(bus == Bus::System ? "system" : "session", service, path, interface,
                          method, shown.join(','));
        const QString answer = script.value(method, QStringLiteral("!error"));
        if (answer.startsWith('!'))
            answered({false, {}, answer.mid(1)});
        else
            answered({true, answer.isEmpty() ? QVariantList{} : QVariantList{answer}, {}});
    }
    QStringList calls;
    QHash<QString, QString> script;
};

const QString L = QStringLiteral("system org.freedesktop.login1 /org/freedesktop/login1 "
                                 "org.freedesktop.login1.Manager.");

} // namespace

void tst_SessionControl::callsPerMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("script"); // method=answer; "!" an error reply
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<int>("result");
    QTest::newRow("power off") << 1 << QStringList{"CanPowerOff=yes", "PowerOff="}
                               << QStringList{L + "CanPowerOff()", L + "PowerOff(true)"} << 0;
    QTest::newRow("power off asks") << 1 << QStringList{"CanPowerOff=challenge", "PowerOff="}
                                    << QStringList{L + "CanPowerOff()", L + "PowerOff(true)"} << 0;
    QTest::newRow("power off no") << 1 << QStringList{"CanPowerOff=no"}
                                  << QStringList{L + "CanPowerOff()"} << 1;
    QTest::newRow("reboot na") << 2 << QStringList{"CanReboot=na"} << QStringList{L + "CanReboot()"}
                               << 1;
    QTest::newRow("reboot refused") << 2 << QStringList{"CanReboot=yes", "Reboot=!denied"}
                                    << QStringList{L + "CanReboot()", L + "Reboot(true)"} << 2;
    QTest::newRow("no logind") << 2 << QStringList{} << QStringList{L + "CanReboot()"} << 2;
    QTest::newRow("log off through the desktop")
        << 0 << QStringList{"Logout="}
        << QStringList{"session org.gnome.SessionManager /org/gnome/SessionManager "
                       "org.gnome.SessionManager.Logout(1)"}
        << 0;
    QTest::newRow("log off through our logind session")
        << 0 << QStringList{"TerminateSession="}
        << QStringList{"session org.gnome.SessionManager /org/gnome/SessionManager "
                       "org.gnome.SessionManager.Logout(1)",
                       "session org.kde.Shutdown /Shutdown org.kde.Shutdown.logout()",
                       "session org.xfce.SessionManager /org/xfce/SessionManager "
                       "org.xfce.Session.Manager.Logout(false,true)",
                       L + "TerminateSession(" + qEnvironmentVariable("XDG_SESSION_ID") + ")"}
        << 0;
}

void tst_SessionControl::callsPerMode()
{
    QFETCH(int, mode);
    QFETCH(QStringList, script);
    QFETCH(QStringList, calls);
    QFETCH(int, result);
    RecordingBus bus;
    for (const QString &s : script)
        bus.script.insert(s.section('=', 0, 0), s.section('=', 1));
    Login1SessionControl control(bus);
    int got = -1;
    control.ExitWindowsSession(mode, [&](int r) { got = r; });
    QCOMPARE(bus.calls, calls);
    QCOMPARE(got, result);
}

VELMORA_TEST(tst_SessionControl)
#include "tst_SessionControl.moc"
