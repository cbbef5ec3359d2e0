/*
 * Tests the reminder clock against a fake clock that each test moves by hand. Each test builds a
 * ReminderFixture at a fixed moment and adds rows. It then calls StartReminderClock and drives
 * time in one of two ways: tick sets the clock and calls the timer slot directly, while a jump
 * emits clockSet.stepped to simulate a clock step. The checks read shared fixture state: open
 * reminder windows, sounds played, prompt texts, each row's Clear flag, session modes, launcher
 * records and received datagrams. Because the slot is called directly, the timer's interval is
 * checked but never waited on.
 */
#include "support/TestRegistry.h"

#include "ReminderFixture.h"

#include "support/FakeSound.h"
#include "support/RecordSink.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestNetwork.h"
#include "support/TimeZoneForTest.h"

#include "core/ProgramStart.h"
#include "core/UserDirectory.h"
#include "core/frmStart.h"
#include "reminders/ReminderActions.h"
#include "reminders/frmRmdDisplay.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The reminder clock on a fake clock, its timer slot driven by hand.
class tst_ReminderClock : public QObject
{
    Q_OBJECT
private slots:
    void firstCheckIsAtTheNextWholeMinute();
    void dueKeysOnTheTwelveHourClock_data();
    void dueKeysOnTheTwelveHourClock();
    void missedMinutesAreNeverCarriedOut();
    void jumpsForwardAndBackRunNothingTwice();
    void clockSetForwardIsFollowedAtOnceAndTheSkippedAreTold();
    void repeatingReminderRunsDailyFromItsOwnDate();
    void theNoticeNamesOnlyWhatFellDueInTheJump();
    void timesTheClocksSkipRunWhereTheSkipPutsThem();
    void theHourTheClocksRepeatIsCheckedTwiceAndRunsOnce();
    void aMinuteAmongManyRowsRunsItsOwn_data();
    void aMinuteAmongManyRowsRunsItsOwn();
    void kindsReachTheLauncher_data();
    void kindsReachTheLauncher();
    // Sends a kind 1 row to several host addresses and checks that each receiving socket gets an
    // RMD record with the expected fields.
    void remindUserSendsOneDatagramPerAddress();
};

namespace {

// Builds a local date-time in March 2026; the default day 2 matches the 03/02/2026 rows most tests
// add.
QDateTime at(int h, int m, int s = 0, int day = 2)
{
    return QDateTime(QDate(2026, 3, day), QTime(h, m, s));
}

// Moves the clock and lets the timer's slot run, as its timeout would.
void tick(ReminderFixture &f, const QDateTime &t)
{
    // The clock must move before the slot runs, because the slot reads the current time when it
    // fires.
    f.clock().set(t);
    f.reminders->clock().tmrRmd_Timer();
}

QStringList shownTitles(ReminderFixture &f)
{
    QStringList titles;
    // A window showing its shutdown frame reports the shutdown label; any other window reports its
    // title. Comparing these lists checks which rows ran and what each window ended up showing.
    for (frmRmdDisplay *w : f.reminders->windows().all())
        titles << (w->fraShutdown->isVisible() ? w->lblShutDown->text() : w->txtmeTitle->text());
    return titles;
}

} // namespace

