/*
 * Checks ReminderSave::Store on a bare ReminderList through a table of requests, and the editor
 * frmReminders' ValidateReminder with the prompt each failure shows. It also checks the editor's
 * layout and the pane commands DoReminderOperations 0, 1 and 2, which the tests use to open a new
 * reminder, open the selected one and delete it. Rows are written as "date|repeat|clear|title" by
 * parseRow and read back the same way by rowsOf, so a scenario's list before and after can be
 * compared as strings. kNow, 10:00 on 2 March 2026, is the clock for every test. Grid rows are
 * found by tag, the minute of the day.
 */
#include "support/TestRegistry.h"

#include "ReminderFixture.h"

#include "reminders/ReminderSave.h"
#include "reminders/frmReminders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QtTest>

// Storing an edited reminder, the editor's checks, and the pane's commands
// that open and delete reminders.
class tst_ReminderSave : public QObject
{
    Q_OBJECT
private slots:
    void storeScenarios_data();
    void storeScenarios();
    void validation_data();
    void validation();
    void detailsHintHasARoomOfItsOwn_data();
    void detailsHintHasARoomOfItsOwn();
    void newOnAnEmptyRowSavesIntoThePlanAndFile();
    void editOpensRepeatingReminderWithItsDateFixed();
    void editorBoxesLineUpAndTheActionRowStaysPut();
    void savingClearsOnlyTheCellOfTheSavedKey();
    void deleteAsksFirst();
};

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 0));

// Reads "date|repeat|clear|title". A repeat field of "1" makes the row repeat, and Clear is then
// overwritten with the third field.
ReminderRow parseRow(const QString &spec)
{
    const QStringList p = spec.split('|');
    ReminderRow r = ReminderFixture::row(p.at(0), 0, p.at(3), p.at(1) == "1");
    r.Clear = p.at(2);
    return r;
}

// Writes each row in the list's own order, in the same form parseRow reads.
QStringList rowsOf(const ReminderList &list)
{
    QStringList rows;
    for (const ReminderRow &r : list.rows())
        rows << QStringList{r.Date, r.Repeat, r.Clear, r.Title}.join('|');
    return rows;
}

} // namespace

