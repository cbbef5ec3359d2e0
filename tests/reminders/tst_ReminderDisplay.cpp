/*
 * Checks the reminder window through a ReminderFixture whose fake session records each requested
 * end mode in f.session.modes. The tests cover a plain reminder's face, and the ten-step
 * count-down for kinds 4, 5 and 6, which requests mode 0, 1 or 2. They also cover the No and Yes
 * answers, a second reminder that arrives during a count-down, and a session end that is held and
 * then refused. Ticks come from calling tmrDelay_Timer by hand, so the tests never wait on the
 * timer. Windows come from the fixture's pool through Take and go back through Present.
 */
#include "support/TestRegistry.h"

#include "ReminderFixture.h"

#include "reminders/frmRmdDisplay.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

// The reminder window: its faces and the count-down before the session ends,
// on a fake session control.
class tst_ReminderDisplay : public QObject
{
    Q_OBJECT
private slots:
    void ownReminderShowsTitleDetailsAndTime();
    void countDownEndsTheSessionByKind_data();
    void countDownEndsTheSessionByKind();
    void noStopsAndYesActsAtOnce();
    void reminderDuringACountDownGetsAWindowOfItsOwn();
    void refusedSessionEndSaysSoAndTheNextCountDownStartsAfresh();
};

namespace {

// Opens a count-down of the given kind with no reminder row and a fixed date. It starts tmrDelay
// so the tests can check that the timer stops. Every tick is still driven by hand.
frmRmdDisplay *countDown(ReminderFixture &f, int kind)
{
    frmRmdDisplay *w = f.reminders->windows().Take();
    w->LoadSettings(kind, nullptr, QStringLiteral("03/02/2026 09:30:00 PM"));
    w->tmrDelay.start();
    f.reminders->windows().Present(w);
    return w;
}

} // namespace

void tst_ReminderDisplay::ownReminderShowsTitleDetailsAndTime()
{
    ReminderFixture f;
    // The title carries markup, and the check below expects it shown as literal text.
    ReminderRow row = ReminderFixture::row("12/25/2004 09:30:00 PM", 0, "<b>Gifts</b>");
    row.Details = "wrap\nthem";
    frmRmdDisplay *w = f.reminders->windows().Take();
    w->LoadSettings(0, &row, row.Date);
    w->show();
    QCOMPARE(w->windowTitle(), QStringLiteral("Reminder message - Velmora"));
    QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(w->txtmeTitle->text(), QStringLiteral("<b>Gifts</b>"));
    QCOMPARE(w->txtmeDetails->toPlainText(), QStringLiteral("wrap\nthem"));
    // The stored "12/25/2004 09:30:00 PM" is shown as "Dec 25,2004 09:30:00 PM", a month name with
    // no space after the comma.
    QCOMPARE(w->lblRmdMeTime->text(), QStringLiteral("Dec 25,2004 09:30:00 PM"));
    QVERIFY(w->cmdOK->isVisible() && !w->cmdYes->isVisible() && !w->cmdNo->isVisible());
    w->cmdOK_Click();
    QVERIFY(!w->isVisible());
    // OK only hides the window; a plain reminder never asks the session for anything.
    QCOMPARE(f.session.modes, QList<int>());
}

void tst_ReminderDisplay::countDownEndsTheSessionByKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("mode");
    // Kind 4 maps to mode 0, kind 5 to mode 1 and kind 6 to mode 2. The last column is the text
    // left in lblTime once the mode has been requested.
    QTest::newRow("log off") << 4 << "Do you want to Log off?"
                             << "Log off..." << 0;
    QTest::newRow("shut down") << 5 << "Do you want to shut down?"
                               << "Shutdowning..." << 1;
    QTest::newRow("reboot") << 6 << "Do you want to Reboot?"
                            << "Rebooting..." << 2;
}

void tst_ReminderDisplay::countDownEndsTheSessionByKind()
{
    QFETCH(int, kind);
    QFETCH(QString, question);
    QFETCH(QString, last);
    QFETCH(int, mode);
    ReminderFixture f;
    frmRmdDisplay *w = countDown(f, kind);
    QCOMPARE(w->lblRes->text(), question);
    // The opening text uses lower-case "second(s)", while every tick writes "Second(s)".
    QCOMPARE(w->lblTime->text(), QStringLiteral("10 second(s) remaining..."));
    QVERIFY(w->cmdYes->isVisible() && w->cmdNo->isVisible() && !w->cmdOK->isVisible());
    QStringList seen;
    // Nine ticks take the count from 10 down to 1 without ending the session. The tenth tick below
    // reaches zero and requests the mode exactly once.
    for (int i = 0; i < 9; ++i) {
        w->tmrDelay_Timer();
        seen << w->lblTime->text();
    }
    QCOMPARE(seen.first(), QStringLiteral("9 Second(s) remaining..."));
    QCOMPARE(seen.last(), QStringLiteral("1 Second(s) remaining..."));
    QCOMPARE(f.session.modes, QList<int>());
    w->tmrDelay_Timer();
    QCOMPARE(f.session.modes, QList<int>{mode});
    QCOMPARE(w->lblTime->text(), last);
    QVERIFY(!w->tmrDelay.isActive());
    // After the request, both answers are disabled and the question is hidden, so nothing can ask
    // a second time.
    QVERIFY(!w->cmdYes->isEnabled() && !w->cmdNo->isEnabled() && w->lblRes->isHidden());
}