void tst_ReminderClock::firstCheckIsAtTheNextWholeMinute()
{
    // Starting at 10:15:27 arms the first check for the next whole minute: 60 − 27 = 33 s, so the
    // interval is 33000 ms.
    ReminderFixture f(at(10, 15, 27));
    // This row's minute has already begun when the clock starts, and it never shows up in
    // shownTitles.
    f.list().add(ReminderFixture::row("03/02/2026 10:15:00 AM", 0, "started in"));
    f.list().add(ReminderFixture::row("03/02/2026 10:16:00 AM", 0, "first"));
    f.reminders->StartReminderClock();
    QVERIFY(f.reminders->clock().tmrRmd.isActive());
    QCOMPARE(f.reminders->clock().tmrRmd.interval(), 33000);
    QCOMPARE(f.reminders->clock().tmrRmd.timerType(), Qt::PreciseTimer);
    // The slot fires at 10:15:59.990, inside the old minute. It runs nothing and re-arms for the
    // 10 ms left until 10:16:00.
    tick(f, at(10, 15, 59, 2).addMSecs(990)); // a timer a little early does nothing
    QCOMPARE(shownTitles(f), QStringList());
    QCOMPARE(f.reminders->clock().tmrRmd.interval(), 10);
    tick(f, at(10, 16, 0));
    QCOMPARE(shownTitles(f), QStringList{"first"});
    // Once the clock is on a whole minute it re-arms a full 60000 ms ahead.
    QCOMPARE(f.reminders->clock().tmrRmd.interval(), 60000);
    // A row that has run has its Clear field set to "1".
    QCOMPARE(f.list().at(f.list().find("03/02/2026 10:16:00 AM")).Clear, QStringLiteral("1"));
    QCOMPARE(f.copy.sound().played.size(), 1);
    QVERIFY(f.copy.sound().played.first().endsWith("Beep.wav"));
}

void tst_ReminderClock::dueKeysOnTheTwelveHourClock_data()
{
    QTest::addColumn<QString>("date");
    QTest::addColumn<QTime>("due");
    // 12 AM is hour 0 and 12 PM is hour 12, which makes these two rows the edge cases of the
    // twelve-hour key.
    QTest::newRow("00:30") << "03/02/2026 12:30:00 AM" << QTime(0, 30);
    QTest::newRow("12:30") << "03/02/2026 12:30:00 PM" << QTime(12, 30);
    QTest::newRow("13:05") << "03/02/2026 01:05:00 PM" << QTime(13, 5);
}

void tst_ReminderClock::dueKeysOnTheTwelveHourClock()
{
    QFETCH(QString, date);
    QFETCH(QTime, due);
    // The fixture starts two minutes before the due time. The tick one minute before must show
    // nothing; the tick at the due minute must show the row.
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), due.addSecs(-120)));
    f.list().add(ReminderFixture::row(date, 0, "due"));
    f.reminders->StartReminderClock();
    tick(f, QDateTime(QDate(2026, 3, 2), due.addSecs(-60)));
    QCOMPARE(shownTitles(f), QStringList());
    tick(f, QDateTime(QDate(2026, 3, 2), due));
    QCOMPARE(shownTitles(f), QStringList{"due"});
}

void tst_ReminderClock::missedMinutesAreNeverCarriedOut()
{
    ReminderFixture f(at(9, 0, 30));
    f.list().add(ReminderFixture::row("03/02/2026 09:10:00 AM", 0, "missed"));
    // A kind 5 row; session.modes stays empty, so it never took effect.
    f.list().add(ReminderFixture::row("03/02/2026 09:20:00 AM", 5));
    f.list().add(ReminderFixture::row("03/02/2026 09:45:00 AM", 0, "on waking"));
    f.list().add(ReminderFixture::row("03/02/2026 10:00:00 AM", 0, "later"));
    f.reminders->StartReminderClock();
    // At 09:45:03 only the 09:45 row runs. The 09:10 and 09:20 rows fell in the gap and are left
    // with Clear not "1".
    tick(f, at(9, 45, 3)); // woke from sleep
    // Only the minute of waking runs; what fell due while asleep stays undone.
    QCOMPARE(shownTitles(f), QStringList{"on waking"});
    QCOMPARE(f.session.modes, QList<int>());
    QCOMPARE(f.copy.sound().played.size(), 1);
    for (const char *date : {"03/02/2026 09:10:00 AM", "03/02/2026 09:20:00 AM"})
        QVERIFY(f.list().at(f.list().find(date)).Clear != QStringLiteral("1"));
    // Ticks 09:46 through 09:59 match no row, so the sound count stays at 1 until 10:00 brings the
    // second sound.
    for (int m = 46; m <= 59; ++m)
        tick(f, at(9, m));
    QCOMPARE(f.copy.sound().played.size(), 1);
    tick(f, at(10, 0));
    QCOMPARE(f.copy.sound().played.size(), 2);
    QVERIFY(shownTitles(f).contains("later"));
    QVERIFY(!shownTitles(f).contains("missed"));
    QCOMPARE(f.session.modes, QList<int>());
}

