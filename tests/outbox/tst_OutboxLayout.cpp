/*
 * Checks OutboxLayout, which turns a window size in twips into pane rectangles. setWindowSize
 * followed by Resize lays everything out. MoveSplitterBar and DropSplitter move the tree–list
 * border, and MoveListBar and DropListBar move the list–preview border; each returns a new
 * Geometry. The numbers follow fixed gaps: the list starts 70 right of the tree's border and ends
 * 80 short of the window, and the preview starts 40 below the list grip and ends 400 above the
 * window bottom. Files mode refuses the list bar, and the Normal border is remembered for the way
 * back.
 */
#include "OutboxExe/OutboxLayout.h"

#include "support/TestRegistry.h"

#include <QtTest>

// Where the panes go, in twips, and how the two splitters move them.
class tst_OutboxLayout : public QObject
{
    Q_OBJECT
private slots:
    void designLayoutFillsTheClientArea();
    void narrowWindowIsWidenedLowOneAllowed();
    void verticalSplitterClamps_data();
    void verticalSplitterClamps();
    void horizontalSplitterClamps_data();
    void horizontalSplitterClamps();
    void resizeKeepsTheListHeight();
    void filesLayoutAndBack();
    void restoredBorderSurvivesTheFirstLayout();
};

namespace {

// Runs Resize once, so the returned layout already holds a computed geometry; 10640 by 6915 is the
// default size.
OutboxLayout laidOut(int width = 10640, int height = 6915)
{
    OutboxLayout l;
    l.setWindowSize(width, height);
    l.Resize();
    return l;
}

} // namespace

void tst_OutboxLayout::designLayoutFillsTheClientArea()
{
    OutboxLayout l = laidOut();
    const OutboxLayout::Geometry &g = l.geometry();
    // With height 6915 the panes are 6515 high (6915 - 400), and the list starts at 2380 (2310 +
    // 70) and runs 8180 wide, to 10560.
    QCOMPARE(g.tree, QRect(15, 10, 2310, 6515));
    QCOMPARE(g.splitterGrip, QRect(2310, 10, 120, 6515));
    QCOMPARE(g.list, QRect(2380, 10, 8180, 2720));
    QCOMPARE(g.list.x() + g.list.width(), OutboxLayout::kDesignClientWidth);
    QCOMPARE(g.listGrip, QRect(2380, 2730, 8180, 75));
    // The preview starts at 2770, which is 40 below the list grip at 2730 (10 + 2720), and ends at
    // 2770 + 3745 = 6515, level with the tree.
    QCOMPARE(g.preview, QRect(2380, 2770, 8180, 3745));
    QCOMPARE(g.noItems, QRect(2410, 345, 8180, 285));
    QCOMPARE(g.text, QRect(0, 0, 8180, 3745));
    // Showing the header moves the text box down by kHeaderHeight and takes 900 off its height;
    // SizeControls is called directly with the current borders rather than through Resize.
    l.setHeaderVisible(true);
    const OutboxLayout::Geometry mail = l.SizeControls(l.splitterLeft(), l.barTop());
    QCOMPARE(mail.text, QRect(0, OutboxLayout::kHeaderHeight, 8180, 3745 - 900));
}

void tst_OutboxLayout::narrowWindowIsWidenedLowOneAllowed()
{
    OutboxLayout l = laidOut(2000, 500);
    // A width of 2000 is raised to the 3000 minimum, while a height of 500 is taken as given.
    QCOMPARE(l.width(), 3000);
    QCOMPARE(l.height(), 500);
    // A size that would be negative stays at nothing.
    QCOMPARE(l.geometry().preview.height(), 0);
    QCOMPARE(l.splitterLeft(), 1000); // never further right than width - 2000
}

void tst_OutboxLayout::verticalSplitterClamps_data()
{
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("border");
    // In a window 8000 wide the bar may follow the pointer up to 7500 (width - 500), but the
    // dropped border is clamped to 6000 (width - 2000); a pointer at 300 puts both bar and border
    // at 50.
    QTest::newRow("far right: bar follows, border at width - 2000") << 7000 << 7000 << 6000;
    QTest::newRow("past width - 500") << 7900 << 7500 << 6000;
    QTest::newRow("tree all but closed") << 300 << 50 << 50;
    QTest::newRow("in between") << 3000 << 3000 << 3000;
}

