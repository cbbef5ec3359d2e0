/*
 * Tests how pipe-separated item records are read into named property values, plus the
 * leading-number reader, the splitting of contact texts, regional date reading and writing records
 * back. Each record test passes a kind name, the record text and the fixed moment kNow to R::Read,
 * then turns the returned property/value list into a map with asMap for comparison. Data-driven
 * tests pair a _data method, which adds rows, with a test method that fetches them. The clock-skip
 * tests set a time zone through a TimeZoneForTest object that lives for one row, so dates read in
 * that zone.
 */
#include "platform/Cp1252.h"
#include "platform/RegionalText.h"
#include "transfer/records/NumericPrefix.h"
#include "transfer/records/OutlookItemRecord.h"

#include "platform/pim/CalendarFile.h"
#include "platform/pim/PimItem.h"

#include "support/TestRegistry.h"
#include "support/TimeZoneForTest.h"

#include <QtTest>

namespace R = OutlookItemRecord;

namespace {

// Fixed moment handed to every Read call. Empty date elements take it as their value, as
// emptyElementsTakeTheirDefaults checks, so results do not depend on the real clock.
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30));

// QVariantMap::insert replaces an earlier value for the same key, so a property set twice shows up
// only as a smaller map. everyElementLandsInItsProperty compares the list size with the map size
// to catch that.
QVariantMap asMap(const QList<R::Value> &values)
{
    QVariantMap out;
    for (const R::Value &v : values)
        out.insert(v.property, v.value);
    return out;
}

// A record of n elements after element 0 whose element k holds "<k>x": a
// text keeps it whole, a number reads k from it.
QString numbered(int n)
{
    // Element 0 holds a text that no expected value uses, so any property that took element 0
    // would show it.
    QStringList elements{QStringLiteral("zero")};
    // For example, numbered(3) gives "zero|1x|2x|3x". A text property at position 2 keeps "2x",
    // and a numeric one reads 2.0 through the leading number.
    for (int k = 1; k <= n; ++k)
        elements << QString::number(k) + QLatin1Char('x');
    return elements.join(QLatin1Char('|'));
}

} // namespace

// Reading the add-in's text records: element positions, value forms, and
// writing them back.
class tst_OutlookItemRecord : public QObject
{
    Q_OBJECT
private slots:
    void numericPrefixReadsTheLeadingNumber_data();
    void numericPrefixReadsTheLeadingNumber();
    void everyElementLandsInItsProperty_data();
    void everyElementLandsInItsProperty();
    void contactSkipsUnusedElementsAndZeroesSensitivity();
    void emptyElementsTakeTheirDefaults();
    void shortLongAndShiftedRecords();
    void contactTextsSplitAtTheSeparator();
    void contactDatesAndBooleansFollowTheRegionalSettings();
    void datesFollowTheReceiversRegionalSettings_data();
    void datesFollowTheReceiversRegionalSettings();
    void timesTheClocksSkipMoveOnBySkip_data();
    void timesTheClocksSkipMoveOnBySkip();
    void writtenRecordsReadBackTheSame_data();
    void writtenRecordsReadBackTheSame();
};

// Rows cover the forms the leading-number reader accepts: decimals with a trailing unit, "&H"
// hexadecimal and "&O" octal, blanks between digits, signs and exponents. Text with no leading
// number reads 0.
void tst_OutlookItemRecord::numericPrefixReadsTheLeadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("decimal with unit") << "12.5 min" << 12.5;
    QTest::newRow("letter first") << "min 12" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    // Blanks, tabs and newlines between the digits are skipped, so " 1 2\t3\n4" reads as 1234.
    QTest::newRow("blanks inside") << " 1 2\t3\n4" << 1234.0;
    QTest::newRow("hexadecimal") << "&H1F" << 31.0;
    QTest::newRow("octal") << "&O17" << 15.0;
    // FFFF is 65535, which as a signed 16-bit value is -1.
    QTest::newRow("hex 16-bit is signed") << "&HFFFF" << -1.0;
    // Reading stops at "G", so only the hex digit 1 counts.
    QTest::newRow("hex stops at a non-digit") << "&H1G" << 1.0;
    QTest::newRow("negative with exponent") << "-4.5e2kg" << -450.0;
    // The comma ends the number, so "1,5" reads 1 whatever the regional decimal sign is.
    QTest::newRow("comma is no decimal point") << "1,5" << 1.0;
    QTest::newRow("leading point") << ".25" << 0.25;
    QTest::newRow("sign alone") << "-" << 0.0;
}

