#include "support/TestRegistry.h"

#include "widgets/ChatFrameLayout.h"

#include <QtTest>

using L = ChatFrameLayout;

// The chat window's frame in twips: minimum size and the splitter's limits.
// How the pieces follow the window is checked on the window itself.
class tst_ChatFrameLayout : public QObject
{
    Q_OBJECT
private slots:
    void belowTheMinimumAsksForItHeightFirst();
    void splitterKeepsItsDistanceFromTheBottom();
    void dragStaysBetweenItsLimits_data();
    void dragStaysBetweenItsLimits();
    void splitterAtLoadRespectsItsLimits_data();
    void splitterAtLoadRespectsItsLimits();
};

namespace {
constexpr int px = 15;
}

void tst_ChatFrameLayout::belowTheMinimumAsksForItHeightFirst()
{
    L layout;
    QCOMPARE(layout.Layout(5000, 4000, px), L::Result::RaiseHeight);
    QCOMPARE(layout.Layout(5000, 4500, px), L::Result::RaiseWidth);
    QCOMPARE(layout.Layout(6250, 4500, px), L::Result::Laid);
}

void tst_ChatFrameLayout::splitterKeepsItsDistanceFromTheBottom()
{
    L layout;
    layout.PlaceSplitter(8000, 2600, 0);
    layout.Layout(6250, 8000, px);
    QCOMPARE(layout[L::imgmdResize].T, 2600);
    layout.Layout(6250, 9000, px); // taller: same distance from the bottom
    QCOMPARE(layout[L::imgmdResize].T, 3600);
    // Shrinking so that less than 2500 would stay above it: it steps down instead.
    layout.Layout(6250, 5000, px);
    QCOMPARE(layout[L::imgmdResize].T, 3700);
    QCOMPARE(layout.SplitterTag, QString::number(5000 - 3700));
    // A distance of 0 or less puts it 2500 above the bottom.
    layout.SplitterTag = QStringLiteral("-15");
    layout.Layout(6250, 5000, px);
    QCOMPARE(layout[L::imgmdResize].T, 2500);
}

void tst_ChatFrameLayout::dragStaysBetweenItsLimits_data()
{
    QTest::addColumn<int>("mouseY");
    QTest::addColumn<int>("barTop");
    QTest::addColumn<bool>("moved");
    // splitter at 4500 in a 6000 high window
    QTest::newRow("too high") << -3000 << 2500 << true;
    QTest::newRow("inside") << -500 << 4000 << true;
    QTest::newRow("too low") << 1400 << 4500 << false; // 6000 - 1500 is where it stands
    QTest::newRow("released where it started") << 0 << 4500 << false;
}

void tst_ChatFrameLayout::dragStaysBetweenItsLimits()
{
    QFETCH(int, mouseY);
    L layout;
    layout.PlaceSplitter(6000, 4500, 0);
    layout.Layout(6250, 6000, px);
    const int bar = layout.DragBarTop(6000, mouseY);
    QTEST(bar, "barTop");
    QTEST(layout.DropSplitter(6000, bar), "moved");
    QCOMPARE(layout[L::imgmdResize].T, bar);
}

void tst_ChatFrameLayout::splitterAtLoadRespectsItsLimits_data()
{
    QTest::addColumn<int>("saved");
    QTest::addColumn<int>("screenTop");
    QTest::addColumn<int>("top");
    QTest::newRow("saved") << 3000 << 0 << 3000;
    QTest::newRow("above the window's top + 1500") << 1200 << 0 << 1500;
    QTest::newRow("the window's screen top counts") << 3000 << 2000 << 3500;
    QTest::newRow("below height - 1500") << 5000 << 0 << 3000;
}

void tst_ChatFrameLayout::splitterAtLoadRespectsItsLimits()
{
    QFETCH(int, saved);
    QFETCH(int, screenTop);
    L layout;
    layout.PlaceSplitter(4500, saved, screenTop);
    QTEST(layout[L::imgmdResize].T, "top");
}

VELMORA_TEST(tst_ChatFrameLayout)
#include "tst_ChatFrameLayout.moc"
