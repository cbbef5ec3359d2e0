/*
 * Tests for the local store of PIM items. Each test builds items from import records with
 * filledItem, saves them through LocalPimStore into contact, calendar or mail files in its own
 * QTemporaryDir, and then checks the result in up to three ways: the raw bytes, the lines libical
 * or a plain vCard line splitter reads from the file, and the properties LocalPimStore::readItem
 * returns. Those read-back properties are compared through R::Write, so two maps count as equal
 * when the record writer prints them the same. The helpers in the anonymous namespaces are shared
 * by the tests, and storedItemReads is shared by two data-driven slots, one of which first
 * switches the local time zone.
 */
#include "platform/pim/CalendarFile.h"
#include "platform/pim/LocalPimStore.h"
#include "platform/pim/VCard.h"
#include "transfer/records/OutlookItemRecord.h"

#include "support/TestRegistry.h"
#include "support/TimeZoneForTest.h"

#include <libical/ical.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace R = OutlookItemRecord;

namespace {

// The fixed "now" every record is read against, so results never depend on the clock. The
// "appointment without an end" row relies on it lying before that row's start.
const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30));
// The file's mode as chmod writes it: owner, group and others.
int unixMode(const QString &path)
{
    const int p = int(QFile::permissions(path));
    // QFile::Permissions keeps the owner bits at 0x7000, the current user's at 0x0700, the group's
    // at 0x0070 and the others' at 0x0007. The user bits are skipped and the other three are
    // packed as octal digits. For example, owner read and write is 0x6000: (0x6000 >> 12) & 7 = 6,
    // which gives 0600.
    return ((p >> 12) & 7) * 0100 + ((p >> 4) & 7) * 010 + (p & 7);
}

// Gives an empty array when the file cannot be opened, so a later contains() check fails instead
// of crashing.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds a '|'-joined record of elements + 1 fields, with every field empty except the given ones.
// Field 0 stays empty, so the text always starts with '|'. For example, record({{2, "x"}}, 3)
// holds "", "", "x", "" and gives "||x|". A key above elements is out of range for the list.
QString record(const QList<QPair<int, QString>> &values, int elements)
{
    QStringList out(elements + 1);
    for (const auto &[k, v] : values)
        out[k] = v;
    return out.join(QLatin1Char('|'));
}

// A new item of the folder with the record's values set, as the import makes it.
PimItem filledItem(LocalPimStore &store, const PimFolder &folder, const QString &kindText,
                   const QString &text)
{
    // Each value goes through the store's setProperty, the same way an imported value would,
    // rather than being written straight into item.properties.
    PimItem item = store.add(folder);
    for (const R::Value &v : R::Read(kindText, text, kNow))
        store.setProperty(item, v.property, v.value);
    return item;
}

// Every property of the calendar and its components as libical writes it
// again, one unfolded line each; the count of parse errors libical noted.
QStringList icalLines(const QByteArray &bytes, int &errors)
{
    QStringList lines;
    // A null result means the text did not parse as iCalendar at all. Errors is then set to -1, so
    // the caller's check against 0 fails.
    icalcomponent *calendar = icalparser_parse_string(bytes.constData());
    if (!calendar) {
        errors = -1;
        return lines;
    }
    // This is read before walking the tree and is what storedItemReads compares against zero.
    errors = icalcomponent_count_errors(calendar);
    QList<icalcomponent *> pending{calendar};
    while (!pending.isEmpty()) {
        icalcomponent *c = pending.takeFirst();
        for (icalproperty *p = icalcomponent_get_first_property(c, ICAL_ANY_PROPERTY); p;
             p = icalcomponent_get_next_property(c, ICAL_ANY_PROPERTY)) {
            const char *value = icalproperty_get_value_as_string(p);
            // This adds a marker line in addition to the property's own line, so an empty value is
            // both visible and findable.
            if (!value || !*value)
                lines << QStringLiteral("EMPTY ") +
                             QString::fromUtf8(icalproperty_get_property_name(p));
            // libical writes the property folded with "\r\n " and ending in CRLF. Removing the
            // folds and trimming gives one comparable line per property.
            QString line = QString::fromUtf8(icalproperty_as_ical_string(p));
            lines << line.remove(QStringLiteral("\r\n ")).trimmed();
        }
        for (icalcomponent *sub = icalcomponent_get_first_component(c, ICAL_ANY_COMPONENT); sub;
             sub = icalcomponent_get_next_component(c, ICAL_ANY_COMPONENT))
            pending << sub;
    }
    // Freeing the calendar also frees every subcomponent gathered above, so none of those pointers
    // may outlive this call.
    icalcomponent_free(calendar);
    return lines;
}

// The content lines of a vCard, unfolded; a line whose value is empty is
// marked, as a reader would show an empty field.
QStringList vcardLines(const QByteArray &bytes)
{
    QStringList lines;
    // Folds are removed before splitting so a folded property stays one line. Empty pieces from a
    // trailing CRLF are dropped.
    for (const QString &line : QString::fromUtf8(bytes)
                                   .remove(QStringLiteral("\r\n "))
                                   .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        lines << line;
        // A line ending in ':' has an empty value. The extra EMPTY line lets storedItemReads
        // refuse it with one search.
        if (line.endsWith(QLatin1Char(':')))
            lines << QStringLiteral("EMPTY ") + line;
    }
    return lines;
}

} // namespace

// Items kept by the local store: their files, and what reads back from them.
class tst_PimItems : public QObject
{
    Q_OBJECT
private slots:
    void vcardFoldsEscapesAndReadsBack();
    void vcardReaderSkipsWhatIsNotACard();
    void itemsRoundTripThroughTheirFiles_data();
    void itemsRoundTripThroughTheirFiles();
    void otherProgramsReadTheStoredItems_data();
    void otherProgramsReadTheStoredItems();
    void timesTheClocksSkipReachTheFiles_data();
    void timesTheClocksSkipReachTheFiles();
    void filesWrittenBeforeStillRead();
    void aBatchOfCardsKeepsItsBytes();
    void appointmentTimesStayTogether();
    void mailsLandUnreadInTheMaildir();
    void moveTakesTheItemOutOfItsFolder();

private:
    // The item of the record, saved by the store: its file holds the lines
    // other programs read, and our reader gets every value back.
    void storedItemReads(int kind, const QString &kindText, const QString &text,
                         const QStringList &has, const QStringList &hasNot);
};