void tst_ReminderClock::jumpsForwardAndBackRunNothingTwice()
{
    ReminderFixture f(at(10, 0, 10));
    f.list().add(ReminderFixture::row("03/02/2026 10:30:00 AM", 0, "once"));
    f.reminders->StartReminderClock();
    tick(f, at(10, 30));
    QCOMPARE(f.copy.sound().played.size(), 1);
    // Setting the clock back to 10:05 and ticking up to 10:35 passes 10:30 a second time, but the
    // row already has Clear "1" and does not play again.
    tick(f, at(10, 5)); // clock set back
    for (int m = 6; m <= 35; ++m)
        tick(f, at(10, m));
    QCOMPARE(f.copy.sound().played.size(), 1);
    // Days forward: only the minute now runs.
    f.list().add(ReminderFixture::row("03/03/2026 10:00:00 AM", 0, "a day ago"));
    f.list().add(ReminderFixture::row("03/04/2026 09:00:00 AM", 0, "an hour ago"));
    f.list().add(ReminderFixture::row("03/04/2026 10:30:00 AM", 0, "now"));
    // Jumping two days ahead to 03/04 10:30 runs only the row for that minute. The rows from a day
    // earlier and an hour earlier stay unrun.
    tick(f, at(10, 30, 0, 4));
    QCOMPARE(f.copy.sound().played.size(), 2);
    QVERIFY(shownTitles(f).contains("now"));
    QVERIFY(!shownTitles(f).contains("a day ago"));
    QVERIFY(!shownTitles(f).contains("an hour ago"));
}

// The desktop sets the clock forward 40 minutes: the clock checks the minute
// that has come at once, arms for the next minute of the new time (not 50
// seconds of the old), and tells the user what fell due in the minutes jumped.
void tst_ReminderClock::clockSetForwardIsFollowedAtOnceAndTheSkippedAreTold()
{
    ReminderFixture f(at(10, 0, 10));
    f.list().add(ReminderFixture::row("03/02/2026 10:20:00 AM", 0, "jumped"));
    f.list().add(ReminderFixture::row("03/02/2026 10:30:00 AM", 5));
    f.list().add(ReminderFixture::row("03/01/2026 10:35:00 AM", 0, "daily", true));
    f.list().add(ReminderFixture::row("03/02/2026 09:00:00 AM", 0, "before"));
    f.list().add(ReminderFixture::row("03/02/2026 10:40:00 AM", 0, "at the new time"));
    f.list().add(ReminderFixture::row("03/02/2026 10:41:00 AM", 0, "next"));
    f.reminders->StartReminderClock();
    // At 10:00:10 the interval is 60 − 10 = 50 s.
    QCOMPARE(f.reminders->clock().tmrRmd.interval(), 50000);

    f.clock().set(at(10, 40, 30));
    // Emitting stepped stands in for the clock being changed. The new minute 10:40 runs at once,
    // and the interval becomes 60 − 30 = 30 s rather than the 50 s left over from the old arming.
    emit f.reminders->clock().clockSet.stepped();
    QCOMPARE(shownTitles(f), QStringList{"at the new time"});
    QCOMPARE(f.reminders->clock().tmrRmd.interval(), 30000);
    QCOMPARE(f.session.modes, QList<int>());
    // The notice lists rows due strictly between 10:00 and 10:40: the 10:20 and 10:30 rows, and
    // the daily 03/01 row's 10:35 repeat on 03/02. It leaves out the 09:00 row, which is before
    // the span, and the 10:40 row, which ran at once.
    QCOMPARE(f.copy.prompt().texts(),
             QStringList{"The computer's clock went from 10:00 AM to 10:40 AM (it was set "
                         "forward, or the computer slept). These reminders fell due in between "
                         "and were not carried out:\n"
                         "03/02/2026 10:20 AM  Remind Me: jumped\n"
                         "03/02/2026 10:30 AM  Shut down computer\n"
                         "03/02/2026 10:35 AM  Remind Me: daily"});

    // The next minute runs on the new time; one window serves due reminders,
    // so it now shows this one.
    tick(f, at(10, 41));
    // Only one window is open, and the 10:41 row replaces the 10:40 one in it.
    QCOMPARE(shownTitles(f), QStringList{"next"});
    QCOMPARE(f.copy.sound().played.size(), 2);
    QCOMPARE(f.list().at(f.list().find("03/02/2026 10:41:00 AM")).Clear, QStringLiteral("1"));
    // Set back, nothing is skipped and nothing told.
    f.clock().set(at(10, 10, 5));
    emit f.reminders->clock().clockSet.stepped();
    // Set back to 10:10:05, the clock re-arms for 55 s and adds no second notice.
    QCOMPARE(f.reminders->clock().tmrRmd.interval(), 55000);
    QCOMPARE(f.copy.prompt().texts().size(), 1);
}

