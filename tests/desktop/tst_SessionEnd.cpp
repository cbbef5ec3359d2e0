#include "platform/DesktopWindows.h"
#include "platform/SessionEndPasses.h"

#include "support/FakeSessionControl.h"
#include "support/TestRegistry.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// The passes that end the session, on a real X display under a window
// manager, against another program that shows a main window, a dialog for it,
// a dock window and a window that refuses to close.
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

    std::unique_ptr<DesktopWindows> mDesktop;
    std::unique_ptr<QWidget> mOwn;
    std::unique_ptr<QProcess> mVictims;
    QStringList mVictimLines;
};

namespace {

// Short pauses: the order of the passes is what is checked here.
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

void tst_SessionEnd::init()
{
    mVictimLines.clear();
    mVictims = std::make_unique<QProcess>();
    connect(mVictims.get(), &QProcess::readyReadStandardOutput, this, [this] {
        while (mVictims->canReadLine())
            mVictimLines << QString::fromLatin1(mVictims->readLine()).trimmed();
    });
    mVictims->start(QStringLiteral(VELMORA_SESSION_VICTIMS), {});
    QVERIFY(mVictims->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(mVictimLines.contains(QStringLiteral("ready")), 10000);
    // This program's own window is on the same display the whole time.
    mOwn = std::make_unique<QWidget>();
    mOwn->setWindowTitle(QStringLiteral("Session ender"));
    mOwn->show();
    QTRY_COMPARE_WITH_TIMEOUT(victimWindows().size(), 4, 10000);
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
    if (mVictims && mVictims->state() != QProcess::NotRunning) {
        mVictims->kill();
        mVictims->waitForFinished();
    }
    mVictims.reset();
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

    FakeSessionControl end;
    QStringList lines;
    SessionEndPasses passes(mDesktop.get(), nullptr, end, true, kShort,
                            [&lines](const QString &line) { lines << line; });
    int result = -1;
    passes.ExitWindowsSession(SessionControl::ShutDown, [&result](int r) { result = r; });
    QTRY_COMPARE(result, 0);
    QCOMPARE(end.modes, QList<int>{SessionControl::ShutDown});

    const QMap<int, QStringList> expected{
        {1, {"Victim dialog"}},
        {2, {"Victim main", "Victim refuser"}},
        {3, {}},
        {4, {"Victim dialog"}},
        {5, {victim}},
    };
    // The group's tests share one desktop, so what another program shows
    // there is listed too; only the victims' windows and process are ours.
    QMap<int, QStringList> ours = byPass(lines);
    for (QStringList &names : ours) {
        names.removeIf([&victim](const QString &name) {
            return !name.startsWith(QLatin1String("Victim ")) && name != victim;
        });
    }
    QCOMPARE(ours, expected);
    // Nothing was asked to close and nothing ended.
    QCOMPARE(victimWindows().size(), 4);
    QCOMPARE(mVictims->state(), QProcess::Running);
    QCOMPARE(mVictimLines, QStringList{"ready"});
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
    QVERIFY(mOwn->isVisible());
    for (const TopWindow &w : mDesktop->TopWindows())
        QVERIFY2(!w.title.startsWith(QLatin1String("Victim")), qPrintable(w.title));
}

VELMORA_TEST(tst_SessionEnd)
#include "tst_SessionEnd.moc"
