#include "platform/AfterFirstPaint.h"

#include "support/TestRegistry.h"
#include "support/TestTime.h"

#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QtTest>

// Work a window's start leaves for after its first paint runs once, after
// that paint, and always: at once for a window not on screen, never for one
// that is gone.
class tst_AfterFirstPaint : public QObject
{
    Q_OBJECT
private slots:
    void workRunsOnceAfterTheWindowIsOnScreen_data();
    void workRunsOnceAfterTheWindowIsOnScreen();
    void workOfAWindowThatIsGoneNeverRuns();
};

void tst_AfterFirstPaint::workRunsOnceAfterTheWindowIsOnScreen_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden") << false;
}

void tst_AfterFirstPaint::workRunsOnceAfterTheWindowIsOnScreen()
{
    QFETCH(bool, shown);
    QWidget window;
    window.resize(200, 100);
    if (shown)
        window.show();
    int runs = 0;
    bool exposedWhenRun = false;
    AfterFirstPaint::Run(&window, [&] {
        ++runs;
        exposedWhenRun = window.windowHandle() && window.windowHandle()->isExposed();
    });
    const QPointer<AfterFirstPaint> pending = window.findChild<AfterFirstPaint *>();
    QVERIFY(pending);
    // Never inside the start that asks for it.
    QCOMPARE(runs, 0);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, TestTime::scaled(5000));
    QCOMPARE(exposedWhenRun, shown);
    // Once: nothing is left that could run it again.
    QTRY_VERIFY_WITH_TIMEOUT(!pending, TestTime::scaled(5000));
    QCOMPARE(runs, 1);
}

void tst_AfterFirstPaint::workOfAWindowThatIsGoneNeverRuns()
{
    auto *window = new QWidget;
    window->show();
    int runs = 0;
    AfterFirstPaint::Run(window, [&] { ++runs; });
    const QPointer<AfterFirstPaint> pending = window->findChild<AfterFirstPaint *>();
    QVERIFY(pending);
    delete window;
    // What would have run it went with the window.
    QVERIFY(!pending);
    QCOMPARE(runs, 0);
}

VELMORA_TEST(tst_AfterFirstPaint)
#include "tst_AfterFirstPaint.moc"
