#include "platform/LocalTime.h"

#include "support/TestRegistry.h"
#include "support/TimeZoneForTest.h"

#include <QtTest>

// The one way a date and time on the local clock becomes a moment.
class tst_LocalTime : public QObject
{
    Q_OBJECT
private slots:
    void readingsBecomeTheMomentsTheClockShows_data();
    void readingsBecomeTheMomentsTheClockShows();
    void minutesOfTheRepeatedHourStayApart();
};

void tst_LocalTime::readingsBecomeTheMomentsTheClockShows_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time"); // invalid: the day alone
    QTest::addColumn<QDateTime>("utc");
    auto utc = [](int y, int mo, int d, int h, int mi) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC);
    };
    const QByteArray newYork("America/New_York");
    QTest::newRow("New York, an ordinary night")
        << newYork << QDate(2026, 3, 7) << QTime(2, 30) << utc(2026, 3, 7, 7, 30);
    // 02:00 became 03:00 on 8 March 2026: 02:30 is where the skip puts it.
    QTest::newRow("New York, skipped")
        << newYork << QDate(2026, 3, 8) << QTime(2, 30) << utc(2026, 3, 8, 7, 30);
    QTest::newRow("New York, the skip's first minute")
        << newYork << QDate(2026, 3, 8) << QTime(2, 0) << utc(2026, 3, 8, 7, 0);
    // 02:00 became 01:00 on 1 November 2026: 01:30 comes twice, the second counts.
    QTest::newRow("New York, repeated")
        << newYork << QDate(2026, 11, 1) << QTime(1, 30) << utc(2026, 11, 1, 6, 30);
    QTest::newRow("New York, before the repeat")
        << newYork << QDate(2026, 11, 1) << QTime(0, 59) << utc(2026, 11, 1, 4, 59);
    const QByteArray berlin("Europe/Berlin");
    QTest::newRow("Berlin, skipped")
        << berlin << QDate(2025, 3, 30) << QTime(2, 30) << utc(2025, 3, 30, 1, 30);
    QTest::newRow("Berlin, repeated")
        << berlin << QDate(2025, 10, 26) << QTime(2, 30) << utc(2025, 10, 26, 1, 30);
    // Santiago skipped its midnight on 7 September 2025: the day starts at 01:00.
    const QByteArray santiago("America/Santiago");
    QTest::newRow("Santiago, midnight")
        << santiago << QDate(2025, 9, 7) << QTime(0, 0) << utc(2025, 9, 7, 4, 0);
    QTest::newRow("Santiago, the day")
        << santiago << QDate(2025, 9, 7) << QTime() << utc(2025, 9, 7, 4, 0);
    // Samoa went from 29 to 31 December 2011: the 30th's times are the 31st's.
    const QByteArray apia("Pacific/Apia");
    QTest::newRow("Apia, the missing day")
        << apia << QDate(2011, 12, 30) << QTime() << utc(2011, 12, 30, 10, 0);
    QTest::newRow("Apia, noon of the missing day")
        << apia << QDate(2011, 12, 30) << QTime(12, 0) << utc(2011, 12, 30, 22, 0);
}

void tst_LocalTime::readingsBecomeTheMomentsTheClockShows()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    QFETCH(QDateTime, utc);
    const TimeZoneForTest inZone(zone);
    const LocalTime::Reading reading{date, time};
    const QDateTime moment = LocalTime::at(reading);
    QVERIFY(moment.isValid());
    QCOMPARE(moment.toUTC(), utc);
    // A day alone stays its day; a date and time is the moment.
    const QVariant value = LocalTime::valueOf(reading);
    if (time.isValid())
        QCOMPARE(value.toDateTime().toUTC(), utc);
    else
        QCOMPARE(value, QVariant(date));
}

void tst_LocalTime::minutesOfTheRepeatedHourStayApart()
{
    const TimeZoneForTest inZone("America/New_York");
    const QDateTime first = QDateTime(QDate(2026, 11, 1), QTime(5, 20, 31), Qt::UTC).toLocalTime();
    const QDateTime second = first.addSecs(3600);
    QCOMPARE(first.time(), second.time()); // 01:20:31 both times
    QCOMPARE(LocalTime::minuteOf(first).toUTC(),
             QDateTime(QDate(2026, 11, 1), QTime(5, 20), Qt::UTC));
    QCOMPARE(LocalTime::minuteOf(second).toUTC(),
             QDateTime(QDate(2026, 11, 1), QTime(6, 20), Qt::UTC));
    QCOMPARE(LocalTime::secondOf(second.addMSecs(400)), second);
}

VELMORA_TEST(tst_LocalTime)
#include "tst_LocalTime.moc"