// add marks a new reminder rather than an opened one. picker says whether the date picker is
// shown. key is the date being saved, and mDate is the date the editor was opened on, empty when
// new. planKeys are the keys shown in the plan.
void tst_ReminderSave::storeScenarios_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("add");
    QTest::addColumn<bool>("picker");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("mDate");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<QStringList>("planKeys");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("after");

    const QString d5 = "03/05/2026 09:00:00 AM";
    const QString d6 = "03/06/2026 09:00:00 AM";
    const QString d1 = "03/01/2026 09:00:00 AM";
    // Saving a new reminder over a one-time row replaces its title and keeps that row's Clear of
    // 1.
    QTest::newRow("new over a one-time reminder keeps its Clear")
        << QStringList{d5 + "|0|1|old"} << true << true << d5 << "" << false << QStringList{}
        << "stored" << QStringList{d5 + "|0|1|new"};
    QTest::newRow("new over a repeating reminder")
        << QStringList{d5 + "|1|0|old"} << true << true << d5 << "" << false << QStringList{}
        << "conflict" << QStringList{d5 + "|1|0|old"};
    // The repeating 09:00 row from 1 March is in the plan, so a new reminder at 09:00 on 5 March
    // clashes with it and the list is left as it was.
    QTest::newRow("new at a repeating reminder's time of day")
        << QStringList{d1 + "|1|0|rep"} << true << true << d5 << "" << false << QStringList{d1}
        << "conflict" << QStringList{d1 + "|1|0|rep"};
    // The same time of day as a one-time row is no clash, and both rows are kept, sorted by date.
    QTest::newRow("new at a one-time reminder's time of day")
        << QStringList{d6 + "|0|0|other"} << true << true << d5 << "" << false << QStringList{d6}
        << "stored" << QStringList{d5 + "|0|0|new", d6 + "|0|0|other"};
    // A plan key with no row behind it, such as one whose row was deleted, does not block the
    // save.
    QTest::newRow("a deleted cell's key is no conflict")
        << QStringList{} << true << true << d5 << "" << false << QStringList{d1} << "stored"
        << QStringList{d5 + "|0|0|new"};
    QTest::newRow("opened and saved in place")
        << QStringList{d5 + "|0|0|old"} << false << true << d5 << d5 << false << QStringList{}
        << "stored" << QStringList{d5 + "|0|0|new"};
    // Moving a row onto another one-time row replaces that row, and the old key is removed.
    QTest::newRow("moved onto another one-time reminder")
        << QStringList{d5 + "|0|0|old", d6 + "|0|0|there"} << false << true << d6 << d5 << false
        << QStringList{} << "stored" << QStringList{d6 + "|0|0|new"};
    QTest::newRow("moved onto a repeating reminder")
        << QStringList{d5 + "|0|0|old", d6 + "|1|0|rep"} << false << true << d6 << d5 << false
        << QStringList{} << "conflict" << QStringList{d5 + "|0|0|old", d6 + "|1|0|rep"};
    // A key equal to now, 10:00:00, is stored with Clear 1.
    QTest::newRow("moved to this very second is cleared")
        << QStringList{d5 + "|0|0|old"} << false << true << "03/02/2026 10:00:00 AM" << d5 << false
        << QStringList{} << "stored" << QStringList{"03/02/2026 10:00:00 AM|0|1|new"};
    // Ending the repeat of a row dated 1 March, before the shown day of 2 March, deletes the row.
    QTest::newRow("repeat ended after its date is deleted")
        << QStringList{d1 + "|1|0|rep"} << false << false << d1 << d1 << false << QStringList{}
        << "stored" << QStringList{};
    // The same on 5 March, after the shown day, keeps the row as one-time with the new title, and
    // only the plan's cell is cleared.
    QTest::newRow("repeat ended before its date, plan on another day")
        << QStringList{d5 + "|1|0|rep"} << false << false << d5 << d5 << false << QStringList{}
        << "stored, cell only" << QStringList{d5 + "|0|0|new"};
    QTest::newRow("still repeating")
        << QStringList{d1 + "|1|1|rep"} << false << false << d1 << d1 << true << QStringList{}
        << "stored" << QStringList{d1 + "|1|1|new"};
}

void tst_ReminderSave::storeScenarios()
{
    QFETCH(QStringList, before);
    QFETCH(bool, add);
    QFETCH(bool, picker);
    QFETCH(QString, key);
    QFETCH(QString, mDate);
    QFETCH(bool, repeat);
    QFETCH(QStringList, planKeys);
    QFETCH(QString, outcome);
    QFETCH(QStringList, after);
    ReminderList list;
    for (const QString &spec : before)
        list.add(parseRow(spec));
    ReminderSave::Request q;
    q.add = add;
    q.pickerVisible = picker;
    q.key = key;
    q.mDate = mDate;
    // The source date is the same as the opened date in every scenario.
    q.mSourceDate = mDate;
    q.values = ReminderFixture::row(key, 0, "new", repeat);
    q.planKeys = planKeys;
    q.now = kNow;
    q.shownDay = kNow.date();
    const ReminderSave::Outcome o = ReminderSave::Store(list, q);
    // Checked in this order: a conflict wins over a cell-only store, which wins over a plain
    // store.
    const QString got = o.repeatConflict  ? "conflict"
                        : o.clearCellOnly ? "stored, cell only"
                        : o.stored        ? "stored"
                                          : "nothing";
    QCOMPARE(got, outcome);
    QCOMPARE(rowsOf(list), after);
}

void tst_ReminderSave::validation_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("title");
    QTest::newRow("past") << 4 << "09:59"
                          << ""
                          << "Velmora";
    QTest::newRow("this minute, seconds gone") << 4 << "10:00"
                                               << ""
                                               << "Velmora";
    QTest::newRow("next minute") << 4 << "10:01"
                                 << ""
                                 << "";
    QTest::newRow("no title") << 0 << "11:00"
                              << "   "
                              << "Title required";
    QTest::newRow("title") << 0 << "11:00"
                           << "x"
                           << "";
    QTest::newRow("no users") << 1 << "11:00"
                              << ""
                              << "Users required";
    QTest::newRow("no details") << 1 << "11:00"
                                << "users"
                                << "Details required";
    QTest::newRow("no program") << 2 << "11:00"
                                << " "
                                << "Application required";
    QTest::newRow("missing program") << 2 << "11:00"
                                     << "/no/such/file"
                                     << "Application required";
    QTest::newRow("program as typed") << 2 << "11:00"
                                      << " /bin/sh"
                                      << "Application required";
    QTest::newRow("program") << 2 << "11:00"
                             << "/bin/sh"
                             << "";
    QTest::newRow("no website") << 3 << "11:00"
                                << " "
                                << "Website Address required";
}

