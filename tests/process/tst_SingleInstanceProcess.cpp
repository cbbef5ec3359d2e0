/*
 * Runs the real program as child processes to check how one copy treats a later start of the same
 * user, how it behaves while stopped, where it puts its socket without a session runtime folder,
 * and how termination signals end it. The helpers find the socket a running copy creates in its
 * runtime folder, read the settings file, and read the kernel's caught-signal mask from /proc.
 * Each test waits on one of these signs rather than on fixed sleeps. Every timeout passes through
 * TestTime::program.
 */
#include "platform/SingleInstance.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSettings>
#include <QtTest>

#include <signal.h>

class tst_SingleInstanceProcess : public QObject
{
    Q_OBJECT
private slots:
    void secondStartHandsOverAndEnds();
    void stalledFirstCopyKeepsItsSocket();
    void withoutSessionRuntimeFolderTheSocketStaysWithTheUser();
    void terminationRunsTheExitOrder();
    void terminationEndsTheStartUpErrorBox_data();
    void terminationEndsTheStartUpErrorBox();
};

namespace {
QString socketOf(const VelmoraProcess &p)
{
    // QDir::System is needed because a socket is neither a file nor a folder to QDir's default
    // filter, so without it the list stays empty.
    const QStringList names =
        QDir(p.runtimeFolder()).entryList({QStringLiteral("velmora-*.sock")}, QDir::System);
    // Gives the full path of the first match, or an empty string while no socket exists yet.
    return names.isEmpty() ? QString() : p.runtimeFolder() + QLatin1Char('/') + names.first();
}

QByteArray contentOf(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file reads as empty, so a caller polling for a section sees false
    // rather than an error.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Started, listening for later starts, and its main window stored: the running
// copy writes that once its settings reach the disk.
bool startUntilItsWindowIsUp(VelmoraProcess &copy)
{
    // The conditions stop at the first false: the socket wait starts only after a launch, and the
    // settings wait only once the socket exists.
    return copy.start() &&
           QTest::qWaitFor([&] { return !socketOf(copy).isEmpty(); }, TestTime::program(10000)) &&
           QTest::qWaitFor([&] { return contentOf(copy.settingsFile()).contains("[Previous]"); },
                           TestTime::program(10000));
}
// The program has reached its own code once it catches the termination
// signals; a signal sent earlier would end it the default way.
bool catchesTermination(const VelmoraProcess &p)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(p.processId()));
    // A process that has ended, or whose status cannot be opened, counts as not catching.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGTERM - 1)) & 1;
    }
    return false;
}
} // namespace

void tst_SingleInstanceProcess::secondStartHandsOverAndEnds()
{
    VelmoraProcess first(TestNetwork::address(21), TestNetwork::address(21));
    QVERIFY(startUntilItsWindowIsUp(first));
    const QByteArray settingsBefore = contentOf(first.settingsFile());

    VelmoraProcess second(TestNetwork::address(21), TestNetwork::address(21), &first);
    QVERIFY(second.start());
    // The second start must end with code 0 while the first keeps running and its settings file
    // stays byte for byte as it was.
    QVERIFY(second.waitForFinished(TestTime::program(10000)));
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(first.process().state(), QProcess::Running);
    QCOMPARE(contentOf(first.settingsFile()), settingsBefore);

    first.terminate();
    QVERIFY(first.waitForFinished(TestTime::program(10000)));
}

void tst_SingleInstanceProcess::stalledFirstCopyKeepsItsSocket()
{
    VelmoraProcess first(TestNetwork::address(23), TestNetwork::address(23));
    QVERIFY(startUntilItsWindowIsUp(first));
    const QString socket = socketOf(first);
    const pid_t pid = pid_t(first.process().processId());

    // The second start waits for an answer that cannot come while the first is
    // stopped; the stall lasts until the second has given up and ended.
    QVERIFY(::kill(pid, SIGSTOP) == 0);
    // The timer starts right after the stop, so the elapsed time covers the whole stall.
    QElapsedTimer stalled;
    stalled.start();
    VelmoraProcess second(TestNetwork::address(23), TestNetwork::address(23), &first);
    const bool secondEnded = second.start() && second.waitForFinished(TestTime::program(20000));
    // Time and socket are read before SIGCONT, so they describe the stall, and the resume comes
    // before any QVERIFY, so a failed check cannot leave the first copy stopped.
    const qint64 stall = stalled.elapsed();
    const bool socketKept = QFileInfo::exists(socket);
    ::kill(pid, SIGCONT);
    QVERIFY(secondEnded);
    // At least 2 s shows the second start waited on the stopped copy before ending.
    QVERIFY2(stall >= 2000, QByteArray::number(stall).constData());
    QCOMPARE(second.process().exitCode(), 0);
    QVERIFY(socketKept);

    // Resumed, the first copy still owns its socket and brings its window forward.
    QCOMPARE(first.process().state(), QProcess::Running);
    QVERIFY(QFileInfo::exists(socket));
    SingleInstance later(socket);
    // A further client on the same path gets an answer, so the resumed copy serves its socket
    // again.
    QCOMPARE(later.activatePrevious(5000), SingleInstance::Previous::Answered);
    QCOMPARE(first.process().state(), QProcess::Running);

    first.terminate();
    QVERIFY(first.waitForFinished(TestTime::program(10000)));
}

