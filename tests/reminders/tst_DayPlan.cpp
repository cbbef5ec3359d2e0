/*
 * Tests the day plan in two parts. One part covers the DayPlan helpers: which row a minute takes
 * among the row tags, which menu actions a row allows, and the row-key and current-date texts. The
 * other covers the RemindersPane grid built through ReminderFixture: its rows, the greying of
 * passed rows, the corner overlays and the layout in a narrow pane. Pane tests set the fake clock,
 * add rows to the reminder list, then call LoadSpcReminders or setShownDate for a day, and check
 * cells through rowsOf or by grabbing images of the viewport.
 */
#include "support/TestRegistry.h"
#include "support/TimeZoneForTest.h"

#include "ReminderFixture.h"

#include "mainwindow/FrameLayout.h"
#include "platform/DesignFont.h"
#include "reminders/DayPlan.h"
#include "reminders/frmReminders.h"

#include <QApplication>
#include <QDateEdit>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolButton>
#include <QtTest>

// The day plan: where reminders go, which rows have passed, what its menu offers.
class tst_DayPlan : public QObject
{
    Q_OBJECT
private slots:
    void placement_data();
    void placement();
    void menuRule_data();
    void menuRule();
    void rowKeyAndCurrentText_data();
    void rowKeyAndCurrentText();
    void slotsTheClocksSkipOpenWhereTheSkipPutsThem_data();
    void slotsTheClocksSkipOpenWhereTheSkipPutsThem();
    void minuteRowsStayInOrder();
    void whatEachDayShows();
    void todayGreysThePassedRows();
    void overlaysFollowTheTopRow();
    void bottomOfThePlanShowsItsMinutesWhole_data();
    void bottomOfThePlanShowsItsMinutesWhole();
    void dateReadableInANarrowPane();
    void kindPictureSitsOverTheBlanks();
};

namespace {

// The reminders pane as wide as in the main window at its default size,
// which is also its smallest.
int narrowPaneWidth()
{
    // A screen far larger than the window, so the layout is computed for the window at its minimum
    // size.
    FrameLayout::Input in;
    in.window = QRect(0, 0, FrameLayout::kMinWidth, FrameLayout::kMinHeight);
    in.screen = QSize(19200, 14400);
    return FrameLayout::compute(in).fraReminders.width() / 15;
}

// Lists each non-empty row as its tag and trimmed text, joined with blanks, for example "550:ten
// 560:twenty".
QString rowsOf(RemindersPane &pane)
{
    QStringList rows;
    for (int i = 0; i < pane.grid()->rowCount(); ++i) {
        if (!pane.cellText(i).isEmpty())
            rows << QString::number(pane.rowTag(i)) + ":" + pane.cellText(i).trimmed();
    }
    return rows.join(' ');
}

} // namespace

// The base tags put row r at minute 30r, so 540 (09:00) is row 18 and 1410 (23:30) is row 47. A
// minute with no tag of its own is inserted at the row of the next larger tag, or appended after
// the last one.
void tst_DayPlan::placement_data()
{
    QTest::addColumn<QList<int>>("tags");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("inserted");
    const QList<int> base = DayPlan::BaseTags();
    QList<int> with10 = base;
    // 550 is 09:10; it goes in at index 19, pushing 09:30 to row 20.
    with10.insert(19, 550); // 09:10 after the 09:00 row
    QTest::newRow("09:00 hour row") << base << 540 << 18 << false;
    QTest::newRow("09:30 half-hour row") << base << 570 << 19 << false;
    // 555 lies between 540 (row 18) and 570 (row 19), so it is inserted at row 19.
    QTest::newRow("09:15 between") << base << 555 << 19 << true;
    QTest::newRow("09:45 after half") << base << 585 << 20 << true;
    QTest::newRow("23:30 last base row") << base << 1410 << 47 << false;
    // 1425 is past the last tag, 1410 at row 47, so it is appended as row 48.
    QTest::newRow("23:45 appended") << base << 1425 << 48 << true;
    QTest::newRow("00:00") << base << 0 << 0 << false;
    // With 09:10 at row 19 and 09:30 now at row 20, 560 goes in at row 20 and 545 at row 19.
    QTest::newRow("09:20 after 09:10") << with10 << 560 << 20 << true;
    QTest::newRow("09:05 before 09:10") << with10 << 545 << 19 << true;
    QTest::newRow("09:10 found") << with10 << 550 << 19 << false;
    QTest::newRow("09:00 with minute rows") << with10 << 540 << 18 << false;
}

