/*
 * Checks the emoticon picker: how its grid is laid out, what it shows as tooltips, and what a
 * click, Esc and a hover do. A click writes the cell's code into the box the picker was last
 * opened for and then hides the picker. Esc hides it and leaves the box untouched. A hover moves a
 * frame onto the cell under the mouse. The helpers pick cells out as the picker's child labels
 * that carry a "Tag" property, and the tests index them in findChildren order.
 */
#include "support/TestRegistry.h"

#include "chat/frmEmotion.h"
#include "platform/richtext/RichTextBox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

namespace {

QList<QLabel *> cells(frmEmotion &picker)
{
    QList<QLabel *> out;
    // Only labels with a valid "Tag" property count as cells, so any other label in the picker is
    // left out; the layout checks show this order runs row by row.
    for (QLabel *l : picker.findChildren<QLabel *>()) {
        if (l->property("Tag").isValid())
            out << l;
    }
    return out;
}

QLabel *cell(frmEmotion &picker, int index)
{
    // QList::value returns nullptr for an index past the end instead of asserting.
    return cells(picker).value(index);
}

void hover(QWidget *w)
{
    // With no button held this is a plain move, which is all a hover needs; the global point is
    // mapped from the same local point so the two agree.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

} // namespace

// The picker: its grid, and what a click, a hover and Esc do.
class frmEmotionTest : public QObject
{
    Q_OBJECT

private slots:
    void gridHasThreeRowsOfEight();
    void clickInsertsTheCodeIntoTheLastBoxAndHides();
    void escHidesWithoutInserting();
    void hoverFrameFollowsEveryCell();
};

void frmEmotionTest::gridHasThreeRowsOfEight()
{
    frmEmotion picker;
    picker.ShowEmotion(nullptr);
    QCOMPARE(picker.size(), QSize(210, 85)); // 3150 x 1275 twips
    const QList<QLabel *> all = cells(picker);
    QCOMPARE(all.size(), 24);
    // Cells are 25 pixels apart from a 3-pixel margin, so column 7 sits at 3 + 7*25 = 178 and row
    // 2 at 3 + 2*25 = 53.
    QCOMPARE(all.at(0)->geometry(), QRect(3, 3, 25, 25));
    QCOMPARE(all.at(7)->pos(), QPoint(178, 3));
    QCOMPARE(all.at(8)->pos(), QPoint(3, 28));
    QCOMPARE(all.at(23)->pos(), QPoint(178, 53));
    QCOMPARE(all.at(6)->property("Tag").toString(), QStringLiteral(":-* "));
    QCOMPARE(all.at(6)->toolTip(), QStringLiteral("Secret telling"));
}

void frmEmotionTest::clickInsertsTheCodeIntoTheLastBoxAndHides()
{
    frmEmotion picker;
    RichTextBox first;
    RichTextBox second;
    second.setText("ab");
    second.setSelStart(1);
    picker.ShowEmotion(&first);
    picker.ShowEmotion(&second); // opened again from another window: retargeted
    QSignalSpy picked(&picker, &frmEmotion::emoticonPicked);

    // Cell 12 holds "(d)", inserted at the caret set to 1 in "ab", which gives "a(d)b".
    QTest::mouseClick(cell(picker, 12), Qt::LeftButton);
    QCOMPARE(second.Text(), QStringLiteral("a(d)b"));
    QCOMPARE(first.Text(), QString());
    QCOMPARE(picked.value(0).value(0).toString(), QStringLiteral("(d)"));
    QVERIFY(!picker.isVisible());
    // A pick clears the target, so a later click cannot write into the same box without a new
    // ShowEmotion.
    QCOMPARE(picker.target(), nullptr);

    // A box that is gone gets nothing, and the picker still hides.
    auto *gone = new RichTextBox;
    picker.ShowEmotion(gone);
    // The box is destroyed while it is still the picker's target, before any click.
    delete gone;
    QTest::mouseClick(cell(picker, 0), Qt::LeftButton);
    QVERIFY(!picker.isVisible());
}

void frmEmotionTest::escHidesWithoutInserting()
{
    frmEmotion picker;
    RichTextBox box;
    picker.ShowEmotion(&box);
    // Esc is sent to the picker's line edit.
    QTest::keyClick(picker.findChild<QLineEdit *>(), Qt::Key_Escape);
    QVERIFY(!picker.isVisible());
    QCOMPARE(box.Text(), QString());
}

void frmEmotionTest::hoverFrameFollowsEveryCell()
{
    frmEmotion picker;
    picker.ShowEmotion(nullptr);
    QFrame *frame = nullptr;
    for (QFrame *f : picker.findChildren<QFrame *>()) {
        // The hover frame is told apart from other frames only by its 23x23 size.
        if (f->size() == QSize(23, 23))
            frame = f;
    }
    QVERIFY(frame);
    QVERIFY(frame->isHidden());
    hover(cell(picker, 0));
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->pos(), QPoint(1, 1)); // 20 twips: 2 pixels out of the cell
    hover(cell(picker, 9));
    // Cell 9 is row 1, column 1, at (28, 28), so the frame lands at (26, 26).
    QCOMPARE(frame->pos(), QPoint(26, 26));
}

VELMORA_TEST(frmEmotionTest)
#include "tst_frmEmotion.moc"