void tst_ReminderDisplay::noStopsAndYesActsAtOnce()
{
    ReminderFixture f;
    frmRmdDisplay *w = countDown(f, 5);
    // One tick, then No: the timer stops, the window hides and no mode is requested.
    w->tmrDelay_Timer();
    w->cmdNo_Click();
    QVERIFY(!w->tmrDelay.isActive());
    QVERIFY(!w->isVisible());
    QCOMPARE(f.session.modes, QList<int>());
    // A new count-down starts again at 10 whatever the last one reached.
    w = countDown(f, 6);
    QCOMPARE(w->lblTime->text(), QStringLiteral("10 second(s) remaining..."));
    // Yes acts without waiting for the count, so kind 6 requests mode 2 at once.
    w->cmdYes_Click();
    QCOMPARE(f.session.modes, QList<int>{2});
    QVERIFY(!w->tmrDelay.isActive());
}

void tst_ReminderDisplay::reminderDuringACountDownGetsAWindowOfItsOwn()
{
    // The clock starts at 09:00:05, before both rows: a kind-5 row at 09:01 and a plain one at
    // 09:02.
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(9, 0, 5)));
    f.list().add(ReminderFixture::row("03/02/2026 09:01:00 AM", 5));
    f.list().add(ReminderFixture::row("03/02/2026 09:02:00 AM", 0, "meanwhile"));
    f.reminders->StartReminderClock();
    f.clock().set(QDateTime(QDate(2026, 3, 2), QTime(9, 1)));
    // Moving the fake clock to 09:01 and ticking the reminder clock opens the question window,
    // which busy() then reports as occupied.
    f.reminders->clock().tmrRmd_Timer();
    frmRmdDisplay *question = f.reminders->windows().all().value(0);
    QVERIFY(question && question->busy());
    // One tick leaves the question at 9.
    question->tmrDelay_Timer();
    f.clock().set(QDateTime(QDate(2026, 3, 2), QTime(9, 2)));
    f.reminders->clock().tmrRmd_Timer();
    const QList<frmRmdDisplay *> windows = f.reminders->windows().all();
    // The 09:02 reminder gets a second window, at index 1, because the busy question window is not
    // taken for it.
    QCOMPARE(windows.size(), 2);
    QCOMPARE(windows.at(1)->txtmeTitle->text(), QStringLiteral("meanwhile"));
    // The question stays as it was, its No still there.
    QCOMPARE(question->lblTime->text(), QStringLiteral("9 Second(s) remaining..."));
    QVERIFY(question->cmdNo->isVisible() && question->cmdNo->isEnabled());
    question->cmdNo_Click();
    // No still cancels the count-down after the other window opened, and no mode is requested.
    QCOMPARE(f.session.modes, QList<int>());
}

void tst_ReminderDisplay::refusedSessionEndSaysSoAndTheNextCountDownStartsAfresh()
{
    ReminderFixture f;
    // With hold set, the fake session keeps the request unanswered until answer() is called.
    f.session.hold = true;
    frmRmdDisplay *w = countDown(f, 5);
    // The frame's size, and so its centre, is only known once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(w));
    const QRect shown = w->frameGeometry();
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    // In the middle, give or take the frame, which is known only once shown.
    QVERIFY(qAbs(shown.center().x() - middle.x()) <= 2 &&
            qAbs(shown.center().y() - middle.y()) <= 2);
    w->cmdYes_Click();
    QVERIFY(w->busy()); // waiting for the answer: the window is not reused
    QVERIFY(f.reminders->windows().Take() != w);
    // Answer 2 ends the hold as a refusal, which the window reports in lblTime as "(refused)".
    f.session.answer(2);
    QVERIFY(!w->busy());
    QCOMPARE(w->lblTime->text(), QStringLiteral("The computer did not shut down (refused)."));
    QVERIFY(w->cmdOK->isVisible());
    // The line widens the window, which stays in the middle of the screen
    // with the whole line in view.
    QTRY_VERIFY(w->frameGeometry().width() > shown.width());
    QCOMPARE(w->frameGeometry().center(), shown.center());
    QVERIFY(w->lblTime->width() >= w->lblTime->sizeHint().width());
    // A further count-down in the same window starts at 10 with its answers back.
    f.session.hold = false;
    f.session.result = 1;
    w = countDown(f, 4);
    QCOMPARE(w->lblTime->text(), QStringLiteral("10 second(s) remaining..."));
    QVERIFY(w->cmdYes->isEnabled() && w->cmdNo->isEnabled() && !w->lblRes->isHidden());
    // counter() is back at 10 for the second count-down.
    QCOMPARE(w->counter(), 10);
    w->cmdYes_Click();
    // Result 1 is reported as "(not allowed)": the kind-4 request reads "did not log off (not
    // allowed)".
    QCOMPARE(w->lblTime->text(), QStringLiteral("The computer did not log off (not allowed)."));
    // The recorded modes are 1 from the refused shut down and then 0 from the log off.
    QCOMPARE(f.session.modes, (QList<int>{1, 0}));
}

VELMORA_TEST(tst_ReminderDisplay)
#include "tst_ReminderDisplay.moc"