// QCOMPARE on doubles is exact here. The expected values 12.5, 0.25 and -450 are all exactly
// representable.
void tst_OutlookItemRecord::numericPrefixReadsTheLeadingNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(NumericPrefix(text), expected);
}

// Each row gives a kind, the number of elements after element 0 that its layout has, a sample of
// expected property values, and how many values Read returns. For the contact row, 114 elements
// give 110 read (elements 30, 33 and 36 and the one at 98 set nothing), plus 1 for Sensitivity,
// minus 2 for Birthday and UnRead, which are dropped: 109.
void tst_OutlookItemRecord::everyElementLandsInItsProperty_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("elements");
    QTest::addColumn<QVariantMap>("expected");
    QTest::addColumn<int>("count");
    // Every element distinct; the rows pin the ends of each layout, the
    // swapped Start and End, the numbers, and the places around the gaps.
    QTest::newRow("contact") << "Contact" << 114
                             << QVariantMap{{"Account", "1x"},
                                            {"Anniversary", "2x"},
                                            {"Email1AddressType", "29x"},
                                            {"Email2Address", "31x"},
                                            {"Email3AddressType", "35x"},
                                            {"FileAs", "37x"},
                                            {"FullName", "41x"},
                                            {"SelectedMailingAddress", "97x"},
                                            {"Spouse", "99x"},
                                            {"User1", "106x"},
                                            {"YomiLastName", "114x"}}
                             // 110 read, Sensitivity set, Birthday and UnRead no date or Boolean
                             << 109;
    // All 33 calendar elements set one property each. Numeric properties such as Duration at 8
    // read their position (8.0), and the date properties Start at 9 and End at 31 keep their texts
    // here.
    QTest::newRow("calendar") << "Calendar" << 33
                              << QVariantMap{{"AllDayEvent", "1x"},
                                             {"Duration", 8.0},
                                             {"Start", "9x"},
                                             {"InternetCodepage", 10.0},
                                             {"ReminderMinutesBeforeStart", 22.0},
                                             {"ResponseRequested", "30x"},
                                             {"End", "31x"},
                                             {"UnRead", "33x"}}
                              << 33;
    // Journal layout: Duration at 10 is numeric, Start at 11 and End at 15 keep their texts, and
    // UnRead is the last element, 18.
    QTest::newRow("journal")
        << "Journal" << 18
        << QVariantMap{{"BillingInformation", "1x"}, {"Duration", 10.0}, {"Start", "11x"},
                       {"NoAging", "14x"},           {"End", "15x"},     {"UnRead", "18x"}}
        << 18;
    // Note layout: two texts, then Height, Left, Top and Width as numbers at positions 3 to 6.
    QTest::newRow("note") << "Note" << 6
                          << QVariantMap{{"Body", "1x"}, {"Categories", "2x"}, {"Height", 3.0},
                                         {"Left", 4.0},  {"Top", 5.0},         {"Width", 6.0}}
                          << 6;
    // Task layout: it starts and ends with a numeric property (ActualWork 1.0, TotalWork 30.0),
    // with date properties at 9, 10, 22 and 25.
    QTest::newRow("task") << "Task" << 30
                          << QVariantMap{{"ActualWork", 1.0},       {"DateCompleted", "9x"},
                                         {"DueDate", "10x"},        {"Ordinal", 15.0},
                                         {"PercentComplete", 17.0}, {"ReminderTime", "22x"},
                                         {"StartDate", "25x"},      {"TotalWork", 30.0}}
                          << 30;
}