void tst_ReminderSave::validation()
{
    QFETCH(int, kind);
    QFETCH(QString, when);
    QFETCH(QString, field);
    QFETCH(QString, title);
    // The editor's clock is 10:00:01, so even 10:00 of this minute is already past.
    ReminderFixture f(kNow.addSecs(1));
    f.pane().NewReminder(QString());
    frmReminders *e = f.pane().editor();
    QVERIFY(e);
    e->cboType->setCurrentIndex(kind);
    e->dtpDate->setDateTime(QDateTime(kNow.date(), QTime::fromString(when, "hh:mm")));
    e->txtTitle->setText(field);
    e->txtApplication->setText(field);
    e->txtWebsite->setText(field);
    // Recipients are set only when the field has text, so "no users" has none and "no details" has
    // users but no details.
    if (kind == 1 && !field.isEmpty())
        e->SetRecipients("Bob", "127.0.0.5");
    // ValidateReminder passes only when no prompt is expected. Otherwise the last prompt's title
    // names the failed check. A past time for kind 4 gets the program's own title, and " /bin/sh"
    // fails because the path is not trimmed.
    QCOMPARE(e->ValidateReminder(), title.isEmpty());
    const auto &shown = f.copy.prompt().shown();
    QCOMPARE(shown.isEmpty() ? QString() : shown.last().title, title);
}

void tst_ReminderSave::detailsHintHasARoomOfItsOwn_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("hinted");
    QTest::newRow("remind user: the details travel") << 1 << true;
    QTest::newRow("remind me: kept whole here") << 0 << false;
}

void tst_ReminderSave::detailsHintHasARoomOfItsOwn()
{
    QFETCH(int, kind);
    QFETCH(bool, hinted);
    ReminderFixture f(kNow);
    f.pane().NewReminder(QString());
    frmReminders *e = f.pane().editor();
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    const QSize size = e->size();
    e->cboType->setCurrentIndex(kind);
    e->txtTitle->setText(QStringLiteral("Жара"));
    // Five lines, then a letter the office's code page cannot carry.
    e->txtDetails->setFocus();
    for (int line = 1; line <= 5; ++line) {
        QTest::keyClicks(e->txtDetails, QStringLiteral("line %1").arg(line));
        QTest::keyClick(e->txtDetails, Qt::Key_Return);
    }
    // Sends a key event that carries the letter as text, since no key code stands for it.
    QTest::sendKeyEvent(QTest::Click, e->txtDetails, Qt::Key_unknown, QStringLiteral("Ж"),
                        Qt::NoModifier);
    QCOMPARE(e->txtDetails->toPlainText().right(1), QStringLiteral("Ж"));
    const auto *hint = e->findChild<QLabel *>(QStringLiteral("hintDetails"));
    QVERIFY(hint);
    QCOMPARE(hint->isVisible(), hinted);
    // Typing and showing the hint leave the dialog's size unchanged.
    QCOMPARE(e->size(), size);
    const auto inEditor = [e](const QWidget *w) {
        return QRect(w->mapTo(e, QPoint(0, 0)), w->size());
    };
    // The hint lies below the whole box, above the buttons; the box keeps its
    // height, and the sixth line, where the caret stands, is in sight.
    const QRect details = inEditor(e->txtDetails);
    QVERIFY(inEditor(hint).top() > details.bottom());
    QVERIFY(inEditor(hint).bottom() < inEditor(e->chkRepeat).top());
    // The details box keeps its height of 97 pixels, and the hint takes room of its own instead.
    QCOMPARE(details.height(), 97);
    QVERIFY(details.bottom() < inEditor(e->chkRepeat).top());
    // The box has scrolled so that the caret on the sixth line is in view.
    QVERIFY(e->txtDetails->viewport()->rect().contains(e->txtDetails->cursorRect()));
    // The other kind of the two shows or hides it at once.
    e->cboType->setCurrentIndex(1 - kind);
    QCOMPARE(hint->isVisible(), !hinted);
}

