#include "platform/InputActivityProbe.h"

#include "support/TestRegistry.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>

// The desktop's input probe where the desktop keeps no idle time (as under
// the offscreen platform): presses and cursor moves count, the wheel does not.
// On an X11 desktop: the server's idle time, and its report of the first
// input after a quiet spell.
class tst_InputActivityProbe : public QObject
{
    Q_OBJECT
private slots:
    void pressesAndMovesCountButNotTheWheel();
    void theDesktopReportsTheFirstInput();
};

void tst_InputActivityProbe::pressesAndMovesCountButNotTheWheel()
{
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        QSKIP("An X11 desktop answers from its own idle time");
    std::unique_ptr<InputActivityProbe> probe = makeDesktopInputProbe();
    QWidget window;
    probe->inputSinceLastCall();
    QVERIFY(!probe->inputSinceLastCall());

    QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    QVERIFY(!probe->inputSinceLastCall());

    QKeyEvent key(QEvent::KeyPress, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QCoreApplication::sendEvent(&window, &key);
    QVERIFY(probe->inputSinceLastCall());
    QVERIFY(!probe->inputSinceLastCall());

    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QVERIFY(probe->inputSinceLastCall());

    QCursor::setPos(QCursor::pos() + QPoint(7, 3));
    QVERIFY(probe->inputSinceLastCall());
    QVERIFY(!probe->inputSinceLastCall());
}

void tst_InputActivityProbe::theDesktopReportsTheFirstInput()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("Only an X11 desktop keeps an idle time");
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("xdotool makes the desktop's input");
    // Input the server counts as the user's, unlike a warp of the pointer.
    int x = 100;
    const auto move = [&] {
        x += 7;
        QCOMPARE(QProcess::execute(xdotool, {QStringLiteral("mousemove"), QString::number(x),
                                             QStringLiteral("200")}),
                 0);
    };
    std::unique_ptr<InputActivityProbe> probe = makeDesktopInputProbe();
    move();
    probe->inputSinceLastCall();
    QVERIFY(probe->quietMilliseconds().has_value());
    // Quiet for a while, as a user away from his desk.
    QTRY_VERIFY_WITH_TIMEOUT((probe->inputSinceLastCall(), *probe->quietMilliseconds() >= 1500),
                             5000);
    QVERIFY(!probe->inputSinceLastCall());

    int reports = 0;
    QVERIFY(probe->callOnNextInput([&reports] { ++reports; }));
    QCOMPARE(reports, 0);
    move();
    QTRY_COMPARE_WITH_TIMEOUT(reports, 1, 5000);
    QVERIFY(probe->inputSinceLastCall());
    QVERIFY(*probe->quietMilliseconds() < 1500);
    // The next input comes a while after this look, as a person's would: the
    // server's idle time, read through a second probe, shows when.
    const qint64 quietAtLook = *probe->quietMilliseconds();
    std::unique_ptr<InputActivityProbe> watch = makeDesktopInputProbe();
    QTRY_VERIFY_WITH_TIMEOUT(
        (watch->inputSinceLastCall(), watch->quietMilliseconds().value_or(0) >= quietAtLook + 100),
        5000);

    // Asked again right after input, it still reports the next one.
    QVERIFY(probe->callOnNextInput([&reports] { ++reports; }));
    move();
    QTRY_COMPARE_WITH_TIMEOUT(reports, 2, 5000);

    // Input since the last look is reported at once; a report taken back
    // never comes.
    QVERIFY(probe->callOnNextInput([&reports] { ++reports; }));
    QCOMPARE(reports, 3);
    probe->inputSinceLastCall();
    QVERIFY(probe->callOnNextInput([&reports] { ++reports; }));
    probe->cancelCallOnInput();
    move();
    bool seen = false;
    QTRY_VERIFY_WITH_TIMEOUT(seen = seen || probe->inputSinceLastCall(), 5000);
    QCOMPARE(reports, 3);
}

VELMORA_TEST(tst_InputActivityProbe)

#include "tst_InputActivityProbe.moc"