// Reads the numbered record, checks the value count, checks that no property repeats, compares the
// sampled values, and checks that element 0's text reached no property.
void tst_OutlookItemRecord::everyElementLandsInItsProperty()
{
    QFETCH(QString, kind);
    QFETCH(int, elements);
    QFETCH(QVariantMap, expected);
    QFETCH(int, count);
    const QList<R::Value> values = R::Read(kind, numbered(elements), kNow);
    QCOMPARE(values.size(), count);
    const QVariantMap got = asMap(values);
    QCOMPARE(got.size(), count); // no property set twice
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(got.value(it.key()), *it);
    // Element 0 is never read.
    QVERIFY(!got.values().contains(QVariant(QStringLiteral("zero"))));
}

// A contact record with every element empty except a few. The "unused" texts at 30, 33 and 36 must
// reach no value, and Sensitivity comes out 0.0 even though element 98, between
// SelectedMailingAddress (97) and Spouse (99), holds "2".
void tst_OutlookItemRecord::contactSkipsUnusedElementsAndZeroesSensitivity()
{
    // QStringList(115) holds 115 empty strings. Joined with "|" they make elements 0 to 114, one
    // per layout position.
    QStringList elements(115);
    elements[29] = QStringLiteral("SMTP");
    elements[30] = QStringLiteral("unused 30");
    elements[33] = QStringLiteral("unused 33");
    elements[36] = QStringLiteral("unused 36");
    elements[98] = QStringLiteral("2");
    const QList<R::Value> values = R::Read(QStringLiteral("Contact"), elements.join('|'), kNow);
    QStringList order;
    for (const R::Value &v : values) {
        // The message names the property, so a failure shows which property took an unused
        // element.
        QVERIFY2(!v.value.toString().startsWith(QLatin1String("unused")), qPrintable(v.property));
        order << v.property;
    }
    const QVariantMap got = asMap(values);
    QCOMPARE(got.value("Sensitivity"), QVariant(0.0));
    QCOMPARE(got.value("Email1AddressType"), QVariant("SMTP"));
    // Set in its place: after SelectedMailingAddress's place, before Spouse.
    QCOMPARE(order.indexOf("Sensitivity") + 1, order.indexOf("Spouse"));
    // Empty "only when not empty" elements leave their properties alone.
    for (const char *alone : {"Anniversary", "Birthday", "Gender", "Importance", "Journal",
                              "NoAging", "SelectedMailingAddress", "UnRead", "YomiFirstName"})
        QVERIFY2(!got.contains(alone), alone);
}

// Records of only separators: QString(33, '|') gives 34 empty elements (0 to 33) for the calendar,
// and QString(30, '|') gives 31 for the task. Empty date elements take kNow, Booleans false,
// numbers 0.0 and texts an empty string.
void tst_OutlookItemRecord::emptyElementsTakeTheirDefaults()
{
    // Subject must be present as an empty QString, not left out of the map.
    const QVariantMap calendar =
        asMap(R::Read(QStringLiteral("Calendar"), QString(33, QLatin1Char('|')), kNow));
    QCOMPARE(calendar.value("Start"), QVariant(kNow));
    QCOMPARE(calendar.value("End"), QVariant(kNow));
    QCOMPARE(calendar.value("ReplyTime"), QVariant(kNow));
    QCOMPARE(calendar.value("AllDayEvent"), QVariant(false));
    QCOMPARE(calendar.value("Duration"), QVariant(0.0));
    QCOMPARE(calendar.value("Subject"), QVariant(QString()));

    const QVariantMap task =
        asMap(R::Read(QStringLiteral("Task"), QString(30, QLatin1Char('|')), kNow));
    // Each empty task date becomes kNow.
    for (const char *now : {"DateCompleted", "DueDate", "ReminderTime", "StartDate"})
        QCOMPARE(task.value(now), QVariant(kNow));
    QCOMPARE(task.value("TeamTask"), QVariant(false));
}