void tst_ReminderClock::repeatingReminderRunsDailyFromItsOwnDate()
{
    ReminderFixture f(at(7, 58, 0, 1));
    f.list().add(ReminderFixture::row("03/02/2026 08:00:00 AM", 0, "daily", true));
    f.reminders->StartReminderClock();
    // The row is dated 03/02, so on 03/01 at 08:00 it is not yet due.
    tick(f, at(8, 0, 0, 1)); // the day before its date
    QCOMPARE(f.copy.sound().played.size(), 0);
    int runs = 0;
    for (int day = 2; day <= 4; ++day) {
        tick(f, at(7, 59, 0, day));
        tick(f, at(8, 0, 0, day));
        // Ticking 07:59, 08:00 and again 08:00:30 on each of days 2 to 4 adds exactly one sound
        // per day. A second tick within the same minute does not rerun the row.
        tick(f, at(8, 0, 30, day));
        QCOMPARE(f.copy.sound().played.size(), ++runs);
    }
    QCOMPARE(shownTitles(f), QStringList{"daily"});
}

// A daily reminder that ran before the jump, one that ran and came round
// again after the clock was set back, and one whose first day comes after
// the jump were not missed: the notice names none of them.
void tst_ReminderClock::theNoticeNamesOnlyWhatFellDueInTheJump()
{
    ReminderFixture f(at(10, 0, 10));
    f.list().add(ReminderFixture::row("03/01/2026 09:30:00 AM", 0, "daily 9:30", true));
    f.list().add(ReminderFixture::row("03/01/2026 10:20:00 AM", 0, "daily 10:20", true));
    f.list().add(ReminderFixture::row("03/03/2026 10:50:00 AM", 0, "from tomorrow", true));
    f.list().add(ReminderFixture::row("03/02/2026 10:30:00 AM", 0, "missed"));
    f.reminders->StartReminderClock();
    // The daily 10:20 row runs here and is done for 03/02 before the jumps.
    tick(f, at(10, 20));
    QCOMPARE(shownTitles(f), QStringList{"daily 10:20"});
    const auto jump = [&f](const QDateTime &to) {
        f.clock().set(to);
        emit f.reminders->clock().clockSet.stepped();
    };
    jump(at(10, 5, 40));  // set back
    // This span, 10:05 to 10:40, contains 10:20 and 10:30. Only the one-off 10:30 row is named,
    // because the daily 10:20 already ran today.
    jump(at(10, 40, 20)); // and forward
    // Asleep to the next morning.
    jump(at(10, 45, 0, 3));
    QCOMPARE(f.copy.prompt().texts(),
             (QStringList{"The computer's clock went from 10:05 AM to 10:40 AM (it was set "
                          "forward, or the computer slept). These reminders fell due in between "
                          "and were not carried out:\n"
                          "03/02/2026 10:30 AM  Remind Me: missed",
                          "The computer's clock went from 10:40 AM to 10:45 AM (it was set "
                          "forward, or the computer slept). These reminders fell due in between "
                          "and were not carried out:\n"
                          "03/03/2026 09:30 AM  Remind Me: daily 9:30\n"
                          "03/03/2026 10:20 AM  Remind Me: daily 10:20"}));
    // None of the jumps' new minutes had a due row, so the only sound is the 10:20 run.
    QCOMPARE(f.copy.sound().played.size(), 1);
}

