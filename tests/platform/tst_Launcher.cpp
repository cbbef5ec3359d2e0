#include "platform/Launcher.h"

#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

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

VELMORA_TEST(tst_Launcher)
#include "tst_Launcher.moc"