// vCard writing: line folding at 75 octets, escaping of text values, and reading the same bytes
// back.
void tst_PimItems::vcardFoldsEscapesAndReadsBack()
{
    // Forty two-octet characters make 80 octets before the rest of the text, so the FN line must
    // fold. The tail holds every character the writer has to escape.
    const QString longText = QString(40, QChar(0x00e9)) + QStringLiteral("; a, b\\c\nline 2");
    VCard::Card card{{QStringLiteral("FN"), {}, {longText}},
                     {QStringLiteral("N"), {}, {QStringLiteral("Lee"), QStringLiteral("Ann")}},
                     {QStringLiteral("TEL"),
                      {{QStringLiteral("TYPE"), {QStringLiteral("WORK"), QStringLiteral("VOICE")}}},
                      {QStringLiteral("+1 555")}}};
    // Split on '\n', each line keeps its CR, which is why the limit checked is 76 rather than 75.
    const QByteArray text = VCard::Write(card);
    for (const QByteArray &line : text.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR
    // The semicolon, comma, backslash and newline of longText each become a backslash escape:
    // "\;", "\,", "\\" and "\n".
    QVERIFY(text.contains("\\; a\\, b\\\\c\\nline 2"));
    QVERIFY(text.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
    // Every line is whole UTF-8: folding never cuts a character.
    for (const QByteArray &line : text.split('\n'))
        QCOMPARE(QString::fromUtf8(line).toUtf8(), line);

    const std::optional<QList<VCard::Card>> back = VCard::Read(text);
    QVERIFY(back && back->size() == 1);
    const VCard::Card &read = back->first();
    // Three entries: FN, N and TEL. The BEGIN, VERSION and END lines are not part of the card's
    // property list.
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0].value(), longText);
    QCOMPARE(read[1].components, (QStringList{"Lee", "Ann"}));
    QCOMPARE(read[2].parameter("TYPE"), (QStringList{"WORK", "VOICE"}));
}

void tst_PimItems::vcardReaderSkipsWhatIsNotACard()
{
    // Empty input, a property outside any card, and a card with no END all give no result rather
    // than an empty list.
    QVERIFY(!VCard::Read(QByteArray()));
    QVERIFY(!VCard::Read("FN:outside a card\r\n"));
    QVERIFY(!VCard::Read("BEGIN:VCARD\r\nFN:never ended\r\n"));
    // A bad line inside a card is skipped; folded lines are joined; a group
    // prefix and a bare vCard 2.1 type are understood.
    const std::optional<QList<VCard::Card>> cards = VCard::Read(
        "begin:vcard\nno colon here\nitem1.TEL;WORK;type=\"fax\":1\nNOTE:one\n  two\nEND:VCARD\n");
    // The input uses lower-case BEGIN and END and bare LF line ends, and it is still read as one
    // card.
    QVERIFY(cards && cards->size() == 1);
    const VCard::Card &card = cards->first();
    // Two entries: "no colon here" is dropped, and the folded NOTE is one property.
    QCOMPARE(card.size(), 2);
    QVERIFY(card[0].is("tel"));
    // The bare WORK becomes a TYPE value, and the quoted "fax" loses its quotes and is
    // upper-cased.
    QCOMPARE(card[0].parameter("TYPE"), (QStringList{"WORK", "FAX"}));
    // Unfolding removes the line break and one leading space, so "one\n  two" keeps one space and
    // reads "one two".
    QCOMPARE(card[1].value(), QStringLiteral("one two"));
}

// One row per item kind. Each row has the record's field values, the file extension the store must
// use, and byte strings the saved file must contain.
void tst_PimItems::itemsRoundTripThroughTheirFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArrayList>("fileHas");

    // Each kind's record length (114, 33, 18, 6, 30) is passed to record() as its field count. An
    // expected string ending in "\r" pins where the line ends, so any suffix after the value would
    // fail.
    QTest::newRow("contact") << int(PimItemKind::Contact) << "Contact"
                             << record({{1, "acct"},
                                        {6, "1990-05-17"},
                                        {7, "Line 1\nLine; 2, with comma"},
                                        {10, "Springfield"},
                                        {15, "1 Main St"},
                                        {18, "+1 555 0100"},
                                        {21, "Friends, Work"},
                                        {24, "Acme"},
                                        {27, "Sales"},
                                        {28, "ann@example.org"},
                                        {29, "SMTP"},
                                        {31, "ann2@example.org"},
                                        {34, "ann3@example.org"},
                                        {38, "Ann"},
                                        {41, "Ann Lee"},
                                        {42, "1"},
                                        {63, "Lee"},
                                        {72, "IPM.Contact"},
                                        {75, "+1 555 0199"},
                                        {78, "Annie"},
                                        {105, "False"},
                                        {106, "custom one"},
                                        {111, "https://example.org"},
                                        {114, "Ri"}},
                                       114)
                             << ".vcf"
                             << QByteArrayList{"FN:Ann Lee",
                                               "N:Lee;Ann;;;",
                                               "ORG:Acme;Sales",
                                               "BDAY:1990-05-17",
                                               "TEL;TYPE=VOICE,WORK:+1 555 0100",
                                               "EMAIL;TYPE=INTERNET,PREF",
                                               "X-VELMORA-MessageClass:IPM.Contact",
                                               "NOTE:Line 1\\nLine\\; 2\\, with"};
    QTest::newRow("appointment") << int(PimItemKind::Appointment) << "Calendar"
                                 << record({{1, "False"},
                                            {3, "Agenda"},
                                            {4, "Work"},
                                            {7, "secret"},
                                            {8, "45"},
                                            {9, "2026-03-05T10:00:00"},
                                            {12, "Room 4"},
                                            {19, "http://x/show"},
                                            {21, "Bob Ray"},
                                            {22, "15"},
                                            {25, "True"},
                                            {26, "/usr/bin/evil"},
                                            {28, "Ann Lee; cat@example.org"},
                                            {31, "2026-03-05T11:30:00"},
                                            {32, "Planning"},
                                            {33, "True"}},
                                           33)
                                 << ".ics"
                                 << QByteArrayList{"BEGIN:VEVENT",
                                                   "SUMMARY:Planning",
                                                   "DTSTART:20260305T100000\r",
                                                   "DTEND:20260305T113000\r",
                                                   "LOCATION:Room 4",
                                                   "ROLE=REQ-PARTICIPANT",
                                                   "CN=Bob Ray",
                                                   "ACTION:DISPLAY",
                                                   "TRIGGER:-PT15M",
                                                   "X-VELMORA-ReminderSoundFile:/usr/bin/evil"};
    // The type value "Phone\call\nback" is expected to appear only as far as
    // "X-VELMORA-Type:Phone"; just that prefix is checked.
    QTest::newRow("journal") << int(PimItemKind::Journal) << "Journal"
                             << record({{2, "Called"},
                                        {6, "True"},
                                        {10, "30"},
                                        {11, "2026-03-04T08:00:00"},
                                        {15, "2026-03-04T08:20:00"},
                                        {16, "Call with Bob"},
                                        {17, "Phone\\call\nback"}},
                                       18)
                             << ".ics"
                             << QByteArrayList{"BEGIN:VJOURNAL", "DTSTART:20260304T080000\r",
                                               "SUMMARY:Call with Bob", "X-VELMORA-Type:Phone"};
    // The note row is saved by move rather than save in the test below. Its size fields must reach
    // the file as Height and Width properties.
    QTest::newRow("note") << int(PimItemKind::Note) << "Note"
                          << record({{1, "Buy milk\nand eggs"},
                                     {2, "Home"},
                                     {3, "300"},
                                     {4, "10"},
                                     {5, "20"},
                                     {6, "200"}},
                                    6)
                          << ".ics"
                          << QByteArrayList{"BEGIN:VJOURNAL", "X-VELMORA-KIND:NOTE",
                                            "DESCRIPTION:Buy milk\\nand eggs",
                                            "X-VELMORA-Height:300", "X-VELMORA-Width:200"};
    // The due and start days must be written as plain dates (VALUE=DATE), with no time of day.
    QTest::newRow("task") << int(PimItemKind::Task) << "Task"
                          << record({{1, "2.5"},
                                     {3, "Details"},
                                     {7, "False"},
                                     {10, "2026-03-09"},
                                     {17, "40"},
                                     {20, "True"},
                                     {22, "2026-03-08T09:00:00"},
                                     {25, "2026-03-03"},
                                     {28, "Report"},
                                     {30, "8"}},
                                    30)
                          << ".ics" << QByteArrayList{"BEGIN:VTODO",
                                                      "DUE;VALUE=DATE:20260309\r",
                                                      "DTSTART;VALUE=DATE:20260303\r",
                                                      "SUMMARY:Report",
                                                      "ACTION:DISPLAY",
                                                      "X-VELMORA-PercentComplete:40"};
}

