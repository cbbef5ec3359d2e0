#include "platform/pim/CalendarFile.h"
#include "platform/pim/LocalPimStore.h"
#include "platform/pim/VCard.h"
#include "transfer/records/OutlookItemRecord.h"

#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace R = OutlookItemRecord;

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(9, 30));
// The file's mode as chmod writes it: owner, group and others.
int unixMode(const QString &path)
{
    const int p = int(QFile::permissions(path));
    return ((p >> 12) & 7) * 0100 + ((p >> 4) & 7) * 010 + (p & 7);
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString record(const QList<QPair<int, QString>> &values, int elements)
{
    QStringList out(elements + 1);
    for (const auto &[k, v] : values)
        out[k] = v;
    return out.join(QLatin1Char('|'));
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
    void appointmentTimesStayTogether();
    void mailsLandUnreadInTheMaildir();
    void moveTakesTheItemOutOfItsFolder();
};

void tst_PimItems::vcardFoldsEscapesAndReadsBack()
{
    const QString longText = QString(40, QChar(0x00e9)) + QStringLiteral("; a, b\\c\nline 2");
    VCard::Card card{{QStringLiteral("FN"), {}, {longText}},
                     {QStringLiteral("N"), {}, {QStringLiteral("Lee"), QStringLiteral("Ann")}},
                     {QStringLiteral("TEL"),
                      {{QStringLiteral("TYPE"), {QStringLiteral("WORK"), QStringLiteral("VOICE")}}},
                      {QStringLiteral("+1 555")}}};
    const QByteArray text = VCard::Write(card);
    for (const QByteArray &line : text.split('\n'))
        QVERIFY2(line.size() <= 76, line.constData()); // 75 octets and the CR
    QVERIFY(text.contains("\\; a\\, b\\\\c\\nline 2"));
    QVERIFY(text.startsWith("BEGIN:VCARD\r\nVERSION:3.0\r\n"));
    // Every line is whole UTF-8: folding never cuts a character.
    for (const QByteArray &line : text.split('\n'))
        QCOMPARE(QString::fromUtf8(line).toUtf8(), line);

    const std::optional<QList<VCard::Card>> back = VCard::Read(text);
    QVERIFY(back && back->size() == 1);
    const VCard::Card &read = back->first();
    QCOMPARE(read.size(), 3);
    QCOMPARE(read[0].value(), longText);
    QCOMPARE(read[1].components, (QStringList{"Lee", "Ann"}));
    QCOMPARE(read[2].parameter("TYPE"), (QStringList{"WORK", "VOICE"}));
}

void tst_PimItems::vcardReaderSkipsWhatIsNotACard()
{
    QVERIFY(!VCard::Read(QByteArray()));
    QVERIFY(!VCard::Read("FN:outside a card\r\n"));
    QVERIFY(!VCard::Read("BEGIN:VCARD\r\nFN:never ended\r\n"));
    // A bad line inside a card is skipped; folded lines are joined; a group
    // prefix and a bare vCard 2.1 type are understood.
    const std::optional<QList<VCard::Card>> cards = VCard::Read(
        "begin:vcard\nno colon here\nitem1.TEL;WORK;type=\"fax\":1\nNOTE:one\n  two\nEND:VCARD\n");
    QVERIFY(cards && cards->size() == 1);
    const VCard::Card &card = cards->first();
    QCOMPARE(card.size(), 2);
    QVERIFY(card[0].is("tel"));
    QCOMPARE(card[0].parameter("TYPE"), (QStringList{"WORK", "FAX"}));
    QCOMPARE(card[1].value(), QStringLiteral("one two"));
}

void tst_PimItems::itemsRoundTripThroughTheirFiles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("kindText");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QByteArrayList>("fileHas");

    QTest::newRow("contact") << int(PimItemKind::Contact) << "Contact"
                             << record({{1, "acct"},
                                        {6, "1990-05-17"},
                                        {7, "Line 1\nLine; 2, with comma"},
                                        {10, "Springfield"},
                                        {15, "1 Main St"},
                                        {18, "+1 555 0100"},
                                        {21, "Friends,Work"},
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
                                                      "DUE:20260309T000000\r",
                                                      "DTSTART:20260303T000000\r",
                                                      "SUMMARY:Report",
                                                      "ACTION:DISPLAY",
                                                      "X-VELMORA-PercentComplete:40"};
}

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
    PimItem item = store.add(*folder);
    for (const R::Value &v : R::Read(kindText, text, kNow))
        store.setProperty(item, v.property, v.value);
    QVERIFY(kind == int(PimItemKind::Note) ? store.move(item, *folder) : store.save(item));

    QVERIFY(item.path.endsWith(extension));
    QCOMPARE(QFileInfo(item.path).absolutePath(), QDir(folder->path).absolutePath());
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
    QCOMPARE(R::Write(kindText, back->properties), R::Write(kindText, item.properties));
}

