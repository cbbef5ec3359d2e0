#include "platform/InputActivityProbe.h"

#include "support/TestRegistry.h"

#include <QCursor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest>

// The desktop's input probe where the desktop keeps no idle time (as under
// the offscreen platform): presses and cursor moves count, the wheel does not.
class tst_InputActivityProbe : public QObject
{
    Q_OBJECT
private slots:
    void pressesAndMovesCountButNotTheWheel();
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

VELMORA_TEST(tst_InputActivityProbe)

#include "tst_InputActivityProbe.moc"