// After saving, the file must sit in the folder with the right extension and modes, contain the
// row's bytes, and read back to the same record.
void tst_PimItems::itemsRoundTripThroughTheirFiles()
{
    QFETCH(int, kind);
    QFETCH(QString, kindText);
    QFETCH(QString, text);
    QFETCH(QString, extension);
    QFETCH(QByteArrayList, fileHas);

    QTemporaryDir dir;
    LocalPimStore store(dir.filePath(QStringLiteral("Outlook")));
    const std::optional<PimFolder> folder = store.defaultFolder(PimItemKind(kind));
    QVERIFY(folder);
    PimItem item = filledItem(store, *folder, kindText, text);
    // A note is stored by moving it into its own folder. That only passes if move writes the file
    // just as save does.
    QVERIFY(kind == int(PimItemKind::Note) ? store.move(item, *folder) : store.save(item));

    QVERIFY(item.path.endsWith(extension));
    QCOMPARE(QFileInfo(item.path).absolutePath(), QDir(folder->path).absolutePath());
    // The item file must be readable and writable by its owner only, and the folder must be
    // private to its owner.
    QCOMPARE(unixMode(item.path), 0600);
    QCOMPARE(unixMode(folder->path), 0700);
    const QByteArray file = fileBytes(item.path);
    for (const QByteArray &expected : fileHas)
        QVERIFY2(file.contains(expected), expected.constData());

    // Read back from the file, written as a record again: the same record as
    // the values the store was given, in the forms the writer uses.
    const std::optional<PimItem> back = LocalPimStore::readItem(item.path);
    QVERIFY(back);
    QCOMPARE(int(back->kind), kind);
    // Both sides go through R::Write with the same kind. Differences in value types that print the
    // same are ignored, while a lost or changed value shows up as a different record.
    QCOMPARE(R::Write(kindText, back->properties), R::Write(kindText, item.properties));
}