void tst_OutboxLayout::verticalSplitterClamps()
{
    QFETCH(int, pointer);
    QFETCH(int, bar);
    QFETCH(int, border);
    OutboxLayout l = laidOut(8000, 6000);
    QCOMPARE(l.MoveSplitterBar(pointer), bar);
    const OutboxLayout::Geometry g = l.DropSplitter(bar);
    QCOMPARE(l.splitterLeft(), border);
    QCOMPARE(g.tree.width(), border);
    // Whatever the border, the list starts 70 right of it and ends 80 short of the window width.
    QCOMPARE(g.list.x(), border + 70);
    QCOMPARE(g.list.x() + g.list.width(), 8000 - 80);
}

void tst_OutboxLayout::horizontalSplitterClamps_data()
{
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("border");
    // The tree is 5600 high; the bar last stood at 2730.
    QTest::newRow("inside") << 3000 << 3000;
    // Pointers at 1000 and at 4600 (tree height - 1000) are both refused and leave the border at
    // the earlier 2730, while 4599 is taken.
    QTest::newRow("at 1000") << 1000 << 2730;
    QTest::newRow("at tree height - 1000") << 4600 << 2730;
    QTest::newRow("just inside the bottom") << 4599 << 4599;
}

void tst_OutboxLayout::horizontalSplitterClamps()
{
    QFETCH(int, pointer);
    QFETCH(int, border);
    OutboxLayout l = laidOut(9000, 6000);
    // MoveListBar returns a bar even for the refused rows; the border stays at 2730 only once
    // DropListBar has been applied.
    const std::optional<int> bar = l.MoveListBar(pointer, l.barTop());
    QVERIFY(bar);
    const auto g = l.DropListBar(*bar);
    QVERIFY(g);
    QCOMPARE(g->list.y() + g->list.height(), border);
    QCOMPARE(g->preview.y(), border + 40);

    // In Files mode both list-bar calls return no value, so the list–preview border cannot be
    // moved there.
    l.setMode(OutboxLayout::Mode::Files);
    l.ApplyViewMode();
    QVERIFY(!l.MoveListBar(3000, l.barTop()));
    QVERIFY(!l.DropListBar(3000));
}

void tst_OutboxLayout::resizeKeepsTheListHeight()
{
    OutboxLayout l = laidOut();
    // A list bottom at 3500 makes the list 3490 high from y 10. That height survives the larger
    // window, while the preview takes the extra 1500 and still ends 400 from the bottom.
    l.DropListBar(3500);
    l.setWindowSize(12000, 8415);
    const OutboxLayout::Geometry g = l.Resize();
    QCOMPARE(g.list.height(), 3490);
    QCOMPARE(g.preview.y() + g.preview.height(), 8415 - 400);
}

void tst_OutboxLayout::filesLayoutAndBack()
{
    OutboxLayout l = laidOut();
    l.DropListBar(3500);
    l.setMode(OutboxLayout::Mode::Files);
    OutboxLayout::Geometry g = l.ApplyViewMode();
    // In Files mode the list runs down to scaleHeight, and after a resize to 7000 it ends
    // kFrameHeight above the window bottom.
    QCOMPARE(g.list.y() + g.list.height(), l.scaleHeight());
    // Applied again (an empty kind, then a row without preview), the Files
    // layout keeps the Normal border it remembers.
    l.ApplyViewMode();
    l.setWindowSize(11000, 7000);
    g = l.Resize();
    QCOMPARE(g.list.y() + g.list.height(), 7000 - OutboxLayout::kFrameHeight);
    l.setMode(OutboxLayout::Mode::Normal);
    g = l.ApplyViewMode();
    // Back in Normal mode the list ends at the 3500 dropped earlier, even though Files was applied
    // twice and the window was resized in between.
    QCOMPARE(g.list.y() + g.list.height(), 3500);
}

void tst_OutboxLayout::restoredBorderSurvivesTheFirstLayout()
{
    OutboxLayout l;
    // restore comes before the first Resize, and that Resize keeps the restored tree width of 4000
    // and list bottom of 3300 instead of the design ones.
    l.restore(4000, 3300);
    l.setWindowSize(10640, 6915);
    const OutboxLayout::Geometry g = l.Resize();
    QCOMPARE(g.list.y() + g.list.height(), 3300);
    QCOMPARE(g.tree.width(), 4000);
}

VELMORA_TEST(tst_OutboxLayout)
#include "tst_OutboxLayout.moc"