void tst_PimItems::appointmentTimesStayTogether()
{
    PimItem item;
    item.kind = PimItemKind::Appointment;
    QVERIFY(item.set("Duration", 30.0));
    QVERIFY(item.set("Start", "2026-03-05T10:00:00"));
    QCOMPARE(item.properties.value("End").toDateTime(),
             QDateTime(QDate(2026, 3, 5), QTime(10, 30)));
    QVERIFY(item.set("End", "2026-03-05T12:00:00"));
    QCOMPARE(item.properties.value("Duration"), QVariant(120.0));
    // A text that is no date is refused and changes nothing.
    QVERIFY(!item.set("Start", "tomorrow-ish"));
    QVERIFY(!item.set("AllDayEvent", "perhaps"));
    QCOMPARE(item.properties.value("Start").toDateTime(),
             QDateTime(QDate(2026, 3, 5), QTime(10, 0)));
    QVERIFY(!item.properties.contains("AllDayEvent"));
    // Durations and reminder leads from a peer's item that no date arithmetic
    // can hold are held to a century, and the item is still written.
    for (double extreme : {-9223372036854775808.0, 1e300}) {
        QVERIFY(item.set("Duration", extreme));
        const QDateTime end = item.properties.value("End").toDateTime();
        QVERIFY(end.isValid());
        QVERIFY(qAbs(item.properties.value("Start").toDateTime().daysTo(end)) <= 100 * 366);
        item.properties.insert("ReminderSet", true);
        item.properties.insert("ReminderMinutesBeforeStart", extreme);
        QVERIFY(CalendarFile::Write(item.kind, item.properties, "u").contains("TRIGGER"));
    }
}

void tst_PimItems::mailsLandUnreadInTheMaildir()
{
    QTemporaryDir dir;
    LocalPimStore store(dir.filePath(QStringLiteral("Outlook")));
    const std::optional<PimFolder> inbox = store.defaultFolder(PimItemKind::Mail);
    QVERIFY(inbox);
    PimItem mail = store.add(*inbox);
    mail.message = "Subject: hi\r\n\r\nbody\r\n";
    QVERIFY(store.save(mail));
    PimItem second = store.add(*inbox);
    second.message = mail.message;
    QVERIFY(store.save(second));

    const QDir folder(inbox->path);
    QCOMPARE(folder.entryList({"*.eml"}, QDir::Files).size(), 0);
    QCOMPARE(QDir(folder.filePath("new")).entryList(QDir::Files).size(), 2);
    QCOMPARE(QDir(folder.filePath("tmp")).entryList(QDir::Files), QStringList());
    QVERIFY(QDir(folder.filePath("cur")).exists());
    QCOMPARE(fileBytes(mail.path), mail.message);
    QCOMPARE(unixMode(mail.path), 0600);
    QVERIFY(!dir.path().contains('@'));
}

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
    QVERIFY(store.move(note, *notes)); // into its own folder: one file still
    QCOMPARE(QDir(notes->path).entryList({"*.ics"}, QDir::Files).size(), 1);
    QVERIFY(!store.move(note, *tasks)); // a folder of another kind takes no note
    QVERIFY(QFile::exists(note.path));
    // Into another notes folder: the file leaves the first one.
    PimFolder other = *notes;
    other.path = sub;
    const QString before = note.path;
    QVERIFY(store.move(note, other));
    QVERIFY(!QFile::exists(before));
    QCOMPARE(QFileInfo(note.path).absolutePath(), sub);
}

VELMORA_TEST(tst_PimItems)
#include "tst_PimItems.moc"