void tst_DayPlan::placement()
{
    QFETCH(QList<int>, tags);
    QFETCH(int, minute);
    QFETCH(int, row);
    QFETCH(bool, inserted);
    const DayPlan::Placement p = DayPlan::Place(tags, minute);
    QCOMPARE(p.row, row);
    QCOMPARE(p.inserted, inserted);
}

// The expected string has one letter per action: N for new, O for open, D for delete, and "-" for
// a disabled one. A filled row allows open and delete whether it has passed or not; an empty row
// allows new only while it is still to come.
void tst_DayPlan::menuRule_data()
{
    QTest::addColumn<bool>("filled");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("enabled");
    QTest::newRow("empty passed") << false << true << "---";
    QTest::newRow("filled") << true << false << "-OD";
    QTest::newRow("filled passed") << true << true << "-OD";
    QTest::newRow("empty to come") << false << false << "N--";
}

void tst_DayPlan::menuRule()
{
    QFETCH(bool, filled);
    QFETCH(bool, passed);
    QFETCH(QString, enabled);
    const DayPlan::MenuState m = DayPlan::MenuRule(filled, passed);
    QCOMPARE(QString(m.newOk ? "N" : "-") + (m.openOk ? "O" : "-") + (m.deleteOk ? "D" : "-"),
             enabled);
}

// The key is month/day/year with a two-digit 12-hour clock, where midnight is "12:00:00 AM". The
// current text drops leading zeros from hour and minute and uses hour 0 at midnight, so 14:07 is
// "2:7 PM" and 00:05 is "0:5 AM".
void tst_DayPlan::rowKeyAndCurrentText_data()
{
    QTest::addColumn<int>("minute");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("current");
    QTest::newRow("midnight") << 0 << "03/02/2026 12:00:00 AM"
                              << "Mar 02,2026 0:0 AM";
    QTest::newRow("00:05") << 5 << "03/02/2026 12:05:00 AM"
                           << "Mar 02,2026 0:5 AM";
    QTest::newRow("01:05") << 65 << "03/02/2026 01:05:00 AM"
                           << "Mar 02,2026 1:5 AM";
    QTest::newRow("12:30") << 750 << "03/02/2026 12:30:00 PM"
                           << "Mar 02,2026 12:30 PM";
    QTest::newRow("14:07") << 847 << "03/02/2026 02:07:00 PM"
                           << "Mar 02,2026 2:7 PM";
    QTest::newRow("23:45") << 1425 << "03/02/2026 11:45:00 PM"
                           << "Mar 02,2026 11:45 PM";
}

// Both texts must read back through ReadDateText to the same moment on the day.
void tst_DayPlan::rowKeyAndCurrentText()
{
    QFETCH(int, minute);
    QFETCH(QString, key);
    QFETCH(QString, current);
    const QDate day(2026, 3, 2);
    QCOMPARE(DayPlan::RowKey(day, minute), key);
    // For example, minute 847 gives 14:07.
    const QDateTime now(day, QTime(minute / 60, minute % 60));
    QCOMPARE(DayPlan::CurrentDateText(now), current);
    QCOMPARE(DayPlan::ReadDateText(current), now);
    QCOMPARE(DayPlan::ReadDateText(key), now);
}

// Each row gives the zone, the fake clock's moment, the day shown, the half-hour row selected and
// the time the new-reminder editor must open at.
void tst_DayPlan::slotsTheClocksSkipOpenWhereTheSkipPutsThem_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("row"); // of the plan's half hours
    QTest::addColumn<QTime>("opens");
    // New York went from 02:00 to 03:00 on 8 March 2026.
    const QByteArray newYork("America/New_York");
    const QDateTime nyNight(QDate(2026, 3, 8), QTime(1, 0));
    // Row 4 is 02:00 on the day New York skips from 02:00 to 03:00, so the editor opens at 03:00.
    // Row 5 opens at 03:30, and row 3 (01:30), which exists, stays as it is.
    QTest::newRow("New York 2:00") << newYork << nyNight << nyNight.date() << 4 << QTime(3, 0);
    QTest::newRow("New York 2:30") << newYork << nyNight << nyNight.date() << 5 << QTime(3, 30);
    QTest::newRow("New York 1:30") << newYork << nyNight << nyNight.date() << 3 << QTime(1, 30);
    // Santiago's 7 September 2025 began at 01:00.
    QTest::newRow("Santiago midnight")
        << QByteArray("America/Santiago") << QDateTime(QDate(2025, 9, 6), QTime(23, 0))
        << QDate(2025, 9, 7) << 0 << QTime(1, 0);
}