// Rows for the interop check. "has" strings must appear in the parsed lines, and "hasNot" strings
// must appear in none of the item's lines.
void tst_PimItems::otherProgramsReadTheStoredItems_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("has");    // each is part of one line
    QTest::addColumn<QStringList>("hasNot"); // part of no line
    // Built from a local time and converted to UTC, so the expected COMPLETED stamp follows
    // whatever time zone the test runs in.
    const QString utcDone = QDateTime(QDate(2025, 4, 2), QTime(15, 0))
                                .toUTC()
                                .toString(QStringLiteral("yyyyMMddTHHmmssZ"));

    // The categories mix ", " and "; " separators and must come out as one CATEGORIES line per
    // name. The attendee without an address must get a urn:uuid: value rather than an "invalid:"
    // one, and the empty location must be left out entirely.
    QTest::newRow("appointment")
        << int(PimItemKind::Appointment) << "Calendar"
        << record({{1, "False"},
                   {4, "Kunden, VIP; B\u00fcro"},
                   {9, "2025-04-03T09:30:00"},
                   {28, "Ann Lee; bob@example.org"},
                   {31, "2025-04-03T10:30:00"},
                   {32, "Planning"}},
                  33)
        << QStringList{"DTSTART:20250403T093000",   "DTEND:20250403T103000",
                       "CATEGORIES:Kunden",         "CATEGORIES:VIP",
                       "CATEGORIES:B\u00fcro",      "CN=Ann Lee",
                       "REQ-PARTICIPANT:urn:uuid:", "mailto:bob@example.org"}
        << QStringList{"LOCATION", "invalid:", "CATEGORIES: ", "VALUE=DATE", "X-VELMORA-Location"};
    // An empty end is the receiver's now, here a month before the start:
    // the appointment keeps its length instead.
    QTest::newRow("appointment without an end")
        << int(PimItemKind::Appointment) << "Calendar"
        << record({{8, "30"}, {9, "2026-04-03T09:30:00"}, {32, "Later"}}, 33)
        << QStringList{"DTSTART:20260403T093000", "DTEND:20260403T100000"}
        << QStringList{"DTEND:20260302"};
    // The all-day appointment must be written with plain dates only: no timed DTSTART or DTEND,
    // and no CATEGORIES line when none were given.
    QTest::newRow("all-day appointment")
        << int(PimItemKind::Appointment) << "Calendar"
        << record({{1, "True"}, {9, "2025-04-03"}, {31, "2025-04-05"}, {32, "Fair"}}, 33)
        << QStringList{"DTSTART;VALUE=DATE:20250403", "DTEND;VALUE=DATE:20250405"}
        << QStringList{"DTSTART:", "DTEND:", "CATEGORIES"};
    // Completion writes three things: percent 100, a COMPLETED status, and a UTC completion stamp.
    QTest::newRow("completed task") << int(PimItemKind::Task) << "Task"
                                    << record({{5, "Kunden,VIP"},
                                               {7, "True"},
                                               {9, "2025-04-02T15:00:00"},
                                               {17, "100"},
                                               {28, "Report"}},
                                              30)
                                    << QStringList{"PERCENT-COMPLETE:100", "STATUS:COMPLETED",
                                                   "COMPLETED:" + utcDone, "CATEGORIES:Kunden"}
                                    << QStringList{"DESCRIPTION:"};
    // A task that is neither done nor marked complete gets no STATUS line and no COMPLETED stamp.
    QTest::newRow("task in progress")
        << int(PimItemKind::Task) << "Task"
        << record({{7, "False"}, {17, "40"}, {28, "Report"}}, 30)
        << QStringList{"PERCENT-COMPLETE:40"} << QStringList{"STATUS", "COMPLETED:"};
    // The spaces around " Büro ,Kunden" must be trimmed before each name becomes its own
    // CATEGORIES line.
    QTest::newRow("journal entry")
        << int(PimItemKind::Journal) << "Journal"
        << record({{3, " B\u00fcro ,Kunden"}, {11, "2025-04-03T08:00:00"}, {16, "Call"}}, 18)
        << QStringList{"CATEGORIES:B\u00fcro", "CATEGORIES:Kunden", "DTSTART:20250403T080000"}
        << QStringList{"CATEGORIES: "};
    QTest::newRow("note") << int(PimItemKind::Note) << "Note"
                          << record({{1, "Buy milk"}, {3, "300"}}, 6)
                          << QStringList{"DESCRIPTION:Buy milk"} << QStringList{"CATEGORIES"};
    // Phone fields without a standard vCard type carry their name in an X-VELMORA-KIND parameter
    // on a TEL line, never as separate X-VELMORA properties.
    QTest::newRow("contact phones")
        << int(PimItemKind::Contact) << "Contact"
        << record({{4, "104"}, {8, "108"}, {23, "123"}, {38, "Ann"}, {45, "145"}, {90, "190"}}, 114)
        << QStringList{"TEL;TYPE=VOICE,WORK;X-VELMORA-KIND=AssistantTelephoneNumber:104",
                       "TEL;TYPE=VOICE,WORK;X-VELMORA-KIND=Business2TelephoneNumber:108",
                       "TEL;TYPE=VOICE,WORK;X-VELMORA-KIND=CompanyMainTelephoneNumber:123",
                       "TEL;TYPE=HOME,VOICE;X-VELMORA-KIND=Home2TelephoneNumber:145",
                       "TEL;TYPE=VOICE;X-VELMORA-KIND=OtherTelephoneNumber:190"}
        << QStringList{"X-VELMORA-Assistant", "X-VELMORA-Business2", "X-VELMORA-CompanyMain",
                       "X-VELMORA-Home2", "X-VELMORA-Other"};
    // Unlike the calendar files, a card lists all categories on one comma-joined line. Fields left
    // empty must produce no TEL, ADR, EMAIL, ORG or LABEL line.
    QTest::newRow("contact") << int(PimItemKind::Contact) << "Contact"
                             << record({{21, "Kunden, VIP"}, {38, "Ann"}, {63, "Lee"}}, 114)
                             << QStringList{"CATEGORIES:Kunden,VIP", "FN:Ann Lee", "N:Lee;Ann;;;"}
                             << QStringList{"TEL", "ADR", "EMAIL", "ORG", "LABEL"};
}

void tst_PimItems::otherProgramsReadTheStoredItems()
{
    QFETCH(int, kind);
    QFETCH(QString, kindText);
    QFETCH(QString, text);
    QFETCH(QStringList, has);
    QFETCH(QStringList, hasNot);
    storedItemReads(kind, kindText, text, has, hasNot);
}

// A failed check here returns only from this helper; the calling slot goes on, though the test is
// already marked failed.
void tst_PimItems::storedItemReads(int kind, const QString &kindText, const QString &text,
                                   const QStringList &has, const QStringList &hasNot)
{
    QTemporaryDir dir;
    LocalPimStore store(dir.filePath(QStringLiteral("Outlook")));
    const std::optional<PimFolder> folder = store.defaultFolder(PimItemKind(kind));
    QVERIFY(folder);
    PimItem item = filledItem(store, *folder, kindText, text);
    QVERIFY(store.save(item));

    const QByteArray file = fileBytes(item.path);
    int errors = 0;
    const QStringList lines =
        kind == int(PimItemKind::Contact) ? vcardLines(file) : icalLines(file, errors);
    // A calendar file that libical could not parse leaves errors at -1 from icalLines, and any
    // noted parse errors make it positive.
    QCOMPARE(errors, 0);
    const QString all = lines.join(QLatin1Char('\n'));
    // No property may be written with an empty value.
    QVERIFY2(!all.contains(QStringLiteral("EMPTY ")), qPrintable(all));
    // libical inserts X-LIC- properties to record what it could not parse, so none may appear.
    QVERIFY2(!all.contains(QStringLiteral("X-LIC-")), qPrintable(all));
    for (const QString &expected : has)
        QVERIFY2(all.contains(expected), qPrintable(expected + QStringLiteral(" in\n") + all));
    // The stamp is the moment of writing: at ten past midnight it holds
    // "T00" as any time would, so what must not be there is looked for in
    // the item's own lines.
    QStringList own = lines;
    // DTSTAMP holds the time of writing, which could contain any "hasNot" text by chance. It is
    // dropped before that search, but "all" keeps it for the failure message.
    own.removeIf([](const QString &line) { return line.startsWith(QLatin1String("DTSTAMP")); });
    const QString values = own.join(QLatin1Char('\n'));
    for (const QString &unwanted : hasNot)
        QVERIFY2(!values.contains(unwanted), qPrintable(unwanted + QStringLiteral(" in\n") + all));

    // Our own reader still gets every value back, the empty ones included;
    // categories come back as Outlook lists them.
    const std::optional<PimItem> back = LocalPimStore::readItem(item.path);
    QVERIFY(back);
    QVariantMap expected = item.properties;
    // Categories are expected back in the form PimItem::categories gives, joined with ", ", rather
    // than as the raw text that was set.
    if (expected.contains(QStringLiteral("Categories")))
        expected.insert(QStringLiteral("Categories"),
                        PimItem::categories(expected.value(QStringLiteral("Categories")).toString())
                            .join(QStringLiteral(", ")));
    QCOMPARE(R::Write(kindText, back->properties), R::Write(kindText, expected));
}

