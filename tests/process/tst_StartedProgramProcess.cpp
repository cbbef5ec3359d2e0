#include "platform/ProgramSpawner.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"
#include "support/TestTime.h"
#include "support/VelmoraProcess.h"

#include <QDir>
#include <QtTest>

#include <csignal>

// A program the real copy starts (here the one its reminder runs) is the
// user's to end: it starts with no signal blocked or ignored, and the copy
// itself blocks the termination signals on none of its threads, so whatever
// else starts a program from it (the desktop's opener, a library) passes
// none on.
class tst_StartedProgramProcess : public QObject
{
    Q_OBJECT
private slots:
    void reminderProgramEndsOnTermination();
};

namespace {

// The C library's own two signals (32 and 33), which a start through
// posix_spawn leaves ignored and the library of the new program sets up itself.
constexpr quint64 kLibrarySignals = quint64(3) << 31;
constexpr quint64 kTermination = (quint64(1) << (SIGTERM - 1)) | (quint64(1) << (SIGINT - 1));

// The masks of /proc/<path>/status, by field ("SigBlk" ...).
QHash<QByteArray, quint64> masksOf(const QString &path)
{
    QHash<QByteArray, quint64> out;
    QFile status(QStringLiteral("/proc/%1/status").arg(path));
    if (!status.open(QIODevice::ReadOnly))
        return out;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("Sig") && line.indexOf(':') == 6)
            out.insert(line.left(6), line.mid(7).trimmed().toULongLong(nullptr, 16));
    }
    return out;
}

} // namespace

void tst_StartedProgramProcess::reminderProgramEndsOnTermination()
{
    VelmoraProcess copy(TestNetwork::address(51), TestNetwork::address(51));
    const QString report = copy.home() + QStringLiteral("/started-pid");
    QProcessEnvironment env = copy.process().processEnvironment();
    env.insert(QStringLiteral("VELMORA_WAITING_REPORT"), report);
    copy.process().setProcessEnvironment(env);
    // The copy starts with every signal at its default, whatever this test
    // was started with: what it passes on is its own doing.
    copy.process().setChildProcessModifier(ProgramSpawner::ResetSignalsInChild);

    // A "Run application" reminder at the first whole minute at least 15 s
    // away, time enough for the copy to start and take up its reminders.
    const QDateTime now = QDateTime::currentDateTime();
    QDateTime due = now.addSecs(75);
    due.setTime(QTime(due.time().hour(), due.time().minute()));
    if (now.secsTo(due) > 75)
        due = due.addSecs(-60);
    const QString program = QStringLiteral(VELMORA_BINARY_DIR "/bin/velmora_waiting_program");
    const QByteArray row =
        QLocale::c().toString(due, QStringLiteral("MM/dd/yyyy hh:mm:ss AP")).toLatin1() +
        "\x81\x81\x81\x81" + QFile::encodeName(program) +
        "\x81"
        "2\x81\x81"
        "0\r\n";
    const QString dataHome = copy.home() + QStringLiteral("/.local/share/Velmora");
    QVERIFY(QDir().mkpath(dataHome));
    QFile rows(dataHome + QStringLiteral("/VL004.dat"));
    QVERIFY(rows.open(QIODevice::WriteOnly) && rows.write(row) == row.size());
    rows.close();
    QDir().mkpath(copy.home() + QStringLiteral("/.config/Velmora"));
    QFile ini(copy.settingsFile());
    QVERIFY(ini.open(QIODevice::WriteOnly) && ini.write("[Settings]\nFirstRun=Ok\n") > 0);
    ini.close();

    QVERIFY(copy.start({QStringLiteral("/m")}));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report),
                             int(now.msecsTo(due)) + TestTime::program(15000));
    QFile pidFile(report);
    QVERIFY(pidFile.open(QIODevice::ReadOnly));
    const qint64 pid = pidFile.readAll().trimmed().toLongLong();
    QVERIFY(pid > 0);
    const QHash<QByteArray, quint64> started = masksOf(QString::number(pid));
    QCOMPARE(started.value("SigBlk", ~0ull), 0ull);
    QCOMPARE(started.value("SigIgn", ~0ull) & ~kLibrarySignals, 0ull);

    // The copy: no thread blocks the termination signals, nothing is
    // ignored, and it catches them to end in its own order.
    const QString self = QString::number(copy.processId());
    const QHash<QByteArray, quint64> own = masksOf(self);
    QCOMPARE(own.value("SigIgn", ~0ull) & ~kLibrarySignals, 0ull);
    QCOMPARE(own.value("SigCgt") & kTermination, kTermination);
    const QStringList threads = QDir(QStringLiteral("/proc/%1/task").arg(self))
                                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QVERIFY(!threads.isEmpty());
    for (const QString &thread : threads) {
        const QHash<QByteArray, quint64> masks = masksOf(self + QStringLiteral("/task/") + thread);
        QVERIFY2(masks.contains("SigBlk") && (masks.value("SigBlk") & kTermination) == 0,
                 qPrintable(thread));
    }

    // A real kill ends it, and the copy takes its end: nothing is left.
    QCOMPARE(::kill(pid_t(pid), SIGTERM), 0);
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(pid), 0) != 0 && errno == ESRCH, TestTime::program(5000));
    copy.terminate();
    QVERIFY(copy.waitForFinished(TestTime::program(10000)));
}

VELMORA_TEST(tst_StartedProgramProcess)
#include "tst_StartedProgramProcess.moc"
