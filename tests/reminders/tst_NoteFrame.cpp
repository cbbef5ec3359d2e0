/*
 * Checks the note window's frame geometry and its resize grips. NoteFrame::Compute is compared
 * with a fixed table of rectangles for one window size. NoteFrame::Drag is compared with rows of
 * pointer moves, each giving a new size or none. The last two slots drive a real shared note
 * window from a NotesPane with synthetic mouse events on its grips, to see when the window and the
 * grip move.
 */
#include "support/TestRegistry.h"

#include "NotesFixture.h"

#include "reminders/NoteFrame.h"
#include "reminders/NotesPane.h"
#include "reminders/frmNote.h"

#include <QtTest>

using NoteFrame::Grip;

namespace {

// Sends a pointer move with these buttons held to a grip.
void dragTo(QWidget *grip, QPointF at, Qt::MouseButtons buttons)
{
    // A move has no button that triggers it, so Qt::NoButton fills that slot and the held buttons
    // go in the next one. The global point is mapped from the grip so that both positions agree.
    QMouseEvent move(QEvent::MouseMove, at, grip->mapToGlobal(at), Qt::NoButton, buttons,
                     Qt::NoModifier);
    QApplication::sendEvent(grip, &move);
}

} // namespace

// The note window's frame for a size, and the three resize grips.
class tst_NoteFrame : public QObject
{
    Q_OBJECT
private slots:
    void defaultWindow_data();
    void defaultWindow();
    void gripSteps_data();
    void gripSteps();
    void gripsStayPutUntilTheRelease();
    void rightButtonDragNeverResizes();
};

// Each row pairs one member of the Layout computed for a 5800 by 4500 window with its expected
// left, top, width and height.
void tst_NoteFrame::defaultWindow_data()
{
    QTest::addColumn<QRect>("actual");
    QTest::addColumn<QRect>("expected");
    const NoteFrame::Layout f = NoteFrame::Compute(5800, 4500, 15, 15);
    const auto row = [](const char *name, QRect actual, int l, int t, int w, int h) {
        QTest::newRow(name) << actual << QRect(l, t, w, h);
    };
    row("imgrtResize", f.imgrtResize, 5710, 0, 90, 4300);
    row("imgbtResize", f.imgbtResize, 0, 4410, 5600, 90);
    row("imgallResize", f.imgallResize, 5600, 4300, 195, 195);
    row("spOuter", f.spOuter, 0, 0, 5800, 4500);
    row("picTitle", f.picTitle, 15, 15, 5770, 285);
    row("imgClose", f.imgClose, 5500, 30, 225, 210);
    row("lblCaption", f.lblCaption, 360, 30, 5125, 210);
    row("picStatus", f.picStatus, 15, 4155, 4840, 270);
    row("lblCloseBg", f.lblCloseBg, 4870, 4155, 930, 345);
    row("lblClose", f.lblClose, 5140, 4230, 390, 195);
    row("chkRmdLogin", f.chkRmdLogin, 75, 70, 1560, 195);
    row("lblTitle", f.lblTitle, 75, 360, 465, 195);
    row("txtTitle", f.txtTitle, 585, 330, 5125, 225);
    row("txtNote", f.txtNote, 90, 630, 5620, 3510);
    // The two lines as rectangles from their start to their end.
    const auto line = [](QLine l) {
        // A horizontal line becomes a rectangle of height zero whose width is the line's length in
        // x.
        return QRect(l.p1(), QSize(l.dx(), l.dy()));
    };
    row("lnTitle", line(f.lnTitle), 0, 270, 5770, 0);
    row("lnStatus", line(f.lnStatus), 0, 4140, 5845, 0);
}

void tst_NoteFrame::defaultWindow()
{
    QFETCH(QRect, actual);
    QFETCH(QRect, expected);
    QCOMPARE(actual.topLeft(), expected.topLeft());
    QCOMPARE(actual.size(), expected.size());
}