// A slot of a time the clock never shows opens the editor at the moment it
// stands for on that day, never at the current minute.
void tst_DayPlan::slotsTheClocksSkipOpenWhereTheSkipPutsThem()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDateTime, now);
    QFETCH(QDate, day);
    QFETCH(int, row);
    QFETCH(QTime, opens);
    const TimeZoneForTest inZone(zone);
    // Made again in the zone: the table's value was made before it.
    ReminderFixture f(QDateTime(now.date(), now.time()));
    // The day is shown first, then a cell of the row is made current, so EditReminder opens a new
    // reminder for that row's slot.
    f.pane().setShownDate(day);
    f.pane().grid()->setCurrentCell(row, 2);
    f.pane().EditReminder();
    QVERIFY(f.pane().editor());
    QCOMPARE(f.pane().editor()->windowTitle(), QStringLiteral("New Reminder - Velmora"));
    QCOMPARE(f.pane().editor()->dtpDate->date(), day);
    QCOMPARE(f.pane().editor()->dtpDate->time(), opens);
    f.pane().editor()->close();
}

// Rows are added out of order: 09:20 before 09:10. The plan must still list 09:10 before 09:20,
// each inserted among the half-hour rows.
void tst_DayPlan::minuteRowsStayInOrder()
{
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    f.list().add(ReminderFixture::row("03/02/2026 09:20:00 AM", 0, "twenty"));
    f.list().add(ReminderFixture::row("03/02/2026 09:10:00 AM", 0, "ten"));
    f.list().add(ReminderFixture::row("03/02/2026 11:45:00 PM", 5));
    f.list().add(ReminderFixture::row("03/02/2026 09:30:00 AM", 1, "a\r\nb"));
    f.pane().LoadSpcReminders(QDate(2026, 3, 2));
    // The CR LF in the details shows as two blanks, and kind 5 shows as "Shut down Computer".
    QCOMPARE(rowsOf(f.pane()),
             QStringLiteral("550:ten 560:twenty 570:a  b 1425:Shut down Computer"));
    QTableWidget *g = f.pane().grid();
    // 48 half-hour rows plus the three minute rows 09:10, 09:20 and 23:45 make 51.
    QCOMPARE(g->rowCount(), 51);
    QCOMPARE(g->item(19, 1)->text(), QStringLiteral("10"));
    QCOMPARE(g->item(0, 0)->text(), QStringLiteral("12"));
    QCOMPARE(g->item(26, 0)->text(), QStringLiteral("12")); // noon, two minute rows above
    QCOMPARE(g->item(28, 0)->text(), QStringLiteral("1"));
    QCOMPARE(g->item(48, 1)->text(), QStringLiteral("PM"));
    // 23:30 moves from row 47 to 49, and 23:45 is appended after it as row 50.
    QCOMPARE(f.pane().cellPicture(50), QStringLiteral("SHUTDOWN"));
    QCOMPARE(f.pane().cellKey(50), QStringLiteral("03/02/2026 11:45:00 PM"));
}

