#include "platform/Launcher.h"

#include "support/TestRegistry.h"
#include "support/TestTime.h"

#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Watched programs (the pop-ups) start from a thread of the launcher's own.
class tst_Launcher : public QObject
{
    Q_OBJECT
private slots:
    void watchedProgramEndsReapedAndWithoutOurDescriptors();
    void programThatCannotStartEndsAtOnce();
    void startedProgramEndsOnTermination_data();
    void startedProgramEndsOnTermination();
};

void tst_Launcher::watchedProgramEndsReapedAndWithoutOurDescriptors()
{
    QTemporaryDir dir;
    // A descriptor the program would inherit if nothing closed it.
    const int inherited = socket(AF_INET, SOCK_DGRAM, 0);
    QVERIFY(inherited >= 0 && !(fcntl(inherited, F_GETFD) & FD_CLOEXEC));
    const QString report = dir.filePath(QStringLiteral("report"));
    // It runs behind this program (niceness 10), in a process group of its
    // own but in this session's scheduling group, where the kernel has them.
    const QString script =
        QStringLiteral("if [ -e /proc/self/fd/%1 ]; then echo open; else echo closed; fi > '%2'; "
                       "echo $$ >> '%2'; cut -d' ' -f5,19 /proc/$$/stat >> '%2'; "
                       "cat /proc/$$/autogroup 2>/dev/null | cut -d' ' -f1 >> '%2'")
            .arg(inherited)
            .arg(report);

    DesktopLauncher launcher;
    int ended = 0;
    QVERIFY(launcher.startWatched(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script},
                                  [&] { ++ended; }));
    QTRY_COMPARE(ended, 1);
    ::close(inherited);

    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    QCOMPARE(lines.value(0), QByteArray("closed"));
    // Our child, and its exit was taken: nothing is left to wait for.
    const pid_t pid = pid_t(lines.value(1).toLongLong());
    QVERIFY(pid > 0);
    QCOMPARE(::waitpid(pid, nullptr, WNOHANG), -1);
    QCOMPARE(errno, ECHILD);
    QCOMPARE(lines.value(2), QByteArray::number(pid) + " 10");
    QFile ours(QStringLiteral("/proc/self/autogroup"));
    const QByteArray ourGroup =
        ours.open(QIODevice::ReadOnly) ? ours.readAll().split(' ').value(0) : QByteArray();
    QCOMPARE(lines.value(3), ourGroup);
}

void tst_Launcher::programThatCannotStartEndsAtOnce()
{
    QTemporaryDir dir;
    DesktopLauncher launcher;
    bool ended = false;
    // The start finishes on another thread; its failure still frees the caller's slot.
    QVERIFY(
        launcher.startWatched(dir.filePath(QStringLiteral("missing")), {}, [&] { ended = true; }));
    QTRY_VERIFY(ended);
}

namespace {

constexpr qint64 kLibrarySignals = qint64(3) << 31;

// A field of /proc/PID/status as a mask ("SigBlk", "SigIgn"); -1 when unread.
qint64 signalMask(qint64 pid, const QByteArray &field)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field + ':'))
            return qint64(line.mid(field.size() + 1).trimmed().toULongLong(nullptr, 16));
    }
    return -1;
}

// This process at its most awkward for a program it starts: the termination
// signals blocked (as a program that takes them through a descriptor does)
// and others ignored, on every thread made while it lasts.
class AwkwardSignals
{
public:
    AwkwardSignals()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        pthread_sigmask(SIG_BLOCK, &set, &mMask);
        mHangUp = std::signal(SIGHUP, SIG_IGN);
        mPipe = std::signal(SIGPIPE, SIG_IGN);
    }
    ~AwkwardSignals()
    {
        std::signal(SIGPIPE, mPipe);
        std::signal(SIGHUP, mHangUp);
        pthread_sigmask(SIG_SETMASK, &mMask, nullptr);
    }

private:
    sigset_t mMask;
    sighandler_t mHangUp;
    sighandler_t mPipe;
};

} // namespace

void tst_Launcher::startedProgramEndsOnTermination_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("program") << "program";
    QTest::newRow("document") << "document";
    QTest::newRow("pop-up") << "pop-up";
}

// Every way the launcher starts something (a program, a document or page
// through the desktop's opener, a pop-up) gives the program the default of
// every signal: SIGTERM and Ctrl+C end it, whatever this process blocks or
// ignores.
void tst_Launcher::startedProgramEndsOnTermination()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("pid"));
    const QString program = QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora_waiting_program");
    // The desktop's opener, as the launcher finds it on the PATH.
    QVERIFY(QFile::link(program, dir.filePath(QStringLiteral("xdg-open"))));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
    qputenv("VELMORA_WAITING_REPORT", QFile::encodeName(report));
    // Put back once the launcher and its thread are gone.
    const auto restore = qScopeGuard([&] {
        qputenv("PATH", path);
        qunsetenv("VELMORA_WAITING_REPORT");
    });

    {
        const AwkwardSignals awkward;
        DesktopLauncher launcher;
        bool started = false;
        if (how == QLatin1String("program"))
            started = launcher.startProgram(program, {});
        else if (how == QLatin1String("document"))
            started =
                launcher.openUrl(QUrl::fromLocalFile(dir.filePath(QStringLiteral("plan.txt"))));
        else
            started = launcher.startWatched(program, {}, {});
        QVERIFY(started);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), TestTime::scaled(5000));
        QFile file(report);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const qint64 pid = file.readAll().trimmed().toLongLong();
        QVERIFY(pid > 0);
        QCOMPARE(signalMask(pid, "SigBlk"), 0);
        // But for the C library's own two (32 and 33), which a start through
        // posix_spawn leaves ignored and the library of the new program sets
        // up for itself.
        QCOMPARE(signalMask(pid, "SigIgn") & ~kLibrarySignals, 0);
        QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
        // It ends and is reaped (the launcher is its parent): nothing is left.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0 && errno == ESRCH,
                                 TestTime::scaled(5000));
    }
}

VELMORA_TEST(tst_Launcher)
#include "tst_Launcher.moc"
