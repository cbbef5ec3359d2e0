#include "support/TestRegistry.h"

#include "groupchat/GroupFrameLayout.h"

#include <QtTest>

using L = GroupFrameLayout;

// The group window's frame in twips: minimum size, the two splitters, the
// split line's creep and the title's maximise and restore.
class tst_GroupFrameLayout : public QObject
{
    Q_OBJECT
private slots:
    void belowTheMinimumAsksForItHeightFirst();
    void piecesFollowTheWindow();
    void splitLineKeepsTheSendAreaAndCreepsBelowTheIcons();
    void splitLineAtLoad_data();
    void splitLineAtLoad();
    void sideSplitterClampsAndMovesTheTree_data();
    void sideSplitterClampsAndMovesTheTree();
    void splitterBarClampsAndReleaseRelaysOnlyWhenMoved_data();
    void splitterBarClampsAndReleaseRelaysOnlyWhenMoved();
    void maximiseAndRestoreRoundTrip();
};

namespace {
constexpr int px = 15;
const TwipBounds kScreen{0, 0, 1024 * px, 768 * px};

TwipBounds at(int w, int h)
{
    return {3000, 3000, w, h};
}
} // namespace

void tst_GroupFrameLayout::belowTheMinimumAsksForItHeightFirst()
{
    L layout;
    QCOMPARE(layout.Layout(at(6000, 4000), px, px), L::Result::RaiseHeight);
    QCOMPARE(layout.Layout(at(6000, 5000), px, px), L::Result::Laid);
    QCOMPARE(layout[L::imgRight1].L, 6000 - 735 - 5 * px);
    QCOMPARE(layout.Layout(at(4000, 4000), px, px), L::Result::RaiseHeight);
    QCOMPARE(layout.Layout(at(4000, 5000), px, px), L::Result::RaiseWidth);
    // Nothing moved while the window was too small.
    QCOMPARE(layout[L::imgRight1].L, 6000 - 735 - 5 * px);
}

void tst_GroupFrameLayout::piecesFollowTheWindow()
{
    L layout;
    layout.PlaceSplitter(5000, 3200);
    QCOMPARE(layout.Layout(at(5000, 5000), px, px), L::Result::Laid);
    // Right strip 5 pixels in from the outer edge; buttons and icons on it.
    QCOMPARE(layout[L::imgRight1].L, 4190);
    QCOMPARE(layout[L::imgClose].L, 4420);
    QCOMPARE(layout[L::imgGroup3].L, 4420);
    QCOMPARE(layout[L::imgClose].T, 315);
    // The tree keeps its width and reaches 150 into the right strip; the
    // conversation ends at the splitter line.
    QCOMPARE(layout[L::tvwGroupUsers].L, 4190 - 1935 + 150);
    QCOMPARE(layout[L::imgHSplit].L, layout[L::tvwGroupUsers].L - 60);
    QCOMPARE(layout[L::rtfMesreceive].L + layout[L::rtfMesreceive].W, layout[L::imgHSplit].L);
    // Tool bar on the split line, send box below it ending where Send starts.
    QCOMPARE(layout[L::imgmdResize].T, 3200);
    QCOMPARE(layout[L::picChatbar].T, 3200 - 420);
    QCOMPARE(layout[L::rtfMesreceive].T, 290);
    QCOMPARE(layout[L::rtfMesreceive].H, 2780 - 290);
    QCOMPARE(layout[L::tvwGroupUsers].H, layout[L::rtfMesreceive].H);
    QCOMPARE(layout[L::rtfmesSend].T, 3280);
    QCOMPARE(layout[L::rtfmesSend].H, 4600 - 3280 - 2 * px);
    QCOMPARE(layout[L::cmdSend].L, 5000 - 945 - 210);
    QCOMPARE(layout[L::rtfmesSend].L + layout[L::rtfmesSend].W, layout[L::cmdSend].L);
    QCOMPARE(layout[L::imgBottom4].T, 5000 - 465 - 5 * px);
    QCOMPARE(layout[L::imgBottom1].H, layout[L::imgBottom4].T - 3200);
    // The "Allow Enter" pair at the bar's right end.
    QCOMPARE(layout[L::lblAllowEnter].L + layout[L::lblAllowEnter].W + 50, layout[L::imgback].W);

    // Wider and taller: the right side follows, the send area keeps its height.
    layout.Layout(at(9000, 7000), px, px);
    QCOMPARE(layout[L::imgRight3].L, 9000 - 735 - 5 * px);
    QCOMPARE(layout[L::tvwGroupUsers].W, 1935);
    QCOMPARE(layout[L::imgmdResize].T, 5200);
    QCOMPARE(layout[L::imgTop2].L + layout[L::imgTop2].W, layout[L::imgTop3].L);
    QCOMPARE(layout[L::imgmdResize].W, 9000);
}