void tst_ReminderSave::newOnAnEmptyRowSavesIntoThePlanAndFile()
{
    ReminderFixture f(kNow);
    RemindersPane &pane = f.pane();
    pane.setShownDate(QDate(2026, 3, 3));
    // Grid row 19 is 09:30, whose tag is 570 (9 × 60 + 30).
    pane.grid()->setCurrentCell(19, 2); // 09:30
    pane.DoReminderOperations(0);
    frmReminders *e = pane.editor();
    QVERIFY(e && e->isVisible());
    QCOMPARE(e->windowTitle(), QStringLiteral("New Reminder - Velmora"));
    QCOMPARE(e->mDate, QStringLiteral("03/03/2026 09:30:00 AM"));
    QCOMPARE(e->mRmdRowData, 570);
    e->dtpDate->setTime(QTime(9, 15));
    e->txtTitle->setText("Stand-up");
    e->txtDetails->setPlainText("room 4");
    e->cmdOK_Click();
    QTRY_VERIFY(!pane.editor());
    QCOMPARE(f.list().rowCount(), 1);
    QCOMPARE(f.list().at(0).Date, QStringLiteral("03/03/2026 09:15:00 AM"));
    // A minute row for 09:15 between 09:00 and 09:30; an inserted row is greyed by
    // the time of day alone, even on tomorrow's plan.
    const int row = pane.GetRowByTag(555);
    QCOMPARE(row, 19);
    QCOMPARE(pane.cellText(row).trimmed(), QStringLiteral("Stand-up"));
    QVERIFY(pane.isPassed(row));
    // The file starts with the date, the separator, the title, the separator and the details.
    QVERIFY(f.fileBytes().startsWith("03/03/2026 09:15:00 AM\x81Stand-up\x81room 4"));
}

void tst_ReminderSave::editOpensRepeatingReminderWithItsDateFixed()
{
    ReminderFixture f(kNow);
    // A repeating row dated 9 March shows in the 08:00 row (tag 480) of the plan for 4 March.
    f.list().add(ReminderFixture::row("03/09/2026 08:00:00 AM", 0, "weekly", true));
    RemindersPane &pane = f.pane();
    pane.setShownDate(QDate(2026, 3, 4));
    pane.grid()->setCurrentCell(pane.GetRowByTag(480), 2);
    pane.DoReminderOperations(1);
    frmReminders *e = pane.editor();
    QVERIFY(e);
    QCOMPARE(e->windowTitle(), QStringLiteral("Reminders - Velmora"));
    QCOMPARE(e->mDate, QStringLiteral("03/09/2026 08:00:00 AM"));
    // For a repeating row the date cannot be changed: the picker is hidden and the label shows the
    // date instead.
    QVERIFY(e->dtpDate->isHidden());
    QCOMPARE(e->lblDate->text(), QStringLiteral("Mar 09,2026 08:00:00 AM"));
    QCOMPARE(e->txtTitle->text(), QStringLiteral("weekly"));
    // Ending the repetition while the plan shows another day: the cell empties.
    e->chkRepeat->setChecked(false);
    e->cmdOK_Click();
    QCOMPARE(f.list().at(0).Repeat, QStringLiteral("0"));
    // Now one-time and dated 9 March, the row no longer belongs on the 4 March plan, so its cell
    // empties.
    QCOMPARE(pane.cellText(pane.GetRowByTag(480)), QString());
}