namespace {

// Contacts that reach every path of the card writer: every field filled,
// escapes, folding across characters of two and three octets, a card named
// by its given names, one by its company with a record that ends early.
QStringList cardRecords()
{
    // Index 0 stays empty. Every other field holds "v" plus its own index, so each place a field
    // lands in kCards shows which field it came from.
    QStringList all(115);
    for (int k = 1; k <= 114; ++k)
        all[k] = QStringLiteral("v%1").arg(k);
    // These overrides exercise escapes, CRLF inside a note, a category list with stray spaces and
    // empty names, and values that must be folded. Fields 30, 33 and 36 hold "never read", and
    // that text appears nowhere in kCards.
    const QList<QPair<int, QString>> special{
        {2, "2001-02-03"},
        {6, "1990-05-17"},
        {7, "Line 1\r\nLine; 2, with \\ back\nend"},
        {9, "1 Main St\nSpringfield"},
        {10, "\u20acuro City"},
        {21, " Kunden, VIP; B\u00fcro ,, "},
        {24, "Acme; Ltd, Co"},
        {30, "never read"},
        {33, "never read"},
        {36, "never read"},
        {41, QString(40, QChar(0x00e9)) + " Lee"},
        {42, "1"},
        {56, "2"},
        {61, "True"},
        {79, "False"},
        {97, "1"},
        {98, "9"},
        {105, "True"},
        {111, "https://example.org/" + QString(60, QLatin1Char('p')) + QString(20, QChar(0x20ac))}};
    for (const auto &[k, v] : special)
        all[k] = v;
    // The second record has an empty value and a birthday that is no date. The third ends after 29
    // fields. The fourth is named only by its file-as text.
    return {
        all.join(QLatin1Char('|')),
        record({{6, "not a date"},
                {18, "+1 555 0100"},
                {28, ""},
                {29, "SMTP"},
                {31, "ann2@example.org"},
                {38, "Ann"},
                {63, "Lee"},
                {64, "PO 1"},
                {105, "False"}},
               114),
        record({{6, "1990-05-17T08:30:00"}, {15, QString(90, QLatin1Char('x'))}, {24, "Only Co"}},
               29),
        record({{37, "Lee, Ann"}, {75, "+1 555 0199"}, {90, "+1 555 0198"}}, 114)};
}

// The cards of those records exactly as the store has always written them.
const char kCards[] =
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:éééééééééééééééééééééééééééééééééééé\r\n"
    " éééé Lee\r\n"
    "N:v63;v38;v73;v103;v101\r\n"
    "NICKNAME:v78\r\n"
    "TITLE:v60\r\n"
    "ROLE:v94\r\n"
    "NOTE:Line 1\\nLine\\; 2\\, with \\\\ back\\nend\r\n"
    "CATEGORIES:Kunden,VIP,Büro\r\n"
    "URL:https://example.org/ppppppppppppppppppppppppppppppppppppppppppppppppppp\r\n"
    " ppppppppp€€€€€€€€€€€€€€€€€€€€\r\n"
    "BDAY:1990-05-17\r\n"
    "ORG:Acme\\; Ltd\\, Co;v27\r\n"
    "TEL;TYPE=VOICE,WORK:v18\r\n"
    "TEL;TYPE=HOME,VOICE:v54\r\n"
    "TEL;TYPE=CELL:v75\r\n"
    "TEL;TYPE=FAX,WORK:v16\r\n"
    "TEL;TYPE=FAX,HOME:v53\r\n"
    "TEL;TYPE=PAGER:v91\r\n"
    "TEL;TYPE=CAR:v20\r\n"
    "TEL;TYPE=ISDN:v59\r\n"
    "TEL;TYPE=PREF,VOICE:v93\r\n"
    "TEL;TYPE=VOICE,WORK;X-VELMORA-KIND=Business2TelephoneNumber:v8\r\n"
    "TEL;TYPE=VOICE,WORK;X-VELMORA-KIND=CompanyMainTelephoneNumber:v23\r\n"
    "TEL;TYPE=VOICE,WORK;X-VELMORA-KIND=AssistantTelephoneNumber:v4\r\n"
    "TEL;TYPE=HOME,VOICE;X-VELMORA-KIND=Home2TelephoneNumber:v45\r\n"
    "TEL;TYPE=VOICE;X-VELMORA-KIND=OtherTelephoneNumber:v90\r\n"
    "TEL;TYPE=VOICE;X-VELMORA-KIND=CallbackTelephoneNumber:v19\r\n"
    "TEL;TYPE=VOICE;X-VELMORA-KIND=RadioTelephoneNumber:v95\r\n"
    "TEL;TYPE=FAX;X-VELMORA-KIND=OtherFaxNumber:v89\r\n"
    "TEL;TYPE=MSG;X-VELMORA-KIND=TelexNumber:v102\r\n"
    "TEL;TYPE=MSG;X-VELMORA-KIND=TTYTDDTelephoneNumber:v104\r\n"
    "EMAIL;TYPE=INTERNET,PREF;X-VELMORA-SLOT=1:v28\r\n"
    "EMAIL;TYPE=INTERNET;X-VELMORA-SLOT=2:v31\r\n"
    "EMAIL;TYPE=INTERNET;X-VELMORA-SLOT=3:v34\r\n"
    "ADR;TYPE=WORK:v13;;v15;€uro City;v14;v12;v11\r\n"
    "LABEL;TYPE=WORK:1 Main St\\nSpringfield\r\n"
    "ADR;TYPE=HOME:v50;;v52;v47;v51;v49;v48\r\n"
    "LABEL;TYPE=HOME:v46\r\n"
    "ADR;TYPE=X-OTHER:v86;;v88;v83;v87;v85;v84\r\n"
    "LABEL;TYPE=X-OTHER:v82\r\n"
    "ADR;TYPE=POSTAL:v68;;v70;v65;v69;v67;v66\r\n"
    "LABEL;TYPE=POSTAL:v64\r\n"
    "X-VELMORA-Account:v1\r\n"
    "X-VELMORA-Anniversary:2001-02-03\r\n"
    "X-VELMORA-AssistantName:v3\r\n"
    "X-VELMORA-BillingInformation:v5\r\n"
    "X-VELMORA-BusinessHomePage:v17\r\n"
    "X-VELMORA-Children:v22\r\n"
    "X-VELMORA-ComputerNetworkName:v25\r\n"
    "X-VELMORA-CustomerID:v26\r\n"
    "X-VELMORA-Email1AddressType:v29\r\n"
    "X-VELMORA-Email2AddressType:v32\r\n"
    "X-VELMORA-Email3AddressType:v35\r\n"
    "X-VELMORA-FTPSite:v40\r\n"
    "X-VELMORA-FileAs:v37\r\n"
    "X-VELMORA-FormDescription:v39\r\n"
    "X-VELMORA-Gender:1\r\n"
    "X-VELMORA-GovernmentIDNumber:v43\r\n"
    "X-VELMORA-Hobby:v44\r\n"
    "X-VELMORA-IMAddress:v55\r\n"
    "X-VELMORA-Importance:2\r\n"
    "X-VELMORA-Initials:v57\r\n"
    "X-VELMORA-InternetFreeBusyAddress:v58\r\n"
    "X-VELMORA-Journal:True\r\n"
    "X-VELMORA-Language:v62\r\n"
    "X-VELMORA-ManagerName:v71\r\n"
    "X-VELMORA-MessageClass:v72\r\n"
    "X-VELMORA-Mileage:v74\r\n"
    "X-VELMORA-NetMeetingAlias:v76\r\n"
    "X-VELMORA-NetMeetingServer:v77\r\n"
    "X-VELMORA-NoAging:False\r\n"
    "X-VELMORA-OfficeLocation:v80\r\n"
    "X-VELMORA-OrganizationalIDNumber:v81\r\n"
    "X-VELMORA-PersonalHomePage:v92\r\n"
    "X-VELMORA-ReferredBy:v96\r\n"
    "X-VELMORA-SelectedMailingAddress:1\r\n"
    "X-VELMORA-Sensitivity:0\r\n"
    "X-VELMORA-Spouse:v99\r\n"
    "X-VELMORA-Subject:v100\r\n"
    "X-VELMORA-UnRead:True\r\n"
    "X-VELMORA-User1:v106\r\n"
    "X-VELMORA-User2:v107\r\n"
    "X-VELMORA-User3:v108\r\n"
    "X-VELMORA-User4:v109\r\n"
    "X-VELMORA-UserCertificate:v110\r\n"
    "X-VELMORA-YomiCompanyName:v112\r\n"
    "X-VELMORA-YomiFirstName:v113\r\n"
    "X-VELMORA-YomiLastName:v114\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Ann Lee\r\n"
    "N:Lee;Ann;;;\r\n"
    "TEL;TYPE=VOICE,WORK:+1 555 0100\r\n"
    "EMAIL;TYPE=INTERNET;X-VELMORA-SLOT=2:ann2@example.org\r\n"
    "LABEL;TYPE=POSTAL:PO 1\r\n"
    "X-VELMORA-Email1AddressType:SMTP\r\n"
    "X-VELMORA-Sensitivity:0\r\n"
    "X-VELMORA-UnRead:False\r\n"
    "X-VELMORA-EMPTY:FullName\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Only Co\r\n"
    "N:;;;;\r\n"
    "BDAY:1990-05-17T08:30:00\r\n"
    "ORG:Only Co;\r\n"
    "ADR;TYPE=WORK:;;xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\r\n"
    " xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx;;;;\r\n"
    "X-VELMORA-Sensitivity:0\r\n"
    "X-VELMORA-EMPTY:FullName\r\n"
    "END:VCARD\r\n"
    "BEGIN:VCARD\r\n"
    "VERSION:3.0\r\n"
    "FN:Lee\\, Ann\r\n"
    "N:;;;;\r\n"
    "TEL;TYPE=CELL:+1 555 0199\r\n"
    "TEL;TYPE=VOICE;X-VELMORA-KIND=OtherTelephoneNumber:+1 555 0198\r\n"
    "X-VELMORA-FileAs:Lee\\, Ann\r\n"
    "X-VELMORA-Sensitivity:0\r\n"
    "X-VELMORA-EMPTY:FullName\r\n"
    "END:VCARD\r\n";

} // namespace

