/*
 * Checks the reminders file as read by LoadReminderFile and written by SaveReminderFile or by any
 * list change. Each record is one line of eight fields joined by S and ended with CR LF. The
 * fields are the date, the title, the details, a ';'-joined list of names, a program path, the
 * type, a ';'-joined list of addresses and the repeat flag. The bytes are compared after Cp1252
 * encoding. The tests cover exact round trips, the Clear and Sort fields derived on load, dates in
 * hours the clocks skip or repeat, the keep rule at save, and line breaks and separators inside
 * fields. They also cover skipped bad lines with their .bad copy, owner-only rights, a failed
 * write, and writes held behind another holder's lock.
 */
#include "support/TestRegistry.h"

#include "ReminderFixture.h"
#include "support/CategoryWarnings.h"
#include "support/LockHolder.h"
#include "support/TimeZoneForTest.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QtTest>

// The reminders file: what it reads, what it keeps, and how it survives bad
// lines and failed writes.
class tst_ReminderFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTripIsByteForByte_data();
    void roundTripIsByteForByte();
    void clearComesFromTheTimeOfDayAlone();
    void timesTheClocksSkipOrRepeatAreKept_data();
    void timesTheClocksSkipOrRepeatAreKept();
    void keepRuleDropsOnlyPastOneTimeRows();
    void lineBreaksAndSeparatorsInsideFields();
    void badLinesAreSkippedNamedAndKept();
    void everyChangeIsWrittenPrivately();
    void failedWriteKeepsTheOldFileAndSaysSo();
    void heldFileHoldsNeitherTheEditNorTheRows();
};

namespace {

// S is the single field separator that line() puts between fields.
const QString S(QChar(0x81));
const QString CRLF = QStringLiteral("\r\n");

// Builds one record line, always ended with CR LF.
QString line(const QStringList &fields)
{
    return fields.join(S) + CRLF;
}

} // namespace

void tst_ReminderFile::roundTripIsByteForByte_data()
{
    QTest::addColumn<QString>("text");
    // An empty file loads to no rows and saves back to no bytes.
    QTest::newRow("empty") << QString();
    // In day order, as the list keeps them.
    QTest::newRow("one of each kind")
        << line({"01/01/2003 08:00:00 AM", "", "", "", "", "5", "", "1"}) +
               line({"03/02/2026 09:30:00 PM", "Call", "the bank, please", "", "", "0", "", "0"}) +
               line({"03/03/2026 12:30:00 AM", "", "Lunch  now", "Bob;Carol", "", "1",
                     "127.0.0.5;127.0.0.6", "1"}) +
               line({"03/04/2026 01:05:00 PM", "", "", "", "/usr/bin/true", "2", "", "0"});
    // Accented letters, the euro sign and the spaces around " x " must survive the Cp1252 round
    // trip unchanged, as the double space in "Lunch  now" does above.
    QTest::newRow("accents") << line(
        {"03/02/2026 10:00:00 AM", "Caf\u00e9 \u20ac", " x ", "", "", "0", "", "0"});
}

void tst_ReminderFile::roundTripIsByteForByte()
{
    QFETCH(QString, text);
    ReminderFixture f;
    f.writeFile(text);
    const QByteArray before = f.fileBytes();
    f.reminders->LoadReminderFile();
    f.reminders->SaveReminderFile();
    QCOMPARE(f.fileBytes(), before);
    // A file with no bad lines loads without showing any prompt.
    QCOMPARE(f.copy.prompt().shown().size(), 0);
}