// The note layout is Body, Categories, Height, Left, Top, Width. In the shifted record
// "0|a|b|c|300|10|20|200" the extra "c" lands in Height and reads 0.0 as a number, 300 moves to
// Left, and 200 falls past the layout and is ignored.
void tst_OutlookItemRecord::shortLongAndShiftedRecords()
{
    // Short: the properties it has; the rest untouched.
    QCOMPARE(asMap(R::Read(QStringLiteral("Note"), QStringLiteral("0|body|work"), kNow)),
             (QVariantMap{{"Body", "body"}, {"Categories", "work"}}));
    // Long: the elements beyond the layout are ignored.
    QCOMPARE(
        asMap(R::Read(QStringLiteral("Note"), QStringLiteral("0|b|c|300|10|20|200|x|y"), kNow)),
        (QVariantMap{{"Body", "b"},
                     {"Categories", "c"},
                     {"Height", 300.0},
                     {"Left", 10.0},
                     {"Top", 20.0},
                     {"Width", 200.0}}));
    // A "|" inside a value moves every later element one place on.
    QCOMPARE(asMap(R::Read(QStringLiteral("Note"), QStringLiteral("0|a|b|c|300|10|20|200"), kNow)),
             (QVariantMap{{"Body", "a"},
                          {"Categories", "b"},
                          {"Height", 0.0},
                          {"Left", 300.0},
                          {"Top", 10.0},
                          {"Width", 20.0}}));
    // Empty records and unknown kinds give nothing.
    QVERIFY(R::Read(QStringLiteral("Note"), QString(), kNow).isEmpty());
    // Kind names match case-sensitively. "note" is not a known kind, so even a record with an
    // element gives an empty list.
    QVERIFY(R::Read(QStringLiteral("note"), QStringLiteral("0|b"), kNow).isEmpty());
}

// SplitContacts cuts at the character 0x81 and drops empty pieces. For example, "a", sep, "b",
// sep, sep, "c", sep gives a, b, c.
void tst_OutlookItemRecord::contactTextsSplitAtTheSeparator()
{
    // The octal byte escapes "\201" below are the byte 0x81, the same code as this separator
    // character.
    const QChar sep(0x81);
    QCOMPARE(R::SplitContacts(QStringLiteral("a") + sep + QStringLiteral("b") + sep + sep +
                              QStringLiteral("c") + sep),
             (QStringList{"a", "b", "c"}));
    // Separators alone give no records, not three empty ones.
    QCOMPARE(R::SplitContacts(QString(3, sep)), QStringList());
    QCOMPARE(R::SplitContacts(QString()), QStringList());
    // Counted on the bytes as they came, the same records are found.
    for (const QByteArray &bytes :
         {QByteArray("a\201b\201\201c\201"), QByteArray("\201\201\201"), QByteArray(),
          QByteArray("\201a"), QByteArray("one"), QByteArray("\200\201\237")})
        QCOMPARE(R::CountContacts(bytes), R::SplitContacts(Cp1252::toUnicode(bytes)).size());
}

// In the contact layout, element 6 is Birthday and element 105 is UnRead. An ISO date and "True"
// read as a date and a Boolean, and FullName sits at 41.
void tst_OutlookItemRecord::contactDatesAndBooleansFollowTheRegionalSettings()
{
    QStringList elements(115);
    elements[6] = QStringLiteral("1990-05-17");
    elements[105] = QStringLiteral("True");
    QVariantMap got = asMap(R::Read(QStringLiteral("Contact"), elements.join('|'), kNow));
    QCOMPARE(got.value("Birthday").toDateTime().date(), QDate(1990, 5, 17));
    QCOMPARE(got.value("UnRead"), QVariant(true));
    // A date in the regional short form reads as well.
    elements[6] = QLocale::system().toString(QDate(1990, 5, 17), QLocale::ShortFormat);
    // The short form comes from the system locale of the machine running the test, so only the
    // month is compared.
    got = asMap(R::Read(QStringLiteral("Contact"), elements.join('|'), kNow));
    QCOMPARE(got.value("Birthday").toDateTime().date().month(), 5);
    // No date: the birthday is left alone and the rest still read.
    elements[6] = QStringLiteral("someday");
    elements[41] = QStringLiteral("Ann Lee");
    got = asMap(R::Read(QStringLiteral("Contact"), elements.join('|'), kNow));
    // An unreadable date drops only that property. Reading goes on, and FullName is still set.
    QVERIFY(!got.contains("Birthday"));
    QCOMPARE(got.value("FullName"), QVariant("Ann Lee"));
}