void tst_SingleInstanceProcess::withoutSessionRuntimeFolderTheSocketStaysWithTheUser()
{
    VelmoraProcess first(TestNetwork::address(24), TestNetwork::address(24));
    VelmoraProcess second(TestNetwork::address(24), TestNetwork::address(24), &first);
    // Both copies lose the same variables, so each falls back to the folder under the home and can
    // find the other there.
    for (VelmoraProcess *copy : {&first, &second}) {
        QProcessEnvironment env = copy->process().processEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.remove(QStringLiteral("XDG_CACHE_HOME"));
        copy->process().setProcessEnvironment(env);
    }
    const QString folder = first.home() + QStringLiteral("/.cache/Velmora/run");
    QVERIFY(first.start());
    QVERIFY(QTest::qWaitFor(
        [&] {
            return !QDir(folder)
                        .entryList({QStringLiteral("velmora-*.sock")}, QDir::System)
                        .isEmpty();
        },
        TestTime::program(10000)));
    // Masking out the user bits leaves the owner, group and other bits; equality with owner rwx
    // means the owner has full access and nobody else has any.
    QCOMPARE(QFileInfo(folder).permissions() &
                 ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(second.start());
    QVERIFY(second.waitForFinished(TestTime::program(10000)));
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(first.process().state(), QProcess::Running);
    first.terminate();
    QVERIFY(first.waitForFinished(TestTime::program(10000)));
}

void tst_SingleInstanceProcess::terminationRunsTheExitOrder()
{
    VelmoraProcess copy(TestNetwork::address(22), TestNetwork::address(22));
    QVERIFY(copy.start());
    QVERIFY(QTest::qWaitFor([&] { return !socketOf(copy).isEmpty(); }, TestTime::program(10000)));
    copy.terminate();
    QVERIFY(copy.waitForFinished(TestTime::program(10000)));
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process().exitCode(), 0);
    // The file is read only after the process has ended, so it shows what the exit wrote.
    QSettings settings(copy.settingsFile(), QSettings::IniFormat);
    QCOMPARE(settings.value(QStringLiteral("Previous/Previous")).toString(), QStringLiteral("0"));
    QCOMPARE(settings.value(QStringLiteral("Installation/Started")).toString(),
             QStringLiteral("1"));
}

void tst_SingleInstanceProcess::terminationEndsTheStartUpErrorBox_data()
{
    QTest::addColumn<int>("signal");
    // One row for each termination signal the program is expected to catch.
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
}

void tst_SingleInstanceProcess::terminationEndsTheStartUpErrorBox()
{
    QFETCH(int, signal);
    // A runtime folder open to others stops the start with an error box that
    // waits for the user; a termination request must end it all the same.
    VelmoraProcess copy(TestNetwork::address(25), TestNetwork::address(25));
    // Giving others read, write and exec access to the runtime folder is what stops the start with
    // the error box.
    QVERIFY(QFile::setPermissions(copy.runtimeFolder(), QFile::ReadOwner | QFile::WriteOwner |
                                                            QFile::ExeOwner | QFile::ReadOther |
                                                            QFile::WriteOther | QFile::ExeOther));
    QVERIFY(copy.start());
    // Sending too early would end the process with the default action, which shows up as a crash
    // exit instead of code 0.
    QVERIFY(QTest::qWaitFor([&] { return catchesTermination(copy); }, TestTime::program(10000)));
    QVERIFY(::kill(pid_t(copy.processId()), signal) == 0);
    QVERIFY(copy.waitForFinished(TestTime::program(10000)));
    QCOMPARE(copy.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(copy.process().exitCode(), 0);
    // Either no settings file exists or it lacks "[Previous]", so the start ended before the
    // window's state was stored.
    QVERIFY(!QFile::exists(copy.settingsFile()) ||
            !contentOf(copy.settingsFile()).contains("[Previous]"));
}

VELMORA_TEST(tst_SingleInstanceProcess)
#include "tst_SingleInstanceProcess.moc"