void tst_ReminderFile::clearComesFromTheTimeOfDayAlone()
{
    // Loaded at 10:00:00, the last line without its CR LF and empty lines between.
    ReminderFixture f(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    f.writeFile(CRLF + line({"03/05/2026 09:59:00 AM", "a", "", "", "", "0", "", "0"}) + CRLF +
                line({"03/02/2026 10:00:00 AM", "b", "", "", "", "0", "", "0"}) +
                QStringList{"03/01/2026 10:01:00 AM", "c", "", "", "", "0", "", "0"}.join(S));
    f.reminders->LoadReminderFile();
    // The blank lines add no rows, and the last line is read even without its CR LF.
    QCOMPARE(f.list().rowCount(), 3);
    QStringList got;
    for (const ReminderRow &r : f.list().rows())
        got << r.Title + r.Clear + r.Sort;
    // Each entry is the title, then Clear, then Sort (yyyyMMdd), in Sort order. At 10:00:00, "c"
    // at 10:01 on 1 March gets Clear 0 even though its day is past. "b" at exactly 10:00 also gets
    // 0. "a" at 09:59 on 5 March gets 1 even though its day is ahead.
    QCOMPARE(got, (QStringList{"c020260301", "b020260302", "a120260305"}));
}

void tst_ReminderFile::timesTheClocksSkipOrRepeatAreKept_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("repeat");
    // The row tag is the minute of the day: 02:30 is 150, 02:00 is 120, midnight is 0 and 01:30 is
    // 90.
    QTest::addColumn<int>("minute"); // the plan's row it is shown in
    const QByteArray newYork("America/New_York");
    // The clocks went from 02:00 to 03:00 on 8 March 2026 in New York, on
    // 29 March 2026 in Berlin; from midnight to 01:00 on 7 September 2025
    // in Santiago; from 02:00 back to 01:00 on 1 November 2026 in New York.
    QTest::newRow("New York, spring night")
        << newYork << QDate(2026, 3, 8) << "03/08/2026 02:30:00 AM" << false << 150;
    QTest::newRow("New York, daily from the spring night")
        << newYork << QDate(2026, 3, 8) << "03/08/2026 02:00:00 AM" << true << 120;
    QTest::newRow("Berlin, spring night") << QByteArray("Europe/Berlin") << QDate(2026, 3, 29)
                                          << "03/29/2026 02:30:00 AM" << false << 150;
    QTest::newRow("Santiago, skipped midnight")
        << QByteArray("America/Santiago") << QDate(2025, 9, 7) << "09/07/2025 12:00:00 AM" << false
        << 0;
    QTest::newRow("New York, the hour that comes twice")
        << newYork << QDate(2026, 11, 1) << "11/01/2026 01:30:00 AM" << false << 90;
}

// A reminder set in an hour the clocks skip or repeat is read like any other:
// not set aside, shown in its row, and written back as it was.
void tst_ReminderFile::timesTheClocksSkipOrRepeatAreKept()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, today);
    QFETCH(QString, date);
    QFETCH(bool, repeat);
    QFETCH(int, minute);
    const TimeZoneForTest inZone(zone);
    // The clock stands at 20:00 on the day before, so the row is still ahead when the file is
    // loaded.
    ReminderFixture f(QDateTime(today.addDays(-1), QTime(20, 0)));
    const QString text = line({date, "kept", "", "", "", "0", "", repeat ? "1" : "0"});
    f.writeFile(text);
    f.reminders->LoadReminderFile();
    QCOMPARE(f.list().rowCount(), 1);
    // Sort keeps the day as written, even for a time that does not exist locally, such as 02:30 on
    // 8 March in New York.
    QCOMPARE(f.list().at(0).Sort, today.toString(QStringLiteral("yyyyMMdd")));
    QCOMPARE(f.copy.prompt().shown().size(), 0);
    // The line was not treated as bad: no prompt is shown and no .bad copy is made.
    QVERIFY(!QFileInfo::exists(f.path() + QStringLiteral(".bad")));
    f.pane().setShownDate(today);
    const int row = f.pane().GetRowByTag(minute);
    QVERIFY(row >= 0);
    QCOMPARE(f.pane().cellText(row).trimmed(), QStringLiteral("kept"));
    // The cell's key is the stored date string, unchanged.
    QCOMPARE(f.pane().cellKey(row), date);
    // At the exit that day it goes back to the file as it was written.
    f.clock().set(QDateTime(today, QTime(23, 0)));
    // The save runs late on the row's own day, and the keep rule drops only one-time rows from
    // earlier days. The row is therefore written back.
    f.reminders->SaveReminderFile();
    QCOMPARE(f.fileBytes(), Cp1252::fromUnicode(text));
}