void tst_GroupFrameLayout::splitLineKeepsTheSendAreaAndCreepsBelowTheIcons()
{
    L layout;
    layout.PlaceSplitter(6000, 4000);
    layout.Layout(at(6000, 6000), px, px);
    // Dropped at 2500, above the icon column's bottom (2715): the release's
    // own layout moves it 100 down, and every later resize another 100.
    QVERIFY(layout.DropSplitter(at(6000, 6000), 2500, px, px));
    QCOMPARE(layout[L::imgmdResize].T, 2600);
    layout.Layout(at(6000, 6000), px, px);
    QCOMPARE(layout[L::imgmdResize].T, 2700);
    layout.Layout(at(6000, 6000), px, px);
    QCOMPARE(layout[L::imgmdResize].T, 2800);
    layout.Layout(at(6000, 6000), px, px);
    QCOMPARE(layout[L::imgmdResize].T, 2800);
    QCOMPARE(layout.SplitTag, QStringLiteral("3200"));

    // A distance of 0 or below puts the line 2500 above the bottom.
    for (const char *tag : {"0", "-15"}) {
        layout.SplitTag = QString::fromLatin1(tag);
        layout.Layout(at(6000, 6000), px, px);
        QCOMPARE(layout[L::imgmdResize].T, 3500);
    }
}

void tst_GroupFrameLayout::splitLineAtLoad_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("top");
    QTest::newRow("default") << 5000 << 3200 << 3200;
    QTest::newRow("too high") << 5000 << 1000 << 1800;
    QTest::newRow("not a number") << 5000 << 0 << 1800;
    QTest::newRow("too low") << 5000 << 4000 << 3200;
    // The window's place on the screen plays no part, so a low window keeps its send area.
    QTest::newRow("tall window") << 9000 << 2500 << 2500;
}

void tst_GroupFrameLayout::splitLineAtLoad()
{
    QFETCH(int, height);
    QFETCH(int, stored);
    L layout;
    layout.PlaceSplitter(height, stored);
    QTEST(layout[L::imgmdResize].T, "top");
    QCOMPARE(layout.SplitTag, QString::number(height - layout[L::imgmdResize].T));
}

void tst_GroupFrameLayout::sideSplitterClampsAndMovesTheTree_data()
{
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("bar");
    QTest::newRow("left of 1000") << 999 << 550;
    QTest::newRow("at 1000") << 1000 << 1000;
    QTest::newRow("inside") << 3000 << 3000;
    QTest::newRow("at W - 1000") << 6000 << 6000;
    QTest::newRow("beyond W - 1000") << 6001 << 6000;
}

void tst_GroupFrameLayout::sideSplitterClampsAndMovesTheTree()
{
    QFETCH(int, pointer);
    QFETCH(int, bar);
    L layout;
    layout.PlaceSplitter(6000, 4000);
    layout.Layout(at(7000, 6000), px, px);
    const TwipRect before = layout[L::imgmdResize];
    const int left = layout.SideBarLeft(7000, pointer - layout[L::imgCtResize].L);
    QCOMPARE(left, bar);
    layout.DropSideSplitter(left, px);
    QCOMPARE(layout[L::imgHSplit].L, bar);
    QCOMPARE(layout[L::rtfMesreceive].L + layout[L::rtfMesreceive].W, bar);
    QCOMPARE(layout[L::tvwGroupUsers].L, bar + 60 + px);
    QCOMPARE(layout[L::tvwGroupUsers].L + layout[L::tvwGroupUsers].W,
             layout[L::imgRight3].L + 10 * px);
    QCOMPARE(layout[L::imgmdResize].T, before.T);
    // Later layouts keep the tree's new width.
    const int width = layout[L::tvwGroupUsers].W;
    layout.Layout(at(8000, 6000), px, px);
    QCOMPARE(layout[L::tvwGroupUsers].W, width);
}