// Each candidate is 3300 by 1800 plus the pointer offset. The rows show a candidate narrower than
// 3000 or lower than 1500 is refused, and one within 200 of the current size on both sides gives
// no change, so a width of 3501 passes where 3500 does not.
void tst_NoteFrame::gripSteps_data()
{
    QTest::addColumn<int>("grip");
    QTest::addColumn<QSize>("current");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<bool>("left");
    QTest::addColumn<QSize>("expected"); // invalid: no change
    const QSize start(3300, 1800);
    const QSize none;
    // Candidates are start + pointer.
    QTest::newRow("right to 2999") << int(Grip::Right) << start << QPoint(-301, 0) << true << none;
    QTest::newRow("right to 3000")
        << int(Grip::Right) << start << QPoint(-300, 0) << true << QSize(3000, 1800);
    QTest::newRow("right by 200") << int(Grip::Right) << start << QPoint(200, 0) << true << none;
    QTest::newRow("right by 201") << int(Grip::Right) << start << QPoint(201, 0) << true
                                  << QSize(3501, 1800);
    QTest::newRow("bottom to 1499")
        << int(Grip::Bottom) << start << QPoint(0, -301) << true << none;
    // The candidate height of 1800 - 300 = 1500 sits right at the floor, and the current height of
    // 1701 makes the change 201, just past the threshold.
    QTest::newRow("bottom to 1500")
        << int(Grip::Bottom) << QSize(3300, 1701) << QPoint(0, -300) << true << QSize(3300, 1500);
    QTest::newRow("bottom by 200") << int(Grip::Bottom) << start << QPoint(0, 200) << true << none;
    QTest::newRow("bottom by 201")
        << int(Grip::Bottom) << start << QPoint(0, 201) << true << QSize(3300, 2001);
    // In a corner drag, one side below its floor refuses the whole move, even while the other side
    // grows by 900.
    QTest::newRow("corner, width too small")
        << int(Grip::Corner) << start << QPoint(-301, 900) << true << none;
    QTest::newRow("corner, height too small")
        << int(Grip::Corner) << start << QPoint(900, -301) << true << none;
    QTest::newRow("corner by 200 both")
        << int(Grip::Corner) << start << QPoint(200, -200) << true << none;
    QTest::newRow("corner by 201 one")
        << int(Grip::Corner) << start << QPoint(201, 0) << true << QSize(3501, 1800);
    // A move without the left button held gives no size at all, however far it goes.
    QTest::newRow("right button") << int(Grip::Right) << start << QPoint(900, 0) << false << none;
}

// The grip is stored as an int column and cast back. The fixed 3300 by 1800 is the base the
// pointer offset is added to, while current is the size the change is measured against.
void tst_NoteFrame::gripSteps()
{
    QFETCH(int, grip);
    QFETCH(QSize, current);
    QFETCH(QPoint, pointer);
    QFETCH(bool, left);
    QFETCH(QSize, expected);
    const auto size =
        NoteFrame::Drag(Grip(grip), current, QSize(3300, 1800), pointer.x(), pointer.y(), left);
    // An empty optional maps to an invalid QSize, the table's value for no change.
    QCOMPARE(size.value_or(QSize()), expected);
}

// The grip sits 6 pixels inside the right edge. While the left button drags it, the window widens
// at once to 400 plus the pointer's x of 60 inside the grip, not the 58 moved since the press. The
// grip keeps its place until the release moves it to the new edge at 454.
void tst_NoteFrame::gripsStayPutUntilTheRelease()
{
    NotesFixture f;
    NotesPane pane(f.ctx());
    pane.DoNoteOperations(0);
    frmNote *note = pane.sharedNote();
    note->resize(400, 300);
    auto *grip = note->findChild<QWidget *>(QStringLiteral("imgrtResize"));
    QVERIFY(grip);
    const QPoint gripAt = grip->pos();
    QCOMPARE(gripAt.x(), 400 - 6);

    QTest::mousePress(grip, Qt::LeftButton, {}, QPoint(2, 10));
    dragTo(grip, QPointF(60, 10), Qt::LeftButton);
    QCOMPARE(note->width(), 460);
    QCOMPARE(grip->pos(), gripAt);
    QTest::mouseRelease(grip, Qt::LeftButton, {}, QPoint(60, 10));
    QCOMPARE(grip->pos().x(), 460 - 6);
}

// Pressing and dragging the corner grip with the right button must leave the 400 by 300 window
// unchanged.
void tst_NoteFrame::rightButtonDragNeverResizes()
{
    NotesFixture f;
    NotesPane pane(f.ctx());
    pane.DoNoteOperations(0);
    frmNote *note = pane.sharedNote();
    note->resize(400, 300);
    auto *grip = note->findChild<QWidget *>(QStringLiteral("imgallResize"));
    QTest::mousePress(grip, Qt::RightButton, {}, QPoint(2, 2));
    dragTo(grip, QPointF(80, 80), Qt::RightButton);
    QCOMPARE(note->size(), QSize(400, 300));
}

VELMORA_TEST(tst_NoteFrame)
#include "tst_NoteFrame.moc"