// Each row pairs a locale and a text with the expected result: a QDateTime when a time is given, a
// bare QDate for a day alone, or an invalid QVariant when the text is no date.
void tst_OutlookItemRecord::datesFollowTheReceiversRegionalSettings_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected"); // a day, a date and time, or invalid: no date
    // Unset time parts default to 0, so at(y, mo, d) is midnight as a QDateTime. This differs from
    // day(), which gives a QDate.
    auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
        return QVariant(QDateTime(QDate(y, mo, d), QTime(h, mi, s)));
    };
    auto day = [](int y, int mo, int d) {
        return QVariant(QDate(y, mo, d));
    };
    // Day first.
    QTest::newRow("en_GB ambiguous") << "en_GB"
                                     << "03/04/2025 09:30" << at(2025, 4, 3, 9, 30);
    QTest::newRow("en_GB unambiguous") << "en_GB"
                                       << "25/12/2025 18:00:15" << at(2025, 12, 25, 18, 0, 15);
    // A two-digit year "25" reads as 2025, and with no time given the result is a QDate.
    QTest::newRow("en_GB two-digit year") << "en_GB"
                                          << "03/04/25" << day(2025, 4, 3);
    // A day the month does not have gives no date; it does not roll into March.
    QTest::newRow("en_GB no such day") << "en_GB"
                                       << "31/02/2025" << QVariant();
    // In de_DE, "1/5/2026" reads day first as 1 May even with slashes, and an AM marker is
    // accepted: 9:07 AM is 09:07.
    QTest::newRow("de_DE ambiguous, slashes and AM")
        << "de_DE"
        << "1/5/2026 9:07:00 AM" << at(2026, 5, 1, 9, 7);
    QTest::newRow("de_DE unambiguous") << "de_DE"
                                       << "20.12.2026 22:05:30" << at(2026, 12, 20, 22, 5, 30);
    // The Finnish form separates hours and minutes with a dot: "9.30" is 09:30.
    QTest::newRow("fi_FI dotted time") << "fi_FI"
                                       << "4.3.2025 9.30" << at(2025, 3, 4, 9, 30);
    // Month first.
    QTest::newRow("en_US ambiguous") << "en_US"
                                     << "03/04/2025 9:30 PM" << at(2025, 3, 4, 21, 30);
    QTest::newRow("en_US unambiguous") << "en_US"
                                       << "12/25/2025" << day(2025, 12, 25);
    QTest::newRow("en_US two-digit year") << "en_US"
                                          << "3/4/25 9:30 AM" << at(2025, 3, 4, 9, 30);
    // 25 cannot be a month, so even in a month-first locale "25/12/2025" reads day first as 25
    // December.
    QTest::newRow("en_US day that cannot be a month") << "en_US"
                                                      << "25/12/2025" << day(2025, 12, 25);
    // 12 AM is hour 0, so 12:30 AM becomes 00:30, while 12:30 PM stays 12:30.
    QTest::newRow("en_US half past twelve AM is after midnight")
        << "en_US"
        << "12/20/2026 12:30 AM" << at(2026, 12, 20, 0, 30);
    QTest::newRow("en_US half past twelve PM is after noon")
        << "en_US"
        << "12/20/2026 12:30 PM" << at(2026, 12, 20, 12, 30);
    // An hour above 12 with a PM marker is rejected and gives no date.
    QTest::newRow("en_US hour 13 with PM") << "en_US"
                                           << "12/20/2026 13:00 PM" << QVariant();
    // Year first.
    QTest::newRow("ja_JP ambiguous") << "ja_JP"
                                     << "2025/03/04 9:30" << at(2025, 3, 4, 9, 30);
    // The locale's own afternoon marker stands before the time: 9:30 becomes 21:30.
    QTest::newRow("ja_JP unambiguous, own PM")
        << "ja_JP"
        << "2025/12/25 \u5348\u5f8c9:30" << at(2025, 12, 25, 21, 30);
    // Year first with a two-digit year and dotted parts: "25. 3. 4." is 4 March 2025, and the
    // afternoon marker before 9:30 gives 21:30.
    QTest::newRow("ko_KR two-digit year, PM first")
        << "ko_KR"
        << "25. 3. 4. \uc624\ud6c4 9:30" << at(2025, 3, 4, 21, 30);
    QTest::newRow("sv_SE") << "sv_SE"
                           << "2025-03-04 09:30" << at(2025, 3, 4, 9, 30);
    // Markers written with and without their dots, in either case.
    const QString march3 = QStringLiteral("3/4/2025 2:05");
    // el_GR reads day first, so "3/4/2025" is 3 April. Afternoon markers turn 2:05 into 14:05 and
    // morning markers leave it at 02:05, whether the marker is dotted, undotted, lower-case or
    // capitals.
    for (const auto &[name, marker, hour] :
         {std::tuple{"el_GR afternoon, no dots", "\u03bc\u03bc", 14},
          {"el_GR morning, no dots", "\u03c0\u03bc", 2},
          {"el_GR afternoon, capitals", "\u039c\u039c", 14},
          {"el_GR morning, dotted", "\u03c0.\u03bc.", 2},
          {"el_GR afternoon, dotted", "\u03bc.\u03bc.", 14},
          {"el_GR afternoon, dotted capitals", "\u039c.\u039c.", 14}}) {
        QTest::newRow(name) << "el_GR" << march3 + ":00 " + QString::fromUtf8(marker)
                            << at(2025, 4, 3, hour, 5);
    }
    QTest::newRow("el_GR 24 hours") << "el_GR"
                                    << "3/4/2025 14:05:00" << at(2025, 4, 3, 14, 5);
    // Half past twelve with the morning marker is 00:30, as with AM.
    QTest::newRow("el_GR half past twelve, no dots")
        << "el_GR" << QStringLiteral("3/4/2025 12:30 \u03c0\u03bc") << at(2025, 4, 3, 0, 30);
    // A marker written with a blank inside, "p. m.", reads the same as "pm".
    QTest::newRow("es_ES dotted with a blank") << "es_ES"
                                               << "3/4/2025 2:05 p. m." << at(2025, 4, 3, 14, 5);
    QTest::newRow("es_ES no dots") << "es_ES"
                                   << "3/4/2025 2:05 pm" << at(2025, 4, 3, 14, 5);
    QTest::newRow("en_US dotted") << "en_US"
                                  << "4/3/2025 2:05 p.m." << at(2025, 4, 3, 14, 5);
    // A word that is not a marker makes the whole text no date, rather than being ignored.
    QTest::newRow("el_GR a word that is no marker") << "el_GR"
                                                    << "3/4/2025 2:05 \u03bc\u03c0" << QVariant();
    // The forms our writers use read alike everywhere.
    QTest::newRow("ISO in en_GB") << "en_GB"
                                  << "2025-04-03T09:30:00" << at(2025, 4, 3, 9, 30);
    // ISO text reads the same in a month-first locale, and a date alone stays a QDate.
    QTest::newRow("ISO in en_US") << "en_US"
                                  << "2025-04-03" << day(2025, 4, 3);
    // No numeric date form of its own: the fixed forms.
    QTest::newRow("C ambiguous, month first") << "C"
                                              << "03/04/2025 09:30" << at(2025, 3, 4, 9, 30);
    // In the C locale, slashes read month first unless the first number cannot be a month: 20 is
    // not a month, so this is 20 December.
    QTest::newRow("C unambiguous, day first") << "C"
                                              << "20/12/2026" << day(2026, 12, 20);
    // Twelve AM with seconds gives midnight, equal to at(2026, 12, 20).
    QTest::newRow("C twelve AM is midnight") << "C"
                                             << "12/20/2026 12:00:00 AM" << at(2026, 12, 20);
    QTest::newRow("C twelve PM is noon") << "C"
                                         << "12/20/2026 12:00 pm" << at(2026, 12, 20, 12);
    QTest::newRow("C dotted") << "C"
                              << "20.12.2026 22:05:30" << at(2026, 12, 20, 22, 5, 30);
    QTest::newRow("C hour 13 with PM") << "C"
                                       << "12/20/2026 13:00 PM" << QVariant();
    QTest::newRow("C no date at all") << "C"
                                      << "someday" << QVariant();
    // Times written with an hour word, after "kl." or with the Korean
    // afternoon word read in any region; a time that does not read leaves
    // no date, never the day at midnight.
    for (const char *locale : {"C", "en_US", "de_DE"}) {
        // Each text is added once for each of the three locales and must give the same result in
        // all of them. A trailing "x", a word such as "noon" or a one-digit minute ("14:5") gives
        // no date at all, not the day at midnight.
        for (const auto &[text, expected] :
             {std::pair{"2026-04-03 14h05", at(2026, 4, 3, 14, 5)},
              {"2026-04-03 14 h 05 min 09 s", at(2026, 4, 3, 14, 5, 9)},
              {"2026-04-03 kl. 14.05", at(2026, 4, 3, 14, 5)},
              {"2026-04-03 klo 9.30", at(2026, 4, 3, 9, 30)},
              {"2026. 4. 3. \uc624\ud6c4 2:05", at(2026, 4, 3, 14, 5)},
              {"2026-04-03 \uc624\ud6c4 2\uc2dc 5\ubd84", at(2026, 4, 3, 14, 5)},
              {"2026-04-03 \uc624\uc804 12:05", at(2026, 4, 3, 0, 5)},
              {"2026/04/03 \u5348\u5f8c2\u66425\u5206", at(2026, 4, 3, 14, 5)},
              {"2026-04-03 14h05x", QVariant()},
              {"2026-04-03 noon", QVariant()},
              {"2026-04-03 14:5", QVariant()}})
            QTest::addRow("%s %s", locale, text) << locale << QString::fromUtf8(text) << expected;
    }
    // nb_NO reads "03.04.2026" day first as 3 April, followed by "kl." and a dotted time.
    QTest::newRow("nb_NO own order, kl.") << "nb_NO"
                                          << "03.04.2026 kl. 14.05" << at(2026, 4, 3, 14, 5);
    QTest::newRow("fr_FR own order, h") << "fr_FR"
                                        << "03/04/2026 14h05" << at(2026, 4, 3, 14, 5);
    // The Korean form with a two-digit year and hour, minute and second words reads as 14:05:09.
    QTest::newRow("ko_KR own form")
        << "ko_KR"
        << "26. 4. 3. \uc624\ud6c4 2\uc2dc 5\ubd84 9\ucd08" << at(2026, 4, 3, 14, 5, 9);
}

