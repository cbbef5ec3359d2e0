#include "core/WindowCascade.h"

#include "support/TestRegistry.h"

#include <QLabel>
#include <QtTest>

// A window that would open exactly on one of its own kind steps aside; one
// of another kind, or a hidden one, does not make it move.
class tst_WindowCascade : public QObject
{
    Q_OBJECT
private slots:
    void stepsAsideOnlyFromItsOwnKind();
};

void tst_WindowCascade::stepsAsideOnlyFromItsOwnKind()
{
    const QPoint spot(33, 33);
    QWidget first;
    first.resize(200, 100);
    first.move(spot);
    first.show();
    QLabel other;
    other.resize(200, 100);
    other.move(spot + QPoint(WindowCascade::kStep, WindowCascade::kStep));
    other.show();
    QWidget hidden;
    hidden.move(spot + 2 * QPoint(WindowCascade::kStep, WindowCascade::kStep));

    QWidget second;
    second.resize(200, 100);
    // The spot of the first is taken; the next one is held only by a window
    // of another kind, so the second window goes there.
    QCOMPARE(WindowCascade::FreeSpot(second, spot),
             spot + QPoint(WindowCascade::kStep, WindowCascade::kStep));
    QCOMPARE(WindowCascade::FreeSpot(second, QPoint(400, 300)), QPoint(400, 300));
    second.move(WindowCascade::FreeSpot(second, spot));
    second.show();
    QWidget third;
    third.resize(200, 100);
    QCOMPARE(WindowCascade::FreeSpot(third, spot),
             spot + 2 * QPoint(WindowCascade::kStep, WindowCascade::kStep));
}

VELMORA_TEST(tst_WindowCascade)
#include "tst_WindowCascade.moc"