void tst_ReminderFile::keepRuleDropsOnlyPastOneTimeRows()
{
    // The clock stands at 30 December 2004, 18:00.
    ReminderFixture f(QDateTime(QDate(2004, 12, 30), QTime(18, 0)));
    const QString later = line({"01/02/2005 09:00:00 AM", "later", "", "", "", "0", "", "0"});
    const QString past = line({"12/29/2004 09:00:00 AM", "past", "", "", "", "0", "", "0"});
    const QString repeating = line({"01/01/2003 09:00:00 AM", "rep", "", "", "", "0", "", "1"});
    const QString todayPassed = line({"12/30/2004 09:00:00 AM", "today", "", "", "", "0", "", "0"});
    f.writeFile(past + repeating + todayPassed + later);
    f.reminders->LoadReminderFile();
    f.reminders->SaveReminderFile();
    // After a load and a save on the 30th, only the one-time row from the 29th is gone. The 2003
    // row stays because it repeats, and the row from earlier today stays because its day is not
    // over.
    QCOMPARE(f.fileBytes(), Cp1252::fromUnicode(repeating + todayPassed + later));

    // The first exit on a later day drops today's passed row, unless it repeats.
    f.clock().set(QDateTime(QDate(2004, 12, 31), QTime(8, 0)));
    f.reminders->SaveReminderFile();
    QCOMPARE(f.fileBytes(), Cp1252::fromUnicode(repeating + later));
}

void tst_ReminderFile::lineBreaksAndSeparatorsInsideFields()
{
    ReminderFixture f;
    // The title contains the separator itself.
    ReminderRow r = ReminderFixture::row("03/02/2026 11:00:00 AM", 0, "Ti" + S + "tle");
    r.Details = "first\r\nsecond\nthird";
    // Adding a row writes the file at once, so the bytes can be read straight away.
    f.list().add(r);
    const QByteArray bytes = f.fileBytes();
    // On write, the separator is removed from the title, giving "Title". CR LF inside the details
    // becomes a single LF, while a lone LF stays as it is.
    QCOMPARE(bytes, Cp1252::fromUnicode(line({"03/02/2026 11:00:00 AM", "Title",
                                              "first\nsecond\nthird", "", "", "0", "", "0"})));
    // A second fixture reads those bytes back: the LFs inside the details do not split the record.
    ReminderFixture g;
    g.writeFile(Cp1252::toUnicode(bytes));
    g.reminders->LoadReminderFile();
    QCOMPARE(g.list().rowCount(), 1);
    QCOMPARE(g.list().at(0).Details, QStringLiteral("first\nsecond\nthird"));
}

void tst_ReminderFile::badLinesAreSkippedNamedAndKept()
{
    ReminderFixture f;
    const QString good = line({"03/02/2026 11:00:00 AM", "ok", "", "", "", "0", "", "0"});
    const QString text = good +                                                               // 1
                         line({"03/02/2026 11:05:00 AM", "short"}) +                          // 2
                         line({"13/45/2026 11:00:00 AM", "x", "", "", "", "0", "", "0"}) +    // 3
                         line({"03/02/2026 11:00:00 AM", "dup", "", "", "", "0", "", "0"}) +  // 4
                         line({"03/02/2026 11:10:30 AM", "sec", "", "", "", "0", "", "0"}) +  // 5
                         line({"03/02/2026 11:20:00 AM", "type", "", "", "", "7", "", "0"}) + // 6
                         line({"03/02/2026 11:30:00 AM", "rep", "", "", "", "0", "", "2"}) +  // 7
                         line({"03/02/2026 11:40:00 AM", "fine", "", "", "", "6", "", "1"});  // 8
    f.writeFile(text);
    const QByteArray asRead = f.fileBytes();
    // Collects the warnings logged under the reminders category while loading.
    CategoryWarnings warnings("velmora.reminders");
    f.reminders->LoadReminderFile();
    // All the skipped lines, counted from 1, are named in a single warning.
    QCOMPARE(warnings.lines(), QStringList{"reminders file " + f.path() +
                                           ": unreadable line(s) 2, 3, 4, 5, 6, 7 skipped"});
    QStringList titles;
    for (const ReminderRow &r : f.list().rows())
        titles << r.Title;
    QCOMPARE(titles, (QStringList{"ok", "fine"}));
    QCOMPARE(f.list().at(1).Type, QStringLiteral("6"));
    // The same line numbers appear in exactly one prompt.
    QCOMPARE(f.copy.prompt().shown().size(), 1);
    QVERIFY2(f.copy.prompt().texts().first().contains("2, 3, 4, 5, 6, 7"),
             qPrintable(f.copy.prompt().texts().first()));
    // The .bad copy holds the file exactly as it was read.
    QCOMPARE(f.fileBytes(f.path() + ".bad"), asRead);
    // Loading does not rewrite the file; the next change does, without the bad lines.
    QCOMPARE(f.fileBytes(), asRead);
    // Removing the "fine" row rewrites the file from the list alone, so the bad lines are dropped
    // and only "ok" remains.
    f.list().remove(QStringLiteral("03/02/2026 11:40:00 AM"));
    QCOMPARE(f.fileBytes(), Cp1252::fromUnicode(good));
}

