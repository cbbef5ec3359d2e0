/*
 * Checks SessionWindows' pass filters and its choice of processes on hand-built TopWindow values,
 * and runs SessionEndPasses where there are no windows to close. Each filter row checks all three
 * filters at once, so a change to any one of them shows up as a different letter string.
 */
#include "support/TestRegistry.h"

#include "platform/SessionEndPasses.h"
#include "platform/SessionWindows.h"
#include "support/FakeSessionControl.h"

#include <QtTest>

// Which pass takes which window, and which processes the last pass ends,
// decided from the window's properties alone.
class tst_SessionWindows : public QObject
{
    Q_OBJECT
private slots:
    void passesPerWindow_data();
    void passesPerWindow();
    void eachProcessOfThisUserEndsOnce();
    void withoutADesktopOnlyTheSessionEnds();
};

// Needed so QTest::addColumn and QFETCH can carry TopWindow values.
Q_DECLARE_METATYPE(TopWindow)

namespace {

// Each window built here is shown, belongs to this user and to process 4242, so a row differs only
// in what it sets.
TopWindow window(QStringList types, bool transient = false)
{
    TopWindow w;
    w.types = std::move(types);
    w.transient = transient;
    w.pid = 4242;
    w.sameUser = true;
    return w;
}

} // namespace

void tst_SessionWindows::passesPerWindow_data()
{
    QTest::addColumn<TopWindow>("w");
    QTest::addColumn<QString>("filters"); // the filters that take it: S shown, M main, P pop-up
    QTest::newRow("normal") << window({"NORMAL"}) << "SM";
    QTest::newRow("no type") << window({}) << "SM";
    QTest::newRow("dialog") << window({"DIALOG"}) << "SP";
    QTest::newRow("normal standing for another") << window({"NORMAL"}, true) << "SP";
    QTest::newRow("untyped standing for another") << window({}, true) << "SP";
    // A UTILITY listed before NORMAL leaves the window only to the shown pass, and a DOCK keeps it
    // out of every pass even after NORMAL.
    QTest::newRow("tool palette") << window({"UTILITY", "NORMAL"}) << "S";
    QTest::newRow("menu") << window({"POPUP_MENU"}) << "S";
    QTest::newRow("dock") << window({"DOCK"}) << "";
    QTest::newRow("desktop") << window({"DESKTOP"}) << "";
    QTest::newRow("dock preferring another type") << window({"NORMAL", "DOCK"}) << "";
    // Being hidden or being our own outweighs a type that every pass would otherwise take.
    TopWindow hidden = window({"NORMAL"});
    hidden.shown = false;
    QTest::newRow("withdrawn") << hidden << "";
    TopWindow own = window({"DIALOG"});
    own.own = true;
    QTest::newRow("our own") << own << "";
}

void tst_SessionWindows::passesPerWindow()
{
    QFETCH(TopWindow, w);
    QFETCH(QString, filters);
    QString taken;
    if (SessionWindows::IsClosableWindow(w, SessionWindows::Shown))
        taken += 'S';
    if (SessionWindows::IsClosableWindow(w, SessionWindows::Main))
        taken += 'M';
    if (SessionWindows::IsClosableWindow(w, SessionWindows::Popup))
        taken += 'P';
    QCOMPARE(taken, filters);
}

void tst_SessionWindows::eachProcessOfThisUserEndsOnce()
{
    auto of = [](qint64 pid, QStringList types = {"NORMAL"}) {
        TopWindow w = window(std::move(types));
        w.pid = pid;
        return w;
    };
    TopWindow otherUser = of(300);
    otherUser.sameUser = false;
    TopWindow ownProcess = of(77);
    const QList<TopWindow> windows{
        of(100), of(100, {"DIALOG"}), of(200, {"DOCK"}),   otherUser, of(0),
        of(1),   ownProcess,          of(400, {"UTILITY"})};
    // Only pid 100 is ended, and only once for its two windows: 200 has only a dock, 300 is
    // another user's, 0 and 1 are left out, 77 is the caller's own pid, and 400 is already in
    // ended.
    QList<qint64> ended{400};
    QCOMPARE(SessionWindows::ProcessesToEnd(windows, 77, ended), (QList<qint64>{100}));
    // The new pid is appended to the caller's list, which is why the second call returns nothing.
    QCOMPARE(ended, (QList<qint64>{400, 100}));
    // A second look finds nothing new to end.
    QCOMPARE(SessionWindows::ProcessesToEnd(windows, 77, ended), QList<qint64>{});
}

void tst_SessionWindows::withoutADesktopOnlyTheSessionEnds()
{
    FakeSessionControl end;
    end.result = 2;
    QStringList lines;
    SessionEndPasses passes(nullptr, nullptr, end, true, {},
                            [&lines](const QString &line) { lines << line; });
    int result = -1;
    // The mode reaches the session control unchanged, and its result, 2 here, is passed back as
    // the result of the passes.
    passes.ExitWindowsSession(SessionControl::Restart, [&result](int r) { result = r; });
    // At once: there is nothing to close and so nothing to wait for.
    QCOMPARE(result, 2);
    QCOMPARE(end.modes, QList<int>{SessionControl::Restart});
    QCOMPARE(lines, QStringList{"velmora: session dry run: no X11 desktop here: no program is "
                                "asked to close"});
}

VELMORA_TEST(tst_SessionWindows)
#include "tst_SessionWindows.moc"
