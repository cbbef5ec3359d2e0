#include "platform/DesktopWindows.h"
#include "platform/SessionEndPasses.h"

#include "support/FakeSessionControl.h"
#include "support/TestRegistry.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The passes that end the session, on a real X display under a window
// manager, against another program that shows a main window, a dialog for it,
// a dock window and a window that refuses to close, and a program whose one
// window refuses to close and names no process.
class tst_SessionEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void dryRunNamesWhatEachPassWouldTouch();
    void passesCloseInTurnAndEndWhatStaysOpen();

private:
    QList<TopWindow> victimWindows();
    std::unique_ptr<QProcess> startVictims(const QStringList &args, QStringList &lines);

    std::unique_ptr<DesktopWindows> mDesktop;
    std::unique_ptr<QWidget> mOwn;
    std::unique_ptr<QProcess> mVictims;
    QStringList mVictimLines;
    std::unique_ptr<QProcess> mSilent; // its window names no process
    QStringList mSilentLines;
};

namespace {

// Short pauses, for the run that closes and ends for real.
const SessionEndPasses::Waits kShort{20, 20, 20, 20, 20};

// The dry run's lines as {pass number: titles or processes it names}.
QMap<int, QStringList> byPass(const QStringList &lines)
{
    const QRegularExpression header(QStringLiteral("pass (\\d)"));
    const QRegularExpression title(QStringLiteral("\"([^\"]*)\""));
    const QRegularExpression pid(QStringLiteral("^  pid (\\d+)"));
    QMap<int, QStringList> out;
    int pass = 0;
    for (QString line : lines) {
        line.remove(QStringLiteral("velmora: session dry run: "));
        if (const auto h = header.match(line); h.hasMatch() && !line.startsWith(' ')) {
            pass = h.captured(1).toInt();
            out[pass];
            continue;
        }
        if (const auto p = pid.match(line); p.hasMatch()) {
            out[pass] << QStringLiteral("pid ") + p.captured(1);
            continue;
        }
        if (const auto t = title.match(line); t.hasMatch())
            out[pass] << t.captured(1);
    }
    for (QStringList &names : out)
        names.sort();
    return out;
}

} // namespace

void tst_SessionEnd::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X11 display with a window manager (tests/desktop/with_desktop.sh)");
    mDesktop = MakeDesktopWindows();
    QVERIFY(mDesktop);
}

std::unique_ptr<QProcess> tst_SessionEnd::startVictims(const QStringList &args, QStringList &lines)
{
    lines.clear();
    auto victims = std::make_unique<QProcess>();
    QProcess *p = victims.get();
    connect(p, &QProcess::readyReadStandardOutput, this, [p, &lines] {
        while (p->canReadLine())
            lines << QString::fromLatin1(p->readLine()).trimmed();
    });
    p->start(QStringLiteral(VELMORA_SESSION_VICTIMS), args);
    return victims;
}