void tst_GroupFrameLayout::splitterBarClampsAndReleaseRelaysOnlyWhenMoved_data()
{
    QTest::addColumn<int>("pointer");
    QTest::addColumn<int>("bar");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("line");
    // Line at 4000 in a window 6000 high; a line dropped above the icons creeps down.
    QTest::newRow("above 2500") << 2499 << 2500 << true << 2600;
    QTest::newRow("inside") << 3000 << 3000 << true << 3000;
    QTest::newRow("where it is") << 4000 << 4000 << false << 4000;
    QTest::newRow("below H - 1800") << 4300 << 4200 << true << 4200;
}

void tst_GroupFrameLayout::splitterBarClampsAndReleaseRelaysOnlyWhenMoved()
{
    QFETCH(int, pointer);
    QFETCH(int, bar);
    QFETCH(bool, moved);
    QFETCH(int, line);
    L layout;
    layout.PlaceSplitter(6000, 4000);
    const TwipBounds window = at(6000, 6000);
    layout.Layout(window, px, px);
    const int top = layout.SplitBarTop(6000, pointer - layout[L::imgmdResize].T);
    QCOMPARE(top, bar);
    // The release lays out without recording the restore bounds.
    layout.Restore = {};
    QCOMPARE(layout.DropSplitter(window, top, px, px), moved);
    QCOMPARE(layout[L::imgmdResize].T, line);
    QCOMPARE(layout[L::picChatbar].T, layout[L::imgmdResize].T - 420);
    QCOMPARE(layout.Restore, TwipBounds{});
    QCOMPARE(layout.RecordTag, QStringLiteral("Normal"));
}

void tst_GroupFrameLayout::maximiseAndRestoreRoundTrip()
{
    L layout;
    layout.PlaceSplitter(6000, 4000);
    const TwipBounds normal{1500, 1200, 7000, 6000};
    layout.Layout(normal, px, px);
    QCOMPARE(layout.Restore, normal);

    TwipBounds target;
    QVERIFY(layout.TitleDoubleClick(normal, kScreen.W, kScreen.H, px, px, target));
    QCOMPARE(target, (TwipBounds{512, 524, 15360 - 1024, 11520 - 2 * 768}));
    layout.Layout(target, px, px);
    layout.FinishTitleDoubleClick();
    QCOMPARE(layout.SizeTag, QStringLiteral("Maximized"));
    QCOMPARE(layout.Restore, normal);
    QCOMPARE(layout[L::imgRight1].L, target.W - 735 - 5 * px);

    QVERIFY(layout.TitleDoubleClick(target, kScreen.W, kScreen.H, px, px, target));
    QCOMPARE(target, normal);
    layout.Layout(target, px, px);
    layout.FinishTitleDoubleClick();
    QCOMPARE(layout.SizeTag, QStringLiteral("Normal"));
    QCOMPARE(layout.Restore, normal);

    // A frame resize while "Maximized" becomes what the next double click restores.
    layout.TitleDoubleClick(normal, kScreen.W, kScreen.H, px, px, target);
    layout.Layout(target, px, px);
    layout.FinishTitleDoubleClick();
    const TwipBounds resized{600, 600, 9000, 8000};
    layout.Layout(resized, px, px);
    QVERIFY(layout.TitleDoubleClick(resized, kScreen.W, kScreen.H, px, px, target));
    QCOMPARE(target, resized);

    layout.SizeTag = QStringLiteral("maximized");
    QVERIFY(!layout.TitleDoubleClick(resized, kScreen.W, kScreen.H, px, px, target));
}

VELMORA_TEST(tst_GroupFrameLayout)
#include "tst_GroupFrameLayout.moc"