// Saves four cards in one batch and checks that each file's bytes equal one card of kCards.
void tst_PimItems::aBatchOfCardsKeepsItsBytes()
{
    QTemporaryDir dir;
    LocalPimStore store(dir.filePath(QStringLiteral("Outlook")));
    const std::optional<PimFolder> folder = store.defaultFolder(PimItemKind::Contact);
    QVERIFY(folder);
    const QStringList records = cardRecords();
    qsizetype next = 0;
    // saveAll pulls items until the lambda gives nullopt. Each item is built on demand, and next,
    // captured by reference, counts how many were handed out.
    QVERIFY(store.saveAll([&]() -> std::optional<PimItem> {
        if (next == records.size())
            return std::nullopt;
        return filledItem(store, *folder, QStringLiteral("Contact"), records[next++]);
    }));

    QByteArrayList written;
    const QDir cards(folder->path);
    for (const QString &name : cards.entryList({QStringLiteral("*.vcf")}, QDir::Files))
        written << fileBytes(cards.filePath(name));
    QByteArrayList expected;
    QByteArray all(kCards);
    const QByteArray end("END:VCARD\r\n");
    // Cuts kCards after each "END:VCARD\r\n". For example, the first card runs from 0 to the first
    // match plus the marker's length, and the search then resumes there.
    for (qsizetype from = 0, at; (at = all.indexOf(end, from)) >= 0; from = at + end.size())
        expected << all.mid(from, at + end.size() - from);
    // The names are new each time: the cards are compared in the order of their bytes.
    std::sort(written.begin(), written.end());
    std::sort(expected.begin(), expected.end());
    // With four records, exactly four .vcf files must exist in the folder.
    QCOMPARE(written.size(), expected.size());
    // Line by line, so a difference names its line.
    for (qsizetype i = 0; i < written.size(); ++i)
        QCOMPARE(written[i].split('\n'), expected[i].split('\n'));
}