// toDateValue returns no value for text it cannot read. value_or(QVariant()) turns that into an
// invalid QVariant, so the rows expecting no date compare equal.
void tst_OutlookItemRecord::datesFollowTheReceiversRegionalSettings()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    const std::optional<QVariant> got = RegionalText::toDateValue(text, QLocale(locale));
    QCOMPARE(got.value_or(QVariant()), expected);
}

// Each row gives a zone id, a locale, a text and the expected local date and time. An invalid time
// means the result must be a bare QDate.
void tst_OutlookItemRecord::timesTheClocksSkipMoveOnBySkip_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time"); // on the local clock; invalid: the day alone
    // In Berlin the clocks went from 02:00 to 03:00 on 30 March 2025.
    const QDate spring(2025, 3, 30);
    // On that Berlin day, 02:30 is not shown by any clock. Every form of it must read as 03:30,
    // moved on by the one-hour skip.
    const QTime half3(3, 30);
    for (const auto &[locale, text] : {std::pair{"C", "2025-03-30T02:30:00"},
                                       {"C", "2025-03-30 02:30"},
                                       {"C", "03/30/2025 02:30:00 AM"},
                                       {"C", "30.03.2025 02:30:00"},
                                       {"en_US", "3/30/2025 2:30 AM"},
                                       {"en_GB", "30/03/2025 02:30"},
                                       {"de_DE", "30.03.2025 02:30:00"},
                                       {"fi_FI", "30.3.2025 2.30"},
                                       {"ja_JP", "2025/03/30 2:30"},
                                       {"el_GR", "30/3/2025 2:30:00 \u03c0\u03bc"},
                                       {"ko_KR", "25. 3. 30. \uc624\uc804 2:30"}}) {
        QTest::addRow("Berlin, %s %s", locale, text)
            << QByteArray("Europe/Berlin") << QString::fromLatin1(locale) << QString::fromUtf8(text)
            << spring << half3;
    }
    // The first skipped minute, 02:00, reads as 03:00, and 03:00 itself stays 03:00.
    QTest::newRow("Berlin, the first minute skipped")
        << QByteArray("Europe/Berlin") << "C"
        << "2025-03-30T02:00:00" << spring << QTime(3, 0);
    QTest::newRow("Berlin, the hour after the skip is as it was")
        << QByteArray("Europe/Berlin") << "C"
        << "2025-03-30T03:00:00" << spring << QTime(3, 0);
    // In Havana the clocks went from midnight to 01:00 on 9 March 2025: its
    // midnight is 01:00, and the day stays a day.
    const QDate havana(2025, 3, 9);
    // Havana's skipped midnight on 9 March: a date alone stays a QDate, while an explicit 00:00
    // becomes 01:00.
    QTest::newRow("Havana, a date") << QByteArray("America/Havana") << "C"
                                    << "2025-03-09" << havana << QTime();
    QTest::newRow("Havana, its midnight") << QByteArray("America/Havana") << "C"
                                          << "2025-03-09T00:00:00" << havana << QTime(1, 0);
    QTest::newRow("Havana, a regional date") << QByteArray("America/Havana") << "en_US"
                                             << "3/9/2025" << havana << QTime();
    // Samoa went from 29 to 31 December 2011: the 30th has no moment at all.
    const QDate apia(2011, 12, 30);
    // Even a day with no moment at all still reads as a QDate when it is given without a time.
    for (const auto &[locale, text] :
         {std::pair{"C", "2011-12-30"}, {"en_US", "12/30/2011"}, {"de_DE", "30.12.2011"}})
        QTest::addRow("Apia, %s %s", locale, text)
            << QByteArray("Pacific/Apia") << QString::fromLatin1(locale)
            << QString::fromLatin1(text) << apia << QTime();
    // es_ES reads "9/3/2025" day first as 9 March, and the skipped 0:30 becomes 1:30.
    QTest::newRow("Havana, half past twelve") << QByteArray("America/Havana") << "es_ES"
                                              << "9/3/2025 0:30" << havana << QTime(1, 30);
}