// The clock stands at 10:00 on 2 March. The repeating row is dated 9 March at 08:00; the one-time
// row is at 14:00 on 9 March and shows only on that day, while the 09:00 row on 2 March stays
// after it has passed.
void tst_DayPlan::whatEachDayShows()
{
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    ReminderRow repeating = ReminderFixture::row("03/09/2026 08:00:00 AM", 0, "weekly", true);
    f.list().add(repeating);
    f.list().add(ReminderFixture::row("03/09/2026 02:00:00 PM", 0, "once"));
    f.list().add(ReminderFixture::row("03/02/2026 09:00:00 AM", 0, "past today"));
    // Today: the repeating one is shown until it has passed (Clear), the passed one stays.
    f.pane().LoadSpcReminders(QDate(2026, 3, 2));
    QCOMPARE(rowsOf(f.pane()), QStringLiteral("480:weekly 540:past today"));
    // Setting Clear to "1" and replacing the row found by its date hides the repeating row on
    // today's plan. It still shows on 5 and 9 March.
    repeating.Clear = "1";
    f.list().replace(f.list().find(repeating.Date), repeating);
    f.pane().LoadSpcReminders(QDate(2026, 3, 2));
    QCOMPARE(rowsOf(f.pane()), QStringLiteral("540:past today"));
    f.pane().LoadSpcReminders(QDate(2026, 3, 5));
    QCOMPARE(rowsOf(f.pane()), QStringLiteral("480:weekly"));
    f.pane().LoadSpcReminders(QDate(2026, 3, 9));
    QCOMPARE(rowsOf(f.pane()), QStringLiteral("480:weekly 840:once"));
}

// With the clock at 10:15, tomorrow's plan has no passed rows. On today's, the 10:00 row (20)
// counts as passed, and the current row becomes 10:30 (21).
void tst_DayPlan::todayGreysThePassedRows()
{
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(10, 15)));
    f.pane().setShownDate(QDate(2026, 3, 3));
    f.pane().LoadSpcReminders(QDate(2026, 3, 3));
    for (int i = 0; i < f.pane().grid()->rowCount(); ++i)
        QVERIFY(!f.pane().isPassed(i));
    f.pane().setShownDate(QDate(2026, 3, 2));
    QCOMPARE(f.pane().grid()->currentRow(), 21); // 10:30, the first row to come
    QVERIFY(f.pane().isPassed(20));
    QVERIFY(!f.pane().isPassed(21));
    // The minute tick keeps the user's row and greys what has passed since.
    f.pane().grid()->setCurrentCell(30, 2);
    // At 23:45 the last half-hour row, 47 (23:30), has passed. Passing true keeps the user's row
    // 30, and passing false moves the current row to 47.
    f.clock().set(QDateTime(QDate(2026, 3, 2), QTime(23, 45)));
    f.pane().MarkCurrentTimeRow(true);
    QCOMPARE(f.pane().grid()->currentRow(), 30);
    QVERIFY(f.pane().isPassed(47));
    f.pane().MarkCurrentTimeRow(false);
    QCOMPARE(f.pane().grid()->currentRow(), 47);
    // "Previous date" does nothing on today's plan.
    f.pane().setShownDate(QDate(2026, 3, 1));
    QCOMPARE(f.pane().shownDate(), QDate(2026, 3, 2));
}

// The pane is shown at a fixed size, so the grid scrolls. At the top, the overlay reads "AM" and
// the first-row overlay covers the viewport's top-left corner; after row 30 (15:00) is scrolled to
// the top, the overlay reads "PM" and the first-row overlay is hidden.
void tst_DayPlan::overlaysFollowTheTopRow()
{
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    RemindersPane &pane = f.pane();
    pane.resize(300, 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.LoadSpcReminders(QDate(2026, 3, 2));
    QTableWidget *grid = pane.grid();
    grid->scrollToTop();
    QCOMPARE(pane.overlayText(), QStringLiteral("AM"));
    QVERIFY(pane.firstRowOverlayShown());
    // The overlays stay over the viewport's top-left corner however far the
    // grid scrolls, and nothing of them is cut off.
    const auto corner = [&] {
        // The moon frame's offset from the viewport origin. It must stay the same before and after
        // scrolling.
        return pane.fraMoon->mapTo(grid, QPoint(0, 0)) -
               grid->viewport()->mapTo(grid, QPoint(0, 0));
    };
    const QPoint atTop = corner();
    QCOMPARE(pane.fraFirstRow->mapTo(grid, QPoint(0, 0)),
             grid->viewport()->mapTo(grid, QPoint(0, 0)));
    for (QLabel *label : pane.fraFirstRow->findChildren<QLabel *>())
        QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->text()));
    // Allows one pixel between the moon label's size hint and its frame's width.
    QVERIFY(pane.lblMoon->sizeHint().width() <= pane.fraMoon->width() + 1);
    grid->scrollToItem(grid->item(30, 2), QAbstractItemView::PositionAtTop);
    // QTRY_COMPARE waits, because the overlay text may change only after the scroll has been
    // handled.
    QTRY_COMPARE(pane.overlayText(), QStringLiteral("PM"));
    QVERIFY(!pane.firstRowOverlayShown());
    QCOMPARE(corner(), atTop);
    QVERIFY(pane.fraMoon->isVisible());
}