void tst_SessionEnd::init()
{
    mVictims = startVictims({}, mVictimLines);
    mSilent = startVictims({QStringLiteral("--no-pid")}, mSilentLines);
    QVERIFY(mVictims->waitForStarted() && mSilent->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(mVictimLines.contains(QStringLiteral("ready")), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(mSilentLines.contains(QStringLiteral("ready")), 10000);
    // This program's own window is on the same display the whole time.
    mOwn = std::make_unique<QWidget>();
    mOwn->setWindowTitle(QStringLiteral("Session ender"));
    mOwn->show();
    QTRY_COMPARE_WITH_TIMEOUT(victimWindows().size(), 4, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            for (const TopWindow &w : mDesktop->TopWindows()) {
                if (w.title == QLatin1String("Victim without pid"))
                    return true;
            }
            return false;
        }(),
        10000);
    QTRY_VERIFY_WITH_TIMEOUT(
        [this] {
            for (const TopWindow &w : mDesktop->TopWindows()) {
                if (w.title == QLatin1String("Session ender"))
                    return w.own;
            }
            return false;
        }(),
        10000);
}

void tst_SessionEnd::cleanup()
{
    for (auto *victims : {&mVictims, &mSilent}) {
        if (*victims && (*victims)->state() != QProcess::NotRunning) {
            (*victims)->kill();
            (*victims)->waitForFinished();
        }
        victims->reset();
    }
    mOwn.reset();
}

QList<TopWindow> tst_SessionEnd::victimWindows()
{
    QList<TopWindow> out;
    for (const TopWindow &w : mDesktop->TopWindows()) {
        if (w.pid == mVictims->processId())
            out << w;
    }
    return out;
}

void tst_SessionEnd::dryRunNamesWhatEachPassWouldTouch()
{
    const QString victim = QStringLiteral("pid %1").arg(mVictims->processId());
    // The dock is a desktop's panel; the type is what sets it apart.
    bool dockSeen = false;
    for (const TopWindow &w : victimWindows())
        dockSeen |= w.title == QLatin1String("Victim dock") && w.types.contains("DOCK");
    QVERIFY(dockSeen);

    // The X server names the process of the window that does not.
    const QString silent = QStringLiteral("pid %1").arg(mSilent->processId());

    FakeSessionControl end;
    QStringList lines;
    // The real pauses, counted rather than waited for.
    SessionEndPasses passes(mDesktop.get(), nullptr, end, true, {},
                            [&lines](const QString &line) { lines << line; });
    QList<int> pauses;
    passes.setPause([&pauses](int ms, std::function<void()> then) {
        pauses << ms;
        QTimer::singleShot(0, std::move(then));
    });
    int result = -1;
    passes.ExitWindowsSession(SessionControl::ShutDown, [&result](int r) { result = r; });
    QTRY_COMPARE(result, 0);
    QCOMPARE(end.modes, QList<int>{SessionControl::ShutDown});
    // One pause after each pass: 1 s, 8 s, 6 s, 1 s and 4 s.
    QCOMPARE(pauses, (QList<int>{1000, 8000, 6000, 1000, 4000}));

    QMap<int, QStringList> expected{
        {1, {"Victim dialog"}},
        {2, {"Victim main", "Victim refuser", "Victim without pid"}},
        {3, {}},
        {4, {"Victim dialog"}},
        // Each process that is ended with every window it shows, its dock too.
        {5,
         {victim, "Victim dialog", "Victim dock", "Victim main", "Victim refuser", silent,
          "Victim without pid"}},
    };
    expected[5].sort();
    // The group's tests share one desktop, so what another program shows
    // there is listed too; only the victims' windows and processes are ours.
    QMap<int, QStringList> ours = byPass(lines);
    for (QStringList &names : ours) {
        names.removeIf([&victim, &silent](const QString &name) {
            return !name.startsWith(QLatin1String("Victim ")) && name != victim && name != silent;
        });
    }
    QCOMPARE(ours, expected);
    // Nothing was asked to close and nothing ended.
    QCOMPARE(victimWindows().size(), 4);
    QCOMPARE(mVictims->state(), QProcess::Running);
    QCOMPARE(mSilent->state(), QProcess::Running);
    QCOMPARE(mVictimLines, QStringList{"ready"});
    QCOMPARE(mSilentLines, QStringList{"ready"});
}

void tst_SessionEnd::passesCloseInTurnAndEndWhatStaysOpen()
{
    FakeSessionControl end;
    SessionEndPasses passes(mDesktop.get(), nullptr, end, false, kShort);
    int result = -1;
    passes.ExitWindowsSession(SessionControl::LogOff, [&result](int r) { result = r; });
    QTRY_COMPARE_WITH_TIMEOUT(result, 0, 10000);
    QCOMPARE(end.modes, QList<int>{SessionControl::LogOff});
    // The dialog went in the first pass, the main windows in the second; the
    // one that refused was ended with its process, and the dock was never
    // asked to close.
    QTRY_COMPARE(mVictims->state(), QProcess::NotRunning);
    QCOMPARE(mVictims->exitStatus(), QProcess::CrashExit);
    QCOMPARE(mVictimLines,
             (QStringList{"ready", "closed dialog", "closed main", "refused refuser"}));
    // The program that names no process went the same way.
    QTRY_COMPARE(mSilent->state(), QProcess::NotRunning);
    QCOMPARE(mSilent->exitStatus(), QProcess::CrashExit);
    QCOMPARE(mSilentLines, (QStringList{"ready", "refused without pid"}));
    QVERIFY(mOwn->isVisible());
    for (const TopWindow &w : mDesktop->TopWindows())
        QVERIFY2(!w.title.startsWith(QLatin1String("Victim")), qPrintable(w.title));
}

VELMORA_TEST(tst_SessionEnd)
#include "tst_SessionEnd.moc"