void tst_ReminderSave::editorBoxesLineUpAndTheActionRowStaysPut()
{
    ReminderFixture f(kNow);
    f.list().add(ReminderFixture::row("03/09/2026 08:00:00 AM", 0, "weekly", true));
    RemindersPane &pane = f.pane();
    // Tag 660 is 11:00.
    pane.grid()->setCurrentCell(pane.GetRowByTag(660), 2);
    pane.DoReminderOperations(0);
    frmReminders *e = pane.editor();
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    // Where a control stands in the dialog as shown.
    const auto at = [&e](QWidget *w) {
        // Hidden controls yield an empty rect, so a box that stays hidden fails the left-edge
        // check.
        return w->isVisible() ? QRect(w->mapTo(e, QPoint(0, 0)), w->size()) : QRect();
    };
    const int left = at(e->dtpDate).left();
    const QRect action = at(e->cboType);
    const QRect picture = at(e->imgType);
    QCOMPARE(action.left(), left);

    // Every kind's boxes start where the date and the action do.
    const QList<QPair<int, QWidget *>> boxes{{0, e->txtTitle},       {0, e->txtDetails},
                                             {1, e->txtUsers},       {1, e->txtDetails},
                                             {2, e->txtApplication}, {3, e->txtWebsite}};
    for (const auto &[kind, box] : boxes) {
        e->cboType->setCurrentIndex(kind);
        // The layout may settle after the type changes, so the position is retried.
        QTRY_COMPARE(at(box).left(), left);
        QCOMPARE(at(e->cboType), action);
    }

    // A repeating reminder opened: its fixed date stands where the picker
    // stood, and the Action row does not move.
    e->close();
    QTRY_VERIFY(!pane.editor());
    pane.setShownDate(QDate(2026, 3, 4));
    pane.grid()->setCurrentCell(pane.GetRowByTag(480), 2);
    pane.DoReminderOperations(1);
    e = pane.editor();
    QVERIFY(e);
    QVERIFY(QTest::qWaitForWindowExposed(e));
    QVERIFY(e->dtpDate->isHidden());
    QTRY_COMPARE(at(e->lblDate).left(), left);
    QCOMPARE(at(e->cboType), action);
    QCOMPARE(at(e->imgType), picture);
    QCOMPARE(at(e->txtTitle).left(), left);
    const QFontMetrics metrics(e->lblDate->font());
    // The fixed date fits in the label without being cut off.
    QVERIFY(metrics.horizontalAdvance(e->lblDate->text()) <= e->lblDate->contentsRect().width());
}

void tst_ReminderSave::savingClearsOnlyTheCellOfTheSavedKey()
{
    ReminderFixture f(kNow);
    f.list().add(ReminderFixture::row("03/02/2026 02:00:00 PM", 0, "today"));
    RemindersPane &pane = f.pane();
    pane.LoadSpcReminders(QDate(2026, 3, 2));
    // A new reminder for tomorrow at the same time, from the current time.
    pane.grid()->setCurrentCell(pane.GetRowByTag(840), 2);
    pane.NewReminder(QString());
    frmReminders *e = pane.editor();
    e->dtpDate->setDateTime(QDateTime(QDate(2026, 3, 3), QTime(14, 0)));
    e->txtTitle->setText("tomorrow");
    e->cmdOK_Click();
    QCOMPARE(f.list().rowCount(), 2);
    // Saving the 3 March reminder does not clear 2 March's cell at the same time, because only the
    // saved key's cell is cleared.
    QCOMPARE(pane.cellText(pane.GetRowByTag(840)).trimmed(), QStringLiteral("today"));
}

void tst_ReminderSave::deleteAsksFirst()
{
    ReminderFixture f(kNow);
    f.list().add(ReminderFixture::row("03/02/2026 02:00:00 PM", 0, "meeting"));
    RemindersPane &pane = f.pane();
    pane.LoadSpcReminders(QDate(2026, 3, 2));
    pane.grid()->setCurrentCell(pane.GetRowByTag(840), 2);
    // The next prompt is answered No, so the first delete leaves the row in place.
    f.copy.prompt().script(PromptService::Answer::No);
    pane.DoReminderOperations(2);
    QCOMPARE(f.list().rowCount(), 1);
    QCOMPARE(f.copy.prompt().shown().last().text,
             QStringLiteral("Are you sure to delete the selected Reminder?"));
    f.copy.prompt().script(PromptService::Answer::Yes);
    pane.DoReminderOperations(2);
    QCOMPARE(f.list().rowCount(), 0);
    QCOMPARE(pane.cellText(pane.GetRowByTag(840)), QString());
    // After the delete, the cell keeps its key but loses its text, and the file is left empty.
    QCOMPARE(pane.cellKey(pane.GetRowByTag(840)), QStringLiteral("03/02/2026 02:00:00 PM"));
    QCOMPARE(f.fileBytes(), QByteArray());
}

VELMORA_TEST(tst_ReminderSave)
#include "tst_ReminderSave.moc"