namespace {

// The local clock's moment of a time given in UTC, where the local reading
// alone would not say which of two it is.
QDateTime fromUtc(const QDate &date, int h, int m, int s = 0)
{
    // Converting from UTC picks one exact moment, even in an hour the local clock shows twice.
    return QDateTime(date, QTime(h, m, s), Qt::UTC).toLocalTime();
}

} // namespace

// New York's clocks went from 02:00 to 03:00 on 8 March 2026: what was set
// for 02:00 runs at 03:00, 02:30 at 03:30, and the step is no jump to tell.
void tst_ReminderClock::timesTheClocksSkipRunWhereTheSkipPutsThem()
{
    const TimeZoneForTest inZone("America/New_York");
    const QDate night(2026, 3, 8);
    ReminderFixture f(fromUtc(night, 6, 57, 10)); // 01:57:10 EST
    f.list().add(ReminderFixture::row("03/01/2026 02:00:00 AM", 0, "daily at two", true));
    f.list().add(ReminderFixture::row("03/08/2026 02:30:00 AM", 0, "half past two"));
    f.reminders->StartReminderClock();
    QStringList ran;
    // Every minute the clock shows, 01:58 EST to 03:40 EDT.
    for (QDateTime t = fromUtc(night, 6, 58); t <= fromUtc(night, 7, 40); t = t.addSecs(60)) {
        const qsizetype before = f.copy.sound().played.size();
        tick(f, t);
        if (f.copy.sound().played.size() > before)
            ran << t.time().toString(QStringLiteral("HH:mm")) + " " + shownTitles(f).join(',');
    }
    // 02:00 and 02:30 do not exist that night, so each row runs in the first minute the skip puts
    // it in: 03:00 and 03:30.
    QCOMPARE(ran, (QStringList{"03:00 daily at two", "03:30 half past two"}));
    // A DST step is not treated as the clock being set, so no notice is shown.
    QCOMPARE(f.copy.prompt().texts(), QStringList());
    // The next day the daily one is at two again.
    tick(f, QDateTime(night.addDays(1), QTime(1, 59)));
    tick(f, QDateTime(night.addDays(1), QTime(2, 0)));
    // On 03/09 local 02:00 exists again, and the daily row gives the third sound at two.
    QCOMPARE(f.copy.sound().played.size(), 3);
}

// New York's clocks went from 02:00 back to 01:00 on 1 November 2026: both
// passes of the hour are checked, and a reminder runs in the first pass that
// comes after it was set, once.
void tst_ReminderClock::theHourTheClocksRepeatIsCheckedTwiceAndRunsOnce()
{
    const TimeZoneForTest inZone("America/New_York");
    const QDate night(2026, 11, 1);
    // UTC 04:58:10 is 00:58:10 EDT, because EDT is four hours behind UTC.
    ReminderFixture f(fromUtc(night, 4, 58, 10)); // 00:58:10 EDT
    f.list().add(ReminderFixture::row("11/01/2026 01:00:00 AM", 0, "at one"));
    f.list().add(ReminderFixture::row("10/31/2026 01:30:00 AM", 0, "daily", true));
    f.reminders->StartReminderClock();
    QStringList ran;
    // 00:59 EDT to 01:59 EST, 121 minutes of the clock.
    for (QDateTime t = fromUtc(night, 4, 59); t <= fromUtc(night, 6, 59); t = t.addSecs(60)) {
        if (t == fromUtc(night, 5, 40)) // 01:40 EDT: the first 01:20 is gone
            f.list().add(ReminderFixture::row("11/01/2026 01:20:00 AM", 0, "set late"));
        const qsizetype before = f.copy.sound().played.size();
        tick(f, t);
        if (f.copy.sound().played.size() > before)
            ran << t.toUTC().time().toString(QStringLiteral("HH:mm")) + "Z " +
                       shownTitles(f).join(',');
    }
    // "at one" and "daily" run in the first pass only. Run times are compared in UTC because the
    // local readings repeat.
    QCOMPARE(ran, (QStringList{"05:00Z at one", "05:30Z daily", "06:20Z set late"}));
    QCOMPARE(f.copy.prompt().texts(), QStringList());
}