void tst_DayPlan::bottomOfThePlanShowsItsMinutesWhole_data()
{
    // Pane heights that leave the last rows a different part of a row.
    QTest::addColumn<int>("height");
    for (int height : {400, 407, 411, 418, 423})
        QTest::addRow("%d", height) << height;
}

// Tomorrow's plan has no passed rows, so minute cells with the same text should draw the same. The
// overlay must lie within the minute cell of the row under its top edge. Every fully visible row
// below must draw its minute exactly as the first row with that text does, and both "00" and "30"
// must appear.
void tst_DayPlan::bottomOfThePlanShowsItsMinutesWhole()
{
    QFETCH(int, height);
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    RemindersPane &pane = f.pane();
    pane.resize(300, height);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    pane.LoadSpcReminders(QDate(2026, 3, 3));
    QTableWidget *grid = pane.grid();
    grid->scrollToBottom();
    QTRY_COMPARE(pane.overlayText(), QStringLiteral("PM"));
    // The "PM" stands over the minute of one row, in its part in view, and
    // the minutes below read as they do anywhere else in the plan.
    const QRect overlay(pane.fraMoon->mapTo(grid, QPoint(0, 0)) -
                            grid->viewport()->mapTo(grid, QPoint(0, 0)),
                        pane.fraMoon->size());
    // The row under the overlay's top edge is the one the "PM" marks.
    const int marked = grid->rowAt(overlay.top());
    const QRect markedRow = grid->visualRect(grid->model()->index(marked, 1));
    QVERIFY(overlay.top() >= 0 && overlay.top() >= markedRow.top());
    QVERIFY(overlay.bottom() <= markedRow.bottom());
    const QImage plan = grid->viewport()->grab().toImage();
    const auto minute = [&](int row) {
        return plan.copy(grid->visualRect(grid->model()->index(row, 1)));
    };
    QHash<QString, QImage> seen;
    for (int row = marked + 1; row < grid->rowCount(); ++row) {
        const QRect cell = grid->visualRect(grid->model()->index(row, 1));
        // Stops at the first row cut off by the viewport's bottom, since a partly shown cell would
        // not match a whole one.
        if (cell.bottom() >= grid->viewport()->height())
            break;
        const QString text = grid->item(row, 1)->text();
        if (!seen.contains(text))
            seen.insert(text, minute(row));
        QVERIFY2(minute(row) == seen.value(text), qPrintable(QString::number(row) + " " + text));
    }
    QVERIFY(seen.contains(QStringLiteral("00")) && seen.contains(QStringLiteral("30")));
}