// Each row runs in a named time zone and uses times or days that the zone's clocks skipped.
void tst_PimItems::timesTheClocksSkipReachTheFiles_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("has");    // each is part of one line
    QTest::addColumn<QStringList>("hasNot"); // part of no line
    // 02:30 on 30 March 2025 is not on Berlin's clocks: it is 03:30 (01:30 UTC).
    const QByteArray berlin("Europe/Berlin");
    const QString skipped = QStringLiteral("2025-03-30T02:30:00");
    // The skipped 02:30 start and reply time both move forward one hour to 03:30, and the 02:59
    // end moves to 03:59. No line may keep "T0230".
    QTest::newRow("appointment")
        << berlin << int(PimItemKind::Appointment) << "Calendar"
        << record({{9, skipped}, {27, skipped}, {31, "2025-03-30T02:59:00"}, {32, "Early"}}, 33)
        << QStringList{"DTSTART:20250330T033000", "DTEND:20250330T035900",
                       "X-VELMORA-ReplyTime:2025-03-30T03:30:00"}
        << QStringList{"T0230"};
    QTest::newRow("journal entry")
        << berlin << int(PimItemKind::Journal) << "Journal"
        << record({{10, "15"}, {11, skipped}, {16, "Call"}}, 18)
        << QStringList{"DTSTART:20250330T033000"} << QStringList{"T0230"};
    // A reminder at the skipped time is written as a UTC moment (01:30Z) rather than as a local
    // time.
    QTest::newRow("task's reminder")
        << berlin << int(PimItemKind::Task) << "Task"
        << record({{20, "True"}, {22, skipped}, {28, "Report"}}, 30)
        << QStringList{"TRIGGER;VALUE=DATE-TIME:20250330T013000Z"} << QStringList{"T0230"};
    // Havana's clocks skipped midnight on 9 March 2025; the day stays a day.
    const QByteArray havana("America/Havana");
    // A birthday and a due day on a day whose midnight was skipped must stay plain dates with no
    // time part. "DueDate" must not leak as its own property either.
    QTest::newRow("birthday") << havana << int(PimItemKind::Contact) << "Contact"
                              << record({{6, "2025-03-09"}, {41, "Ann Lee"}}, 114)
                              << QStringList{"BDAY:2025-03-09"} << QStringList{"T01", "T00"};
    QTest::newRow("task's due day")
        << havana << int(PimItemKind::Task) << "Task"
        << record({{10, "2025-03-09"}, {28, "Report"}}, 30)
        << QStringList{"DUE;VALUE=DATE:20250309"} << QStringList{"DueDate", "T01", "T00"};
    // Samoa went from 29 to 31 December 2011: the 30th has no moment, and
    // still is the day of a birthday, a task and an all-day appointment.
    const QByteArray apia("Pacific/Apia");
    // On a day that has no moment at all, every date must still name that same day and never the
    // one after.
    QTest::newRow("birthday on a day with no moment")
        << apia << int(PimItemKind::Contact) << "Contact"
        << record({{6, "2011-12-30"}, {41, "Ann Lee"}}, 114) << QStringList{"BDAY:2011-12-30"}
        << QStringList{"2011-12-31"};
    QTest::newRow("task's days on a day with no moment")
        << apia << int(PimItemKind::Task) << "Task"
        << record({{10, "2011-12-30"}, {25, "12/30/2011"}, {28, "Report"}}, 30)
        << QStringList{"DUE;VALUE=DATE:20111230", "DTSTART;VALUE=DATE:20111230"}
        << QStringList{"DueDate", "StartDate", "20111231"};
    QTest::newRow("all-day appointment on a day with no moment")
        << apia << int(PimItemKind::Appointment) << "Calendar"
        << record({{1, "True"}, {9, "2011-12-30"}, {31, "2011-12-31"}, {32, "Feast"}}, 33)
        << QStringList{"DTSTART;VALUE=DATE:20111230", "DTEND;VALUE=DATE:20111231"}
        << QStringList{"DTSTART:", "DTEND:", "20120101"};
}

// The same checks as otherProgramsReadTheStoredItems, run under the row's time zone.
void tst_PimItems::timesTheClocksSkipReachTheFiles()
{
    QFETCH(QByteArray, zone);
    QFETCH(int, kind);
    QFETCH(QString, kindText);
    QFETCH(QString, text);
    QFETCH(QStringList, has);
    QFETCH(QStringList, hasNot);
    // inZone lives until this function returns, so whatever it sets up covers the whole add, save
    // and read in storedItemReads.
    const TimeZoneForTest inZone(zone);
    storedItemReads(kind, kindText, text, has, hasNot);
}

// Files written by hand in older forms must still read: an escaped comma inside one category,
// empty values, an all-day event stored as two midnights, and an attendee with a placeholder
// address.
void tst_PimItems::filesWrittenBeforeStillRead()
{
    // As the store wrote them before: escaped categories, empty values,
    // all-day as midnights, an attendee without an address.
    QTemporaryDir dir;
    const QString card = dir.filePath(QStringLiteral("old.vcf"));
    const QString event = dir.filePath(QStringLiteral("old.ics"));
    QFile cardFile(card);
    QVERIFY(cardFile.open(QIODevice::WriteOnly));
    // The escaped comma makes "Kunden\, VIP" a single category text, which reads back as "Kunden,
    // VIP".
    cardFile.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ann Lee\r\nN:Lee;Ann;;;\r\n"
                   "CATEGORIES:Kunden\\, VIP\r\nTEL;TYPE=VOICE,WORK:\r\n"
                   "X-VELMORA-Account:\r\nEND:VCARD\r\n");
    cardFile.close();
    QFile eventFile(event);
    QVERIFY(eventFile.open(QIODevice::WriteOnly));
    eventFile.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:u\r\n"
                    "SUMMARY:Fair\r\nCATEGORIES:Kunden, B\xc3\xbcro\r\n"
                    "DTSTART:20250403T000000\r\nDTEND:20250404T000000\r\n"
                    "ATTENDEE;CN=Ann Lee;ROLE=REQ-PARTICIPANT:invalid:nomail\r\n"
                    "X-VELMORA-AllDayEvent:True\r\nX-VELMORA-RequiredAttendees:Ann Lee\r\n"
                    "END:VEVENT\r\nEND:VCALENDAR\r\n");
    eventFile.close();

    const std::optional<PimItem> contact = LocalPimStore::readItem(card);
    QVERIFY(contact);
    QCOMPARE(contact->properties.value("FullName"), QVariant("Ann Lee"));
    QCOMPARE(contact->properties.value("Categories"), QVariant("Kunden, VIP"));
    // An empty property value reads back as an empty string, so it is present and not dropped.
    QCOMPARE(contact->properties.value("BusinessTelephoneNumber"), QVariant(""));
    QCOMPARE(contact->properties.value("Account"), QVariant(""));
    const std::optional<PimItem> appointment = LocalPimStore::readItem(event);
    QVERIFY(appointment);
    QCOMPARE(appointment->properties.value("Subject"), QVariant("Fair"));
    QCOMPARE(appointment->properties.value("Categories"), QVariant("Kunden, B\u00fcro"));
    // The all-day start comes back as the start of its day, not as a plain date.
    QCOMPARE(appointment->properties.value("Start"), QVariant(QDate(2025, 4, 3).startOfDay()));
    QCOMPARE(appointment->properties.value("AllDayEvent"), QVariant(true));
    QCOMPARE(appointment->properties.value("RequiredAttendees"), QVariant("Ann Lee"));
}