void tst_ReminderClock::aMinuteAmongManyRowsRunsItsOwn_data()
{
    QTest::addColumn<int>("rows");
    // 1, 100 and 10000 rows.
    for (int n : {1, 100, 10000})
        QTest::addRow("%d", n) << n;
}

// Rows at 09:01 on each day back from today, every other one daily: the
// minute runs today's and the daily ones, and no other, however many the
// list holds.
void tst_ReminderClock::aMinuteAmongManyRowsRunsItsOwn()
{
    QFETCH(int, rows);
    ReminderFixture f(at(9, 0, 30));
    const QDateTime due = at(9, 1);
    QString file;
    // Row i is due at 09:01 i days before today. The last field is "1" for odd i, which marks the
    // daily rows. The fields are joined by QChar(0x81), with a CRLF after each row.
    for (int i = 0; i < rows; ++i)
        file += QStringList{ReminderDates::Key(due.addDays(-i)),
                            "",
                            "",
                            "",
                            "",
                            "1",
                            "",
                            i % 2 == 1 ? "1" : "0"}
                    .join(QChar(0x81)) +
                "\r\n";
    f.writeFile(file);
    f.reminders->LoadReminderFile();
    // Every written line must load as one row.
    QCOMPARE(f.list().rowCount(), rows);
    f.reminders->StartReminderClock();
    QElapsedTimer timer;
    timer.start();
    // Only the single minute's check is timed. The elapsed times are logged, not asserted.
    tick(f, due);
    const qint64 ms = timer.elapsed();
    qsizetype ran = 0;
    for (const ReminderRow &row : f.list().rows())
        ran += row.Clear == QLatin1String("1");
    // Today's row (i = 0) plus each odd-i daily row runs: with 100 rows that is 1 + 50 = 51.
    QCOMPARE(ran, 1 + rows / 2);
    // Set forward over the next day's 09:01: the daily ones are named.
    timer.restart();
    f.clock().set(at(9, 30, 0, 3));
    // Jumping to 03/03 09:30 passes the daily rows' 09:01 repeat. With one row there is no daily
    // row and no notice.
    emit f.reminders->clock().clockSet.stepped();
    const qint64 jumpMs = timer.elapsed();
    const QStringList told = f.copy.prompt().texts();
    QCOMPARE(told.size(), rows > 1 ? 1 : 0);
    if (rows > 1)
        QVERIFY(told.first().endsWith(QStringLiteral("and %1 more").arg(rows / 2 - 20)));
    qInfo("%d rows: the minute's check took %lld ms, a jump's %lld ms", rows, ms, jumpMs);
}

void tst_ReminderClock::kindsReachTheLauncher_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("application");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("refused");
    QTest::newRow("web without scheme") << 3 << "example.org/a"
                                        << "http://example.org/a" << false;
    QTest::newRow("web https") << 3 << "HTTPS://example.org"
                               << "https://example.org" << false;
    QTest::newRow("web ftp") << 3 << "ftp://example.org"
                             << "" << true;
    QTest::newRow("web javascript") << 3 << "javascript://x"
                                    << "" << true;
    QTest::newRow("document") << 2 << "doc.txt"
                              << "file:doc.txt" << false;
    QTest::newRow("program") << 2 << "run.sh"
                             << "start:run.sh" << false;
    // Kind 2 targets that do not exist, or that carry arguments after the name, are refused rather
    // than started.
    QTest::newRow("missing file") << 2 << "nothing.txt"
                                  << "" << true;
    QTest::newRow("command line") << 2 << "run.sh --all"
                                  << "" << true;
}