void tst_DayPlan::dateReadableInANarrowPane()
{
    const QFont appFont = QApplication::font();
    // Restores the application font on every exit from the method, including a failed check.
    const auto restore = qScopeGuard([&] { QApplication::setFont(appFont); });
    // At the design font, as the program shows it where the font is there.
    const bool design = DesignFont::Install();
    ReminderFixture f(QDateTime(QDate(2026, 12, 28), QTime(9, 0)));
    RemindersPane &pane = f.pane();
    pane.resize(narrowPaneWidth(), 400);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    QDateEdit *date = pane.dtpDate;
    // QTRY_VERIFY waits until the layout gives the date editor at least the width it asks for.
    QTRY_VERIFY(date->width() >= date->sizeHint().width());
    // At the design font the strip asks for no more room than the main
    // window gives the pane.
    if (design)
        QCOMPARE(pane.width(), narrowPaneWidth());
    // The date editor, both day arrows and the caption must lie inside the tool strip, with the
    // caption left of the previous-day arrow and right of every tool button.
    const QRect strip = pane.picRmdTools->rect();
    QVERIFY(strip.contains(date->geometry()));
    QVERIFY(strip.contains(pane.ImgDateSrl[1]->geometry()));
    // The caption is there, next to the previous-day arrow: whole at the
    // design font; at another, whole or shortened with "…" and whole in its
    // tool tip.
    QLabel *caption = pane.lblDate;
    QVERIFY(caption->isVisible());
    QVERIFY(strip.contains(caption->geometry()));
    QVERIFY(caption->geometry().right() < pane.ImgDateSrl[0]->geometry().left());
    for (QToolButton *tool : pane.imgRmdTools)
        QVERIFY(caption->geometry().left() > tool->geometry().right());
    const QString shown = caption->text();
    if (design)
        QCOMPARE(shown, QStringLiteral("Date:"));
    // A caption shortened from "Date:" must end with "…" and keep the whole text in its tool tip.
    if (shown != QStringLiteral("Date:")) {
        QVERIFY2(shown.endsWith(QStringLiteral("…")), qPrintable(shown));
        QCOMPARE(caption->toolTip(), QStringLiteral("Date:"));
    }
    const QFontMetrics metrics(caption->font());
    QVERIFY(metrics.horizontalAdvance(shown) <= caption->contentsRect().width());
    // And it is drawn: the strip's picture holds dark letters where it stands.
    const QImage picture = pane.picRmdTools->grab(caption->geometry()).toImage();
    // Counts pixels darker than mid-grey in the caption's area; at least 10 means letters were
    // drawn.
    int ink = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ink += qGray(picture.pixel(x, y)) < 128;
    QVERIFY2(ink >= 10, qPrintable(QString::number(ink)));
}

void tst_DayPlan::kindPictureSitsOverTheBlanks()
{
    // The longest cell texts, each beside the same text without a picture:
    // the picture takes the room of the leading blanks and moves no letter,
    // so the text reads alike in both, and the whole cell is in view.
    // (Whether the words fit at the design font is the screen check's.)
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    RemindersPane &pane = f.pane();
    pane.resize(narrowPaneWidth(), 900);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    f.list().add(ReminderFixture::row("03/03/2026 01:00:00 AM", 4));
    f.list().add(ReminderFixture::row("03/03/2026 02:00:00 AM", 5));
    f.list().add(ReminderFixture::row("03/03/2026 03:00:00 AM", 6));
    pane.setShownDate(QDate(2026, 3, 3));
    QTableWidget *grid = pane.grid();
    grid->scrollToTop();
    const QStringList texts{"Log off Computer", "Shut down Computer", "Reboot Computer"};
    for (qsizetype i = 0; i < texts.size(); ++i) {
        QCOMPARE(pane.cellText(2 + 2 * i).trimmed(), texts.at(i));
        pane.DisplayIconAndText(3 + 2 * i, -1, texts.at(i), QString(), false);
        QVERIFY(pane.cellPicture(3 + 2 * i).isEmpty());
    }
    // Moves the current cell to row 0 and clears the selection, so no highlight differs between
    // the compared rows.
    grid->setCurrentCell(0, 0);
    grid->clearSelection();
    const int pictureEnd = 1 + 16;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const QRect with = grid->visualItemRect(grid->item(2 + 2 * i, 2));
        const QRect without = grid->visualItemRect(grid->item(3 + 2 * i, 2));
        QVERIFY(grid->viewport()->rect().contains(with) &&
                grid->viewport()->rect().contains(without));
        const QImage a = grid->viewport()->grab(with).toImage();
        const QImage b = grid->viewport()->grab(without).toImage();
        // The picture area is the columns left of pictureEnd, and the text area is the rest of the
        // cell. Both leave out one pixel at the top, at the bottom, and, for the text, at the
        // right edge.
        const QRect picture(0, 1, pictureEnd, a.height() - 2);
        const QRect text(pictureEnd, 1, a.width() - pictureEnd - 1, a.height() - 2);
        // The cell with a picture must differ in the picture area and match the picture-less cell
        // pixel for pixel in the text area.
        QVERIFY2(a.copy(picture) != b.copy(picture), qPrintable(texts.at(i) + " has no picture"));
        QVERIFY2(a.copy(text) == b.copy(text),
                 qPrintable(texts.at(i) + " is moved or wrapped by its picture"));
    }
}

VELMORA_TEST(tst_DayPlan)
#include "tst_DayPlan.moc"