// Setting Start, End or Duration keeps the other two consistent, and a refused text changes
// nothing.
void tst_PimItems::appointmentTimesStayTogether()
{
    PimItem item;
    item.kind = PimItemKind::Appointment;
    // With a 30-minute duration, setting the start at 10:00 gives an end of 10:30.
    QVERIFY(item.set("Duration", 30.0));
    QVERIFY(item.set("Start", "2026-03-05T10:00:00"));
    QCOMPARE(item.properties.value("End").toDateTime(),
             QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    // Moving the end to 12:00 with the start at 10:00 makes the duration 120 minutes.
    QVERIFY(item.set("End", "2026-03-05T12:00:00"));
    QCOMPARE(item.properties.value("Duration"), QVariant(120.0));
    // A text that is no date is refused and changes nothing.
    QVERIFY(!item.set("Start", "tomorrow-ish"));
    // A refused text is not stored: AllDayEvent stays absent, not merely empty.
    QVERIFY(!item.set("AllDayEvent", "perhaps"));
    QCOMPARE(item.properties.value("Start").toDateTime(),
             QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    QVERIFY(!item.properties.contains("AllDayEvent"));
    // Durations and reminder leads from a peer's item that no date arithmetic
    // can hold are held to a century, and the item is still written.
    // A negative one would end the item before it starts: refused.
    for (double extreme : {-9223372036854775808.0, 1e300}) {
        // The negative extreme is refused, leaving the 120-minute span, while 1e300 is accepted
        // and clamped. In both cases the end stays a valid moment within about a century of the
        // start.
        QCOMPARE(item.set("Duration", extreme), extreme > 0);
        const QDateTime end = item.properties.value("End").toDateTime();
        QVERIFY(end.isValid());
        QVERIFY(qAbs(item.properties.value("Start").toDateTime().daysTo(end)) <= 100 * 366);
        item.properties.insert("ReminderSet", true);
        item.properties.insert("ReminderMinutesBeforeStart", extreme);
        // Even with an extreme reminder lead, the written calendar text still has its alarm
        // trigger.
        QVERIFY(CalendarFile::Write(item.kind, item.properties, "u").contains("TRIGGER"));
    }
}

// Mail is stored as a maildir: each saved message is a file in "new", with "tmp" left empty and
// "cur" present.
void tst_PimItems::mailsLandUnreadInTheMaildir()
{
    QTemporaryDir dir;
    LocalPimStore store(dir.filePath(QStringLiteral("Outlook")));
    const std::optional<PimFolder> inbox = store.defaultFolder(PimItemKind::Mail);
    QVERIFY(inbox);
    PimItem mail = store.add(*inbox);
    mail.message = "Subject: hi\r\n\r\nbody\r\n";
    QVERIFY(store.save(mail));
    // A second save of the same message text must give a second file, not overwrite the first.
    PimItem second = store.add(*inbox);
    second.message = mail.message;
    QVERIFY(store.save(second));

    const QDir folder(inbox->path);
    // No message is stored as an .eml file at the folder's top level.
    QCOMPARE(folder.entryList({"*.eml"}, QDir::Files).size(), 0);
    QCOMPARE(QDir(folder.filePath("new")).entryList(QDir::Files).size(), 2);
    QCOMPARE(QDir(folder.filePath("tmp")).entryList(QDir::Files), QStringList());
    QVERIFY(QDir(folder.filePath("cur")).exists());
    // The file at the saved item's path holds the message bytes unchanged.
    QCOMPARE(fileBytes(mail.path), mail.message);
    QCOMPARE(unixMode(mail.path), 0600);
    QVERIFY(!dir.path().contains('@'));
}

// Moving an item changes which folder holds its file, and a folder of another kind refuses it.
void tst_PimItems::moveTakesTheItemOutOfItsFolder()
{
    QTemporaryDir dir;
    LocalPimStore store(dir.filePath(QStringLiteral("Outlook")));
    const std::optional<PimFolder> notes = store.defaultFolder(PimItemKind::Note);
    const std::optional<PimFolder> tasks = store.defaultFolder(PimItemKind::Task);
    const QString sub = QDir(notes->path).filePath(QStringLiteral("Old"));
    PimItem note = store.add(*notes);
    QVERIFY(note.set("Body", "x"));
    QVERIFY(store.save(note));
    // Moving into the folder it is already in leaves exactly one file there.
    QVERIFY(store.move(note, *notes)); // into its own folder: one file still
    QCOMPARE(QDir(notes->path).entryList({"*.ics"}, QDir::Files).size(), 1);
    // The refused move leaves the file where it was.
    QVERIFY(!store.move(note, *tasks)); // a folder of another kind takes no note
    QVERIFY(QFile::exists(note.path));
    // Into another notes folder: the file leaves the first one.
    PimFolder other = *notes;
    // A copy of the notes folder with only its path changed counts as another notes folder.
    other.path = sub;
    const QString before = note.path;
    // After the move, the old file is gone and the item's path points into the new folder.
    QVERIFY(store.move(note, other));
    QVERIFY(!QFile::exists(before));
    QCOMPARE(QFileInfo(note.path).absolutePath(), sub);
}

VELMORA_TEST(tst_PimItems)
#include "tst_PimItems.moc"