void tst_ReminderClock::kindsReachTheLauncher()
{
    QFETCH(int, kind);
    QFETCH(QString, application);
    QFETCH(QString, opened);
    QFETCH(bool, refused);
    ReminderFixture f(at(10, 0, 5));
    QTemporaryDir dir;
    QFile doc(dir.filePath("doc.txt"));
    QVERIFY(doc.open(QIODevice::WriteOnly));
    doc.close();
    QFile run(dir.filePath("run.sh"));
    QVERIFY(run.open(QIODevice::WriteOnly));
    run.close();
    // run.sh is marked executable by its owner, and it is started as a program; doc.txt is opened
    // as a local file.
    run.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QString target = application;
    if (kind == 2)
        target = dir.filePath(application);
    f.list().add(ReminderFixture::row("03/02/2026 10:01:00 AM", kind, target));
    f.reminders->StartReminderClock();
    tick(f, at(10, 1));
    RecordingLauncher &l = f.copy.launcher();
    QStringList got;
    // Opened local files are reduced to a file name and started programs to a name plus their
    // arguments, so the results do not depend on the temporary path.
    for (const QUrl &u : l.opened)
        got << (u.isLocalFile() ? "file:" + QFileInfo(u.toLocalFile()).fileName() : u.toString());
    for (const RecordingLauncher::Started &s : l.started)
        got << "start:" + QFileInfo(s.program).fileName() + s.arguments.join(' ');
    QCOMPARE(got, opened.isEmpty() ? QStringList() : QStringList{opened});
    // A refused target shows one prompt instead of launching anything.
    QCOMPARE(f.copy.prompt().shown().size(), refused ? 1 : 0);
    // The row counts as run even when its target was refused.
    QCOMPARE(f.list().at(0).Clear, QStringLiteral("1"));
}

void tst_ReminderClock::remindUserSendsOneDatagramPerAddress()
{
    TestCopy::Options o;
    o.hostNumber = 2;
    ReminderFixture f(at(10, 0, 5), o);
    f.ctx().settings().SaveSetting("Options", "DisplayName", "Alice");
    // ModCommon::Main must succeed before the context's current user and start form are used
    // below.
    QVERIFY(ModCommon::Main(f.ctx()));
    std::vector<std::unique_ptr<RecordSink>> sinks;
    for (int n = 3; n <= 5; ++n) {
        sinks.push_back(std::make_unique<RecordSink>(TestNetwork::hostAddress(n)));
        // Each sink must bind its test address before the reminder fires, or the datagram would be
        // lost.
        QVERIFY(sinks.back()->isBound());
    }
    const QString hosts = TestNetwork::address(3) + ";;" + TestNetwork::address(4) +
                          ";not-an-address;" + TestNetwork::address(5);
    ReminderRow r = ReminderFixture::row("03/02/2026 10:01:00 AM", 1, "Call the bank");
    r.HostIP = hosts;
    f.list().add(r);
    f.reminders->StartReminderClock();
    tick(f, at(10, 1));
    for (auto &sink : sinks) {
        const int i = sink->waitForCommand("RMD");
        QVERIFY(i >= 0);
        const MessageRecord &rec = sink->received.at(i).record;
        QCOMPARE(
            QStringList({rec.f1, rec.f2, rec.f3, rec.f4}),
            QStringList({"Call the bank", "ALICE", "PC2",
                         UserDirectory::GetUserDisplayName(f.ctx(), f.ctx().CurrentUser->HostIp)}));
    }
    // A kind 1 row sends messages and opens no reminder window.
    QVERIFY(f.reminders->windows().all().isEmpty());
    // Unloads the start form that ModCommon::Main set up.
    f.ctx().startForm->Form_Unload();
}

VELMORA_TEST(tst_ReminderClock)
#include "tst_ReminderClock.moc"
