#include "mainwindow/FrameLayout.h"

#include "support/TestRegistry.h"

#include <QtTest>

// The main window's layout rules, checked as a person would see them: the
// frame closes around the window, the panes share one place between the title
// and the tab strip, and the window never gets smaller than its least size.
class tst_FrameLayout : public QObject
{
    Q_OBJECT
private slots:
    void frameAndPanesHoldTogether_data();
    void frameAndPanesHoldTogether();
    void tooSmallSnapsBackHeightFirst();
    void rightOrBottomEdgeOffTheScreenMovesTheWindow();
};

namespace {

FrameLayout layoutFor(int w, int h, QPoint at = {0, 0})
{
    FrameLayout::Input in;
    in.window = QRect(at, QSize(w, h));
    in.screen = QSize(1920 * 15, 1080 * 15);
    return FrameLayout::compute(in);
}

int right(const QRect &r)
{
    return r.left() + r.width();
}

int bottom(const QRect &r)
{
    return r.top() + r.height();
}

} // namespace

void tst_FrameLayout::frameAndPanesHoldTogether_data()
{
    QTest::addColumn<int>("w");
    QTest::addColumn<int>("h");
    QTest::newRow("least size") << 3600 << 6600;
    QTest::newRow("wider") << 6000 << 6600;
    QTest::newRow("larger") << 7500 << 12000;
}

void tst_FrameLayout::frameAndPanesHoldTogether()
{
    QFETCH(int, w);
    QFETCH(int, h);
    const FrameLayout l = layoutFor(w, h);
    QVERIFY(!l.resizeTo);

    // The stretched middle pieces close each side exactly.
    QCOMPARE(l.imgTop[1].left(), right(l.imgTop[0]));
    QCOMPARE(right(l.imgTop[1]), l.imgTop[2].left());
    QCOMPARE(l.imgBottom[1].left(), right(l.imgBottom[0]));
    QCOMPARE(right(l.imgBottom[1]), l.imgBottom[2].left());
    QCOMPARE(l.imgLeft[1].top(), bottom(l.imgLeft[0]));
    QCOMPARE(bottom(l.imgLeft[1]), l.imgLeft[2].top());
    QCOMPARE(l.imgRight[1].top(), bottom(l.imgRight[0]));
    QCOMPARE(bottom(l.imgRight[1]), l.imgRight[2].top());
    QCOMPARE(right(l.imgTop[2]), w - 60);
    QCOMPARE(right(l.imgRight[0]), w - 60);
    QCOMPARE(bottom(l.imgBottom[0]), h - 90);
    if (h == FrameLayout::kMinHeight) {
        QCOMPARE(l.imgLeft[1].height(), 5);
        QCOMPARE(l.imgRight[1].height(), 5);
    }

    // The panes share one place: under the separator, on the tab strip,
    // which stands on the bottom border.
    QCOMPARE(l.fraReminders, l.tvwUsers);
    QCOMPARE(l.fraNotes, l.tvwUsers);
    QVERIFY(l.tvwUsers.top() > bottom(l.imgSep));
    QVERIFY(bottom(l.imgSep) > bottom(l.imgTitle));
    QCOMPARE(bottom(l.tvwUsers), l.picTabBg.top());
    QCOMPARE(bottom(l.picTabBg), l.imgBottom[2].top());
    QCOMPARE(l.picTabBg.width(), l.tvwUsers.width());
    QCOMPARE(l.tvwUsers.left(), l.imgLeft[0].width());
    QVERIFY(l.tvwUsers.height() > 0);

    // Title, close button, status line and web link sit in their borders.
    QCOMPARE(bottom(l.txtstatus), bottom(l.imgTitle));
    QVERIFY(l.imgRight[0].contains(l.imgClose));
    QCOMPARE(l.imgClose.top(), l.imgTitle.top());
    QVERIFY(l.imgBottom[0].contains(l.lblstatus));
    QCOMPARE(bottom(l.imgStatus), bottom(l.lblstatus));
    QVERIFY(l.imgBottom[2].contains(l.lblWebLink));

    // The action bar's spots stand one under the other in the right strip,
    // the help spot below them.
    for (int i = 0; i < FrameLayout::kFlyOverCount; ++i) {
        QVERIFY(l.imgRight[2].contains(l.lblFlyOver[i]));
        if (i > 0)
            QCOMPARE(l.lblFlyOver[i].top(), bottom(l.lblFlyOver[i - 1]));
    }
    QVERIFY(l.lblFlyHelp.top() > bottom(l.lblFlyOver[3]));
    QVERIFY(l.imgRight[2].contains(l.lblFlyHelp));
}

void tst_FrameLayout::tooSmallSnapsBackHeightFirst()
{
    QCOMPARE(layoutFor(3000, 5000).resizeTo, QSize(3000, 6600));
    QCOMPARE(layoutFor(3000, 6600).resizeTo, QSize(3600, 6600));
    QCOMPARE(layoutFor(3600, 6000).resizeTo, QSize(3600, 6600));
    QVERIFY(!layoutFor(3600, 6600).resizeTo);
}

void tst_FrameLayout::rightOrBottomEdgeOffTheScreenMovesTheWindow()
{
    const int sw = 1920 * 15;
    const int sh = 1080 * 15;
    QCOMPARE(layoutFor(6000, 7000, {sw - 3000, 100}).position, QPoint(sw - 6000, 100));
    QCOMPARE(layoutFor(6000, 7000, {100, sh - 10}).position, QPoint(100, sh - 7000));
    QCOMPARE(layoutFor(6000, 7000, {100, 100}).position, QPoint(100, 100));
    // Wider than the screen: the window's left edge goes off to the left.
    QCOMPARE(layoutFor(sw + 1500, 7000, {0, 0}).position, QPoint(-1500, 0));
}

VELMORA_TEST(tst_FrameLayout)
#include "tst_FrameLayout.moc"