void tst_ReminderFile::everyChangeIsWrittenPrivately()
{
    ReminderFixture f;
    f.list().add(ReminderFixture::row("03/02/2026 11:00:00 AM", 0, "one"));
    QVERIFY(f.fileBytes().startsWith("03/02/2026 11:00:00 AM"));
    // The written file may be read and written by its owner only, and not run by anyone.
    const QFileDevice::Permissions p = QFileInfo(f.path()).permissions();
    QVERIFY((p & QFileDevice::ReadOwner) && (p & QFileDevice::WriteOwner));
    QVERIFY(!(p & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                   QFileDevice::WriteOther | QFileDevice::ExeOwner)));
    f.list().remove(QStringLiteral("03/02/2026 11:00:00 AM"));
    // Removing the last row leaves no bytes in the file.
    QCOMPARE(f.fileBytes(), QByteArray());
}

void tst_ReminderFile::failedWriteKeepsTheOldFileAndSaysSo()
{
    ReminderFixture f;
    // Something that cannot be replaced stands where the file goes (folder
    // rights would not stop a test that runs as root).
    QVERIFY(QDir().mkpath(f.path() + "/inside"));
    CategoryWarnings warnings("velmora.reminders");
    f.list().add(ReminderFixture::row("03/02/2026 11:30:00 AM", 0, "lost"));
    f.settle();
    // Exactly one warning names the path, and one prompt tells the user; the folder standing in
    // the way is left untouched.
    QCOMPARE(warnings.lines().size(), 1);
    QVERIFY2(warnings.lines().first().startsWith("reminders not saved to " + f.path() + ": "),
             qPrintable(warnings.lines().first()));
    QVERIFY(QFileInfo(f.path() + "/inside").isDir());
    QCOMPARE(f.copy.prompt().shown().size(), 1);
    QVERIFY(f.copy.prompt().texts().first().startsWith("The reminders could not be saved"));
    // The failed write leaves no file behind in the program folder.
    QVERIFY(QDir(f.ctx().paths.programFolder).entryList(QDir::Files).isEmpty());
}

void tst_ReminderFile::heldFileHoldsNeitherTheEditNorTheRows()
{
    ReminderFixture f;
    f.writeFile(line({"03/02/2026 09:00:00 AM", "old", "", "", "", "0", "", "0"}));
    f.reminders->LoadReminderFile();
    // A second desk on the same home that hangs holds the file.
    LockHolder holder(f.path());
    QVERIFY(holder.held());
    QElapsedTimer took;
    took.start();
    f.list().add(ReminderFixture::row("03/02/2026 11:30:00 AM", 0, "new"));
    f.list().add(ReminderFixture::row("03/02/2026 11:45:00 AM", 0, "newer"));
    // Both additions return within 500 ms although the file is held, and the writes are still
    // waiting, so fileWrites is not idle.
    QVERIFY2(took.elapsed() < 500, qPrintable(QString::number(took.elapsed())));
    QVERIFY(!f.ctx().fileWrites().idle());

    holder.release();
    // Once the lock is released, the file holds the old row followed by both new ones in the order
    // they were added, and no prompt was needed.
    QCOMPARE(
        f.fileBytes(),
        Cp1252::fromUnicode(line({"03/02/2026 09:00:00 AM", "old", "", "", "", "0", "", "0"}) +
                            line({"03/02/2026 11:30:00 AM", "new", "", "", "", "0", "", "0"}) +
                            line({"03/02/2026 11:45:00 AM", "newer", "", "", "", "0", "", "0"})));
    QCOMPARE(f.copy.prompt().shown().size(), 0);
}

VELMORA_TEST(tst_ReminderFile)
#include "tst_ReminderFile.moc"