// Checks the local date and time, or the bare date, of the reading, then checks that writing the
// result with fromValue and reading it back gives the same optional value.
void tst_OutlookItemRecord::timesTheClocksSkipMoveOnBySkip()
{
    QFETCH(QByteArray, zone);
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    // Created before toDateValue and kept until the end of the method, so the reading and the
    // read-back both happen in the row's zone.
    const TimeZoneForTest inZone(zone);
    const std::optional<QVariant> got = RegionalText::toDateValue(text, QLocale(locale));
    QVERIFY(got);
    if (time.isValid()) {
        QCOMPARE(got->typeId(), QMetaType::QDateTime);
        QVERIFY(got->toDateTime().isValid());
        QCOMPARE(got->toDateTime().date(), date);
        QCOMPARE(got->toDateTime().time(), time);
    } else {
        QCOMPARE(*got, QVariant(date));
    }
    // What is kept of it reads back as the same day or moment.
    QCOMPARE(RegionalText::toDateValue(RegionalText::fromValue(*got)), got);
}

// The same kinds and element counts as in everyElementLandsInItsProperty.
void tst_OutlookItemRecord::writtenRecordsReadBackTheSame_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("elements");
    for (const auto &[kind, n] :
         {std::pair{"Contact", 114}, {"Calendar", 33}, {"Journal", 18}, {"Note", 6}, {"Task", 30}})
        QTest::newRow(kind) << QString::fromLatin1(kind) << n;
}

// Reads a numbered record, writes its values back with Write, and reads the written text again.
// The second reading must give the same map as the first.
void tst_OutlookItemRecord::writtenRecordsReadBackTheSame()
{
    QFETCH(QString, kind);
    QFETCH(int, elements);
    const QList<R::Value> first = R::Read(kind, numbered(elements), kNow);
    const QString written = R::Write(kind, asMap(first));
    // A record of n elements after element 0 has n separators, so the written text keeps the full
    // layout length even for properties that were not read.
    QCOMPARE(written.count(QLatin1Char('|')), elements);
    QCOMPARE(asMap(R::Read(kind, written, kNow)), asMap(first));
}

VELMORA_TEST(tst_OutlookItemRecord)
#include "tst_OutlookItemRecord.moc"
