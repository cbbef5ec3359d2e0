#include "platform/WindowCascade.h"

#include "platform/MessageBoxPrompt.h"

#include "support/TestRegistry.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QtTest>

#include <algorithm>

// A window that would open exactly on one of its own kind steps aside; one
// of another kind, or a hidden one, does not make it move.
class tst_WindowCascade : public QObject
{
    Q_OBJECT
private slots:
    void stepsAsideOnlyFromItsOwnKind();
    void noticeBoxesInARowStepAside();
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

// Five notices in a row, as a burst from the network brings them: each box
// opens a step below and right of the one before, none on top of another.
void tst_WindowCascade::noticeBoxesInARowStepAside()
{
    MessageBoxPrompt prompt;
    const auto boxes = [] {
        QList<QWidget *> shown;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox *>(w) && w->isVisible())
                shown << w;
        }
        return shown;
    };
    for (int i = 0; i < 5; ++i)
        prompt.notify(QStringLiteral("Unable to deliver message to [Dan]"),
                      QStringLiteral("Send error"), PromptService::Icon::Information);
    QTRY_COMPARE_WITH_TIMEOUT(boxes().size(), 5, 5000);
    QList<QPoint> corners;
    for (const QWidget *box : boxes())
        corners << box->pos();
    std::sort(corners.begin(), corners.end(),
              [](QPoint a, QPoint b) { return a.x() + a.y() < b.x() + b.y(); });
    const QPoint step(WindowCascade::kStep, WindowCascade::kStep);
    for (qsizetype i = 1; i < corners.size(); ++i)
        QCOMPARE(corners.at(i), corners.first() + int(i) * step);
    for (QWidget *box : boxes())
        box->close();
    QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), 5000);
}

VELMORA_TEST(tst_WindowCascade)
#include "tst_WindowCascade.moc"
