/*
 * Checks how received office items are stored in a PIM store. OutlookImport turns '|'-separated
 * records into contacts, notes, tasks, journal entries and appointments, and stores mails as inbox
 * messages with a sender header in front of the body. init builds bob's copy on host 3 with a
 * fixed clock, a known sender and a FakePimStore that logs each finish as "save:folder" or
 * "move:folder". The loopback tests instead let a ScriptedSender run the TBT, RQD, CSE and QUT
 * exchange against the copy, with an OutlookImport over the on-disk store as its ItemStore.
 */
#include "TransferTestCopy.h"

#include "platform/Cp1252.h"
#include "platform/pim/LocalPimStore.h"
#include "transfer/OutlookImport.h"
#include "transfer/records/MailReader.h"
#include "transfer/records/OutlookItemRecord.h"

#include "support/FakeClock.h"
#include "support/FakePimPicker.h"
#include "support/FakePimStore.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QtTest>

namespace {

// init registers this address as Ann on PC9, with a nick name that carries angle brackets so the
// HTML header's escaping can be checked.
const QString kSenderIp = QStringLiteral("10.1.2.3");

// Stored mails end their lines the Unix way, as Maildir files do, bar the
// lines inside an encoded body.
QString unixLines(QString text)
{
    // Only CRLF pairs are changed, so the same call applies to both sides of a comparison.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Builds a user with host address, user name, host name and nick name set. Callers add it to Users
// under the same address, which is how the import finds a sender.
UserPtr makeUser(const QString &ip, const QString &user, const QString &host, const QString &nick)
{
    auto u = std::make_shared<clsUser>();
    u->HostIp = ip;
    u->setUsername(user);
    u->setHostname(host);
    u->setNickName(nick);
    return u;
}

// The add-in's items come from host 5, a user the copy knows.
void knowTheAddIn(TransferTestCopy &copy)
{
    const QString senderIp = TestNetwork::address(5);
    copy.ctx().Users.add(senderIp, makeUser(senderIp, "ANN", "PC5", "Ann"));
}

// Writes the bytes as mail.eml in folder, replacing any earlier mail of that name, and returns the
// path without checking the write.
QString writeMail(const QString &folder, const QByteArray &bytes)
{
    const QString path = QDir(folder).filePath(QStringLiteral("mail.eml"));
    writeFile(path, bytes);
    return path;
}

// A single-part ASCII mail whose subject and body the stored message is compared against.
const QByteArray kPlainMail = "From: Ann <ann@example.org>\r\n"
                              "To: bob@example.org\r\n"
                              "Subject: Lunch\r\n"
                              "Content-Type: text/plain; charset=us-ascii\r\n"
                              "\r\n"
                              "See you at noon.\r\n";

// A multipart/alternative mail. The HTML header must go before its HTML part while its plain part
// stays unchanged.
const QByteArray kHtmlMail = "From: ann@example.org\r\n"
                             "Subject: Plan\r\n"
                             "MIME-Version: 1.0\r\n"
                             "Content-Type: multipart/alternative; boundary=\"b1\"\r\n"
                             "\r\n"
                             "--b1\r\n"
                             "Content-Type: text/plain; charset=us-ascii\r\n"
                             "\r\n"
                             "plain part\r\n"
                             "--b1\r\n"
                             "Content-Type: text/html; charset=us-ascii\r\n"
                             "\r\n"
                             "<p>html part</p>\r\n"
                             "--b1--\r\n";

} // namespace

// Storing received items: records into items of the chosen folders, mails
// with a note of who sent them, and the receive window's safe forms.
class tst_OutlookImport : public QObject
{
    Q_OBJECT
private slots:
    // init and cleanup run around every test, so each test starts from a fresh copy, store and
    // import.
    void init();
    void cleanup();
    void folderChoiceFallsBackToTheStandardFolder_data();
    void folderChoiceFallsBackToTheStandardFolder();
    void contactsAreStoredInTheirOrderAndNotesAreMoved();
    void aValueThatDoesNotConvertIsLostAlone();
    void appointmentTimesStayWhole_data();
    void appointmentTimesStayWhole();
    void mailHeadersNameSenderAndReceiver_data();
    void mailHeadersNameSenderAndReceiver();
    void mailsGetTheHeaderInFrontOfTheirBody();
    void unreadableMailStoresNothing();
    void loopbackContactsAndMailAreStoredAndConfirmed();
    void itemsReadInTheOfficeCodePage_data();
    void itemsReadInTheOfficeCodePage();
    void unknownSenderAndFailedStoreKeepTheItem();
    void receivedCardsMatchTheDirectImportAndPrecedeTheConfirmation();
    void contactsThatCannotAllBeStoredAreKeptAndSaid_data();
    void contactsThatCannotAllBeStoredAreKeptAndSaid();

private:
    std::unique_ptr<TransferTestCopy> mB;
    std::unique_ptr<FakePimStore> mStore;
    // The import refers to the fake store and to the copy's context, which is why cleanup resets
    // it first.
    std::unique_ptr<OutlookImport> mImport;
};

// The nick name Bobby appears in the receiver half of the headers. The fixed clock time makes
// ReplyTime, the header date and the names of kept files predictable.
void tst_OutlookImport::init()
{
    mB = std::make_unique<TransferTestCopy>(3, "bob");
    QVERIFY(mB->started);
    mB->ctx().CurrentUser->setNickName(QStringLiteral("Bobby"));
    mB->ctx().Users.add(kSenderIp, makeUser(kSenderIp, "ANN", "PC9", "Ann <Lee>"));
    mB->copy->clock().set(QDateTime(QDate(2026, 3, 2), QTime(9, 30)));
    mStore = std::make_unique<FakePimStore>();
    mImport = std::make_unique<OutlookImport>(mB->ctx(), *mStore);
}

// Torn down in the reverse of creation, because the import refers to both the store and the copy.
void tst_OutlookImport::cleanup()
{
    mImport.reset();
    mStore.reset();
    mB.reset();
}

// The contacts folder chosen in options is used only when its tag names an existing contacts
// folder. An empty tag, an unknown id and a tasks folder each fall back to the standard contacts
// folder.
void tst_OutlookImport::folderChoiceFallsBackToTheStandardFolder_data()
{
    QTest::addColumn<QString>("entryId");
    QTest::addColumn<QString>("folder");
    QTest::newRow("none chosen") << ""
                                 << "contacts";
    QTest::newRow("stale id") << "2b1f0c1e-0000-4000-8000-000000000000"
                              << "contacts";
    QTest::newRow("folder of another kind") << "tasks"
                                            << "contacts";
    QTest::newRow("chosen subfolder") << "friends"
                                      << "friends";
}

void tst_OutlookImport::folderChoiceFallsBackToTheStandardFolder()
{
    QFETCH(QString, entryId);
    QFETCH(QString, folder);
    UserOptForm(mB->ctx()).txtOlFolders[0].Tag = entryId;
    // "0|acct" is one minimal contact, and the fake store logs the folder it was saved in.
    QVERIFY(mImport->ImportContacts(QStringLiteral("0|acct")));
    QCOMPARE(mStore->finishes, QStringList{"save:" + folder});
}

void tst_OutlookImport::contactsAreStoredInTheirOrderAndNotesAreMoved()
{
    // Records in one contact item are split at this character. The empty record between "one" and
    // "two" and the trailing separator add nothing, so three contacts are stored.
    const QChar sep(0x81);
    QVERIFY(mImport->ImportContacts(QStringLiteral("0|one") + sep + sep + QStringLiteral("0|two") +
                                    sep + QStringLiteral("0|three") + sep));
    QCOMPARE(mStore->items.size(), 3);
    QStringList accounts;
    for (const PimItem &item : mStore->items) {
        accounts << item.properties.value("Account").toString();
        // Every stored contact has Sensitivity 0.0 as a number, not as text.
        QCOMPARE(item.properties.value("Sensitivity"), QVariant(0.0));
    }
    QCOMPARE(accounts, (QStringList{"one", "two", "three"}));

    mStore->finishes.clear();
    // A note is moved rather than saved. Its fields "300|10|20|200" at indices 3 to 6 give Height
    // 300 and Width 200, while 10 and 20 are not checked.
    QVERIFY(mImport->ImportNote(QStringLiteral("0|body||300|10|20|200")));
    QVERIFY(mImport->ImportTask(QStringLiteral("0|1")));
    QVERIFY(mImport->SaveJournalDetails(QStringLiteral("0|b")));
    QVERIFY(mImport->ImportAppointment(QStringLiteral("0|True")));
    QCOMPARE(mStore->finishes,
             (QStringList{"move:notes", "save:tasks", "save:journal", "save:calendar"}));
    const PimItem &note = mStore->items[3];
    QCOMPARE(note.properties.value("Height"), QVariant(300.0));
    QCOMPARE(note.properties.value("Width"), QVariant(200.0));
    // Nothing to store is no failure; a store that fails is one.
    QVERIFY(mImport->ImportAppointment(QString()));
    mStore->fails = true;
    QVERIFY(!mImport->ImportNote(QStringLiteral("0|x")));

    // One item stores a bounded number of contacts and says it did not store all.
    mStore->fails = false;
    mStore->items.clear();
    QStringList many;
    // The loop makes kMaxContactsPerItem + 1 records, so exactly one is left out.
    for (int i = 0; i <= OutlookItemRecord::kMaxContactsPerItem; ++i)
        many << QStringLiteral("0|c%1").arg(i);
    QVERIFY(!mImport->ImportContacts(many.join(sep)));
    QCOMPARE(mStore->items.size(), OutlookItemRecord::kMaxContactsPerItem);
    // Read on several threads, they are still stored in their order.
    accounts.clear();
    for (const PimItem &item : mStore->items)
        accounts << item.properties.value("Account").toString();
    // The last record is dropped and the "0|" prefixes removed, and the accounts must match these
    // in order.
    many.removeLast();
    QCOMPARE(accounts.join(QLatin1Char(',')),
             many.join(QLatin1Char(',')).remove(QStringLiteral("0|")));
}

void tst_OutlookImport::aValueThatDoesNotConvertIsLostAlone()
{
    // 34 empty fields. Only the indices set below carry values, and the rest stay empty.
    QStringList elements(34);
    elements[1] = QStringLiteral("perhaps");    // AllDayEvent: no Boolean
    elements[8] = QStringLiteral("30");         // Duration
    elements[9] = QStringLiteral("not a date"); // Start: lost
    elements[31] = QStringLiteral("2026-03-05T11:00:00");
    elements[32] = QStringLiteral("Review");
    QVERIFY(mImport->ImportAppointment(elements.join('|')));
    const QVariantMap &p = mStore->items.first().properties;
    // Element 1 does not read as a Boolean, so AllDayEvent is absent while End and Subject are
    // still stored. Element 9 does not read as a date and is dropped alone.
    QVERIFY(!p.contains("AllDayEvent"));
    QCOMPARE(p.value("End").toDateTime(), QDateTime(QDate(2026, 3, 5), QTime(11, 0)));
    QCOMPARE(p.value("Subject"), QVariant("Review"));
    // ReplyTime is set from the copy's clock, which init fixed.
    QCOMPARE(p.value("ReplyTime"), QVariant(mB->copy->clock().now()));
}

void tst_OutlookImport::appointmentTimesStayWhole_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QDateTime>("startAt");
    QTest::addColumn<QDateTime>("endAt");
    QTest::addColumn<QString>("bodyAdds");
    // The duration in every row is 45 minutes. now is the clock's fixed time and later is the
    // start that reads in the readable rows.
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 30));
    const QDateTime later(QDate(2026, 6, 1), QTime(14, 0));
    // The start as the new item has it, the text kept where the user sees it.
    QTest::newRow("unreadable start")
        << "not a date"
        << "not one either" << now << now.addSecs(45 * 60)
        << "\n\nStart as sent: not a date\nEnd as sent: not one either";
    // A day whose time does not read is no day at midnight: kept as sent.
    QTest::newRow("a time that does not read")
        << "2026-06-01 noon"
        << "2026-06-01 14h45x" << now << now.addSecs(45 * 60)
        << "\n\nStart as sent: 2026-06-01 noon\nEnd as sent: 2026-06-01 14h45x";
    // Both "14h00" and "kl. 14.45" read as times, giving 14:00 and 14:45, and nothing is added to
    // the body.
    QTest::newRow("times after an hour word and kl.")
        << "2026-06-01 14h00"
        << "2026-06-01 kl. 14.45" << later << later.addSecs(45 * 60) << "";
    // An empty end is "now", months before the start: the length stays.
    QTest::newRow("empty end") << "2026-06-01T14:00:00"
                               << "" << later << later.addSecs(45 * 60) << "";
    // An end an hour before the start is replaced by the start plus 45 minutes, and the sent end
    // text is added to the body.
    QTest::newRow("end before start") << "2026-06-01T14:00:00"
                                      << "2026-06-01T13:00:00" << later << later.addSecs(45 * 60)
                                      << "\n\nEnd as sent: 2026-06-01T13:00:00";
}

// The body starts as "Agenda" from element 3. Any sent time text that was not used is appended
// after a blank line.
void tst_OutlookImport::appointmentTimesStayWhole()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QDateTime, startAt);
    QFETCH(QDateTime, endAt);
    QFETCH(QString, bodyAdds);
    QStringList elements(34);
    elements[3] = QStringLiteral("Agenda");
    elements[8] = QStringLiteral("45");
    elements[9] = start;
    elements[31] = end;
    QVERIFY(mImport->ImportAppointment(elements.join('|')));
    const QVariantMap &p = mStore->items.first().properties;
    QCOMPARE(p.value("Start").toDateTime(), startAt);
    QCOMPARE(p.value("End").toDateTime(), endAt);
    QCOMPARE(p.value("Body").toString(), QStringLiteral("Agenda") + bodyAdds);
}

// Both rows expect the system short format of the clock's time. The text header is a rule of 53
// dashes, a From and To line joined by ten spaces, a received line and a second rule. The HTML
// header puts the same in a table and escapes the angle brackets of a nick name. An unknown sender
// gives an empty nick name and " [@]".
void tst_OutlookImport::mailHeadersNameSenderAndReceiver_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("html");
    const QString date = QLocale::system().toString(QDateTime(QDate(2026, 3, 2), QTime(9, 30)),
                                                    QLocale::ShortFormat);
    const QString rule(53, '-');
    const QString table = "Velmora<table Style=\"Font-Face:Tahoma;Font-Size:12\"  "
                          "bgcolor=\"#e4e4e4\"  width=\"100%\" "
                          "border=\"0\" cellspacing=\"1\" cellpadding=\"0\"><tr><td>From:";
    QTest::newRow("known sender")
        << kSenderIp << "Bobby"
        << "Velmora\r\n" + rule + "\r\nFrom:Ann <Lee> [ANN@PC9]          To:Bobby [BOB@PC3]\r\n" +
               "Received by Velmora:" + date + "\r\n" + rule + "\r\n"
        << table + "Ann &lt;Lee&gt; [ANN@PC9]</td><td>To:Bobby [BOB@PC3]</td></tr><tr><td>" +
               "Received by Velmora:" + date + "</td></tr></table><br>";
    QTest::newRow("unknown sender, no nick name")
        << "10.9.9.9"
        << ""
        << "Velmora\r\n" + rule + "\r\nFrom: [@]          To: [BOB@PC3]\r\n" +
               "Received by Velmora:" + date + "\r\n" + rule + "\r\n"
        << table + " [@]</td><td>To: [BOB@PC3]</td></tr><tr><td>Received by Velmora:" + date +
               "</td></tr></table><br>";
}

void tst_OutlookImport::mailHeadersNameSenderAndReceiver()
{
    QFETCH(QString, sender);
    QFETCH(QString, nick);
    QFETCH(QString, text);
    QFETCH(QString, html);
    // The receiver half uses the copy's own nick name, set per row. An empty nick name leaves just
    // the key.
    mB->ctx().CurrentUser->setNickName(nick);
    QCOMPARE(mImport->TextHeader(sender), text);
    QCOMPARE(mImport->HtmlHeader(sender), html);
}

// Each mail is stored as a message and moved to the inbox. A plain mail gets the text header
// before its body. A multipart mail gets the HTML header before its HTML part only. Text
// comparisons go through unixLines because stored lines end in LF.
void tst_OutlookImport::mailsGetTheHeaderInFrontOfTheirBody()
{
    const QString folder = mB->copy->root();
    const QString textHeader = mImport->TextHeader(kSenderIp);
    const QString htmlHeader = mImport->HtmlHeader(kSenderIp);

    QVERIFY(mImport->ImportReceivedMail(writeMail(folder, kPlainMail), kSenderIp));
    std::optional<MailReader::Mail> mail = MailReader::Read(mStore->items.last().message);
    QVERIFY(mail);
    QCOMPARE(mail->subject, QStringLiteral("Lunch"));
    QCOMPARE(unixLines(mail->textBody), unixLines(textHeader + "See you at noon.\r\n"));
    QCOMPARE(mStore->finishes.last(), QStringLiteral("move:inbox"));

    QVERIFY(mImport->ImportReceivedMail(writeMail(folder, kHtmlMail), kSenderIp));
    mail = MailReader::Read(mStore->items.last().message);
    QVERIFY(mail);
    QCOMPARE(mail->htmlBody, htmlHeader + "<p>html part</p>");
    QCOMPARE(mail->textBody, QStringLiteral("plain part")); // left as it was

    // A body in base64 of another character set is read in its own set.
    const QByteArray body = Cp1252::fromUnicode(QStringLiteral("Gr\u00fc\u00dfe \u20ac5\r\n"));
    const QByteArray encoded = "Subject: =?windows-1252?Q?Gr=FC=DFe?=\r\n"
                               "Content-Type: text/plain; charset=windows-1252\r\n"
                               "Content-Transfer-Encoding: base64\r\n\r\n" +
                               body.toBase64() + "\r\n";
    QVERIFY(mImport->ImportReceivedMail(writeMail(folder, encoded), kSenderIp));
    mail = MailReader::Read(mStore->items.last().message);
    QVERIFY(mail);
    QCOMPARE(mail->subject, QStringLiteral("Gr\u00fc\u00dfe"));
    QCOMPARE(unixLines(mail->textBody),
             unixLines(textHeader + QStringLiteral("Gr\u00fc\u00dfe \u20ac5\r\n")));
}

// The compound bytes, an empty file and a missing path each return false and add nothing to the
// store.
void tst_OutlookImport::unreadableMailStoresNothing()
{
    const QString folder = mB->copy->root();
    const QByteArray compound = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(600, '\0');
    QVERIFY(!mImport->ImportReceivedMail(writeMail(folder, compound), kSenderIp));
    QVERIFY(!mImport->ImportReceivedMail(writeMail(folder, QByteArray()), kSenderIp));
    QVERIFY(!mImport->ImportReceivedMail(folder + QStringLiteral("/missing.eml"), kSenderIp));
    QVERIFY(mStore->items.isEmpty());
}

void tst_OutlookImport::loopbackContactsAndMailAreStoredAndConfirmed()
{
    // The receiving copy stores into its own store on disk.
    OutlookImport import(mB->ctx());
    // This import over the copy's on-disk store becomes its ItemStore. It is set back to mB->store
    // before the local import goes out of scope.
    mB->ctx().ItemStore = &import;
    knowTheAddIn(*mB);

    ScriptedSender addIn(5);
    QVERIFY(addIn.openTransfer(*mB));
    const QByteArray sep("\x81");
    // Three contact records in one item. The third has 23 more '|' so that its last field, holding
    // a non-ASCII byte, is read into CompanyName.
    const QByteArray contacts =
        "0|a1" + sep + "0|a2" + sep + "0|a3" + QByteArray(23, '|') + "M\xfcller";
    const QList<QPair<QByteArray, QByteArray>> items{{"Contact", contacts},
                                                     {"Message", kPlainMail}};
    int done = 0;
    // Each item is announced by a TBT header with kind, name and byte size. The receiver answers
    // RQD, takes that many bytes and confirms with CSE.
    for (const auto &[kind, text] : items) {
        addIn.send("TBT^" + kind + "^item" + QByteArray::number(done) + ".eml^" +
                   QByteArray::number(text.size()));
        QVERIFY(addIn.expect("RQD"));
        addIn.send(text);
        QVERIFY(addIn.expect("CSE"));
        ++done;
    }
    addIn.send("QUT");
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
    mB->ctx().ItemStore = &mB->store;

    PimStore &store = mB->ctx().pim();
    const QDir contactsFolder(store.defaultFolder(PimItemKind::Contact)->path);
    // Card file names are not fixed, so the accounts are sorted before they are compared.
    const QStringList cards = contactsFolder.entryList({"*.vcf"}, QDir::Files);
    QCOMPARE(cards.size(), 3);
    QStringList accounts;
    for (const QString &card : cards) {
        const std::optional<PimItem> item = LocalPimStore::readItem(contactsFolder.filePath(card));
        QVERIFY(item);
        accounts << item->properties.value("Account").toString();
        if (item->properties.value("Account") == QLatin1String("a3"))
            QCOMPARE(item->properties.value("CompanyName"),
                     QVariant(QStringLiteral("M\u00fcller")));
    }
    accounts.sort();
    QCOMPARE(accounts, (QStringList{"a1", "a2", "a3"}));
    // Mail is stored Maildir-style, with new messages in the inbox's "new" folder.
    const QDir inbox(store.defaultFolder(PimItemKind::Mail)->path + QStringLiteral("/new"));
    const QStringList mails = inbox.entryList(QDir::Files);
    QCOMPARE(mails.size(), 1);
    const std::optional<MailReader::Mail> mail =
        MailReader::Read(readFile(inbox.filePath(mails.first())));
    // The stored text header starts the body with LF line ends and names the sender by the nick
    // name and key set by knowTheAddIn.
    QVERIFY(mail && mail->textBody.startsWith(QStringLiteral("Velmora\n")));
    QVERIFY(mail->textBody.contains(QStringLiteral("From:Ann [ANN@PC5]")));
    QVERIFY(mB->copy->prompt().shown().isEmpty());
    // No question was shown and nothing is left in MailItemFolder once the mail is stored.
    QCOMPARE(QDir(mB->ctx().MailItemFolder).entryList(QDir::Files), QStringList());
}

void tst_OutlookImport::itemsReadInTheOfficeCodePage_data()
{
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QByteArray>("record"); // Windows-1251, as every copy of the office sends it
    QTest::addColumn<int>("folderKind");
    QTest::addColumn<QString>("fileHas");
    // "Иван Петров", "Встреча", "Заметка"
    const QByteArray ivan = "\xc8\xe2\xe0\xed \xcf\xe5\xf2\xf0\xee\xe2";
    // Each record has enough '|' to reach the field that becomes FN, SUMMARY or DESCRIPTION: 41
    // for a contact, 32 for an appointment and one for a note.
    QTest::newRow("contact") << QByteArray("Contact") << "0" + QByteArray(41, '|') + ivan
                             << int(PimItemKind::Contact)
                             << QStringLiteral("FN:\u0418\u0432\u0430\u043d "
                                               "\u041f\u0435\u0442\u0440\u043e\u0432");
    QTest::newRow("appointment") << QByteArray("Calendar")
                                 << "0" + QByteArray(32, '|') + "\xc2\xf1\xf2\xf0\xe5\xf7\xe0"
                                 << int(PimItemKind::Appointment)
                                 << QStringLiteral(
                                        "SUMMARY:\u0412\u0441\u0442\u0440\u0435\u0447\u0430");
    QTest::newRow("note") << QByteArray("Note") << QByteArray("0|\xc7\xe0\xec\xe5\xf2\xea\xe0")
                          << int(PimItemKind::Note)
                          << QStringLiteral(
                                 "DESCRIPTION:\u0417\u0430\u043c\u0435\u0442\u043a\u0430");
}

void tst_OutlookImport::itemsReadInTheOfficeCodePage()
{
    QFETCH(QByteArray, kind);
    QFETCH(QByteArray, record);
    QFETCH(int, folderKind);
    QFETCH(QString, fileHas);
    // A Cyrillic office: every copy has chosen Windows-1251.
    mImport.reset();
    mB.reset();
    mB = std::make_unique<TransferTestCopy>(3, "bob", QList<int>{}, 1251);
    QVERIFY(mB->started);
    OutlookImport import(mB->ctx());
    mB->ctx().ItemStore = &import;
    knowTheAddIn(*mB);

    ScriptedSender addIn(5);
    QVERIFY(addIn.openTransfer(*mB));
    addIn.send("TBT^" + kind + "^item^" + QByteArray::number(record.size()));
    QVERIFY(addIn.expect("RQD"));
    addIn.send(record);
    QVERIFY(addIn.expect("CSE"));
    addIn.send("QUT");
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
    mB->ctx().ItemStore = &mB->store;

    const QDir folder(mB->ctx().pim().defaultFolder(PimItemKind(folderKind))->path);
    const QStringList files = folder.entryList(QDir::Files);
    QCOMPARE(files.size(), 1);
    // The stored file is read as UTF-8, so the check holds only if the record was decoded from
    // code page 1251.
    const QString file = QString::fromUtf8(readFile(folder.filePath(files.first())));
    QVERIFY2(file.contains(fileHas), qPrintable(file));
}

void tst_OutlookImport::unknownSenderAndFailedStoreKeepTheItem()
{
    // From an address no user holds: refused at its header, nothing stored,
    // kept or said.
    ScriptedSender stranger(6);
    QVERIFY(stranger.openTransfer(*mB));
    // No user holds host 6's address, so its header is answered RST and the connection closed
    // before any body is sent.
    stranger.send("TBT^Contact^c^8");
    QVERIFY(stranger.expect("RST"));
    QVERIFY(stranger.closed());
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
    QVERIFY(mB->store.items.isEmpty());
    QCOMPARE(mB->receivedFiles(), QStringList());
    QVERIFY(mB->copy->prompt().texts().isEmpty());

    // A known sender whose item cannot be stored: confirmed, kept, said.
    const QString senderIp = TestNetwork::address(7);
    mB->ctx().Users.add(senderIp, makeUser(senderIp, "ANN", "PC7", "Ann"));
    // With stores off, the copy's own store fails, so the received mail must be kept as a file.
    mB->store.stores = false;
    ScriptedSender known(7);
    QVERIFY(known.openTransfer(*mB));
    known.send("TBT^Message^m.msg^" + QByteArray::number(kPlainMail.size()));
    QVERIFY(known.expect("RQD"));
    known.send(kPlainMail);
    QVERIFY(known.expect("CSE"));
    known.send("QUT");
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
    // The kept file is named by kind and the clock's time, ends in .eml, and holds the bytes as
    // sent.
    QCOMPARE(mB->receivedFiles(), QStringList{"Message 20260302-093000.eml"});
    QCOMPARE(readFile(mB->receivedFolder() + QStringLiteral("/Message 20260302-093000.eml")),
             kPlainMail);
    const int mode = int(
        QFile::permissions(mB->receivedFolder() + QStringLiteral("/Message 20260302-093000.eml")));
    QCOMPARE(mode & 0x0077, 0); // neither group nor others may read it
    // Exactly one notice is shown, saying the item could not be stored.
    QCOMPARE(mB->copy->prompt().texts().size(), 1);
    QVERIFY(mB->copy->prompt().texts().last().contains(QStringLiteral("could not be stored")));

    // Too large to hold: refused at its header.
    for (int host : {8, 9}) {
        const QString ip = TestNetwork::address(host);
        mB->ctx().Users.add(ip, makeUser(ip, "ANN", QStringLiteral("PC%1").arg(host), "Ann"));
    }
    ScriptedSender big(8);
    QVERIFY(big.openTransfer(*mB));
    // A note one byte past 32 MiB and a message one byte past 64 MiB are each refused with BRK at
    // their header.
    big.send("TBT^Note^n^" + QByteArray::number(32 * 1024 * 1024 + 1));
    QVERIFY(big.expect("BRK"));
    QVERIFY(big.closed());
    ScriptedSender bigMail(9);
    QVERIFY(bigMail.openTransfer(*mB));
    bigMail.send("TBT^Message^m.eml^" + QByteArray::number(64 * 1024 * 1024 + 1));
    QVERIFY(bigMail.expect("BRK"));
}

namespace {

QByteArray contactsText(int count)
{
    // count contact records joined by the same separator. Each has 23 '|', so its last field, with
    // a non-ASCII byte and an ampersand, is read as the company name.
    QByteArrayList records;
    for (int i = 0; i < count; ++i)
        records << "0|acct" + QByteArray::number(i) + QByteArray(23, '|') + "M\xfcller & Co";
    return records.join('\x81');
}

// Every card file of a folder, its bytes, in name-free order.
QByteArrayList cardBytes(const QString &folder)
{
    QByteArrayList cards;
    const QDir dir(folder);
    for (const QString &name : dir.entryList({QStringLiteral("*.vcf")}, QDir::Files))
        cards << readFile(dir.filePath(name));
    // Sorted by content, since card names differ from one store to another.
    std::sort(cards.begin(), cards.end());
    return cards;
}

} // namespace

// 40 contacts sent over the loopback must give byte-identical cards to a direct ImportContacts of
// the same text into a separate LocalPimStore. Every card must already be written when CSE
// arrives.
void tst_OutlookImport::receivedCardsMatchTheDirectImportAndPrecedeTheConfirmation()
{
    OutlookImport import(mB->ctx());
    mB->ctx().ItemStore = &import;
    knowTheAddIn(*mB);
    const QString contacts = mB->ctx().pim().defaultFolder(PimItemKind::Contact)->path;
    const QByteArray text = contactsText(40);

    ScriptedSender addIn(5);
    QVERIFY(addIn.openTransfer(*mB));
    addIn.send("TBT^Contact^c^" + QByteArray::number(text.size()));
    QVERIFY(addIn.expect("RQD"));
    addIn.send(text);
    QVERIFY(addIn.expect("CSE"));
    // Confirmed only once every card is written.
    const QByteArrayList received = cardBytes(contacts);
    QCOMPARE(received.size(), 40);
    addIn.send("QUT");
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
    mB->ctx().ItemStore = &mB->store;

    // The same records stored directly give the same bytes.
    QTemporaryDir otherRoot;
    LocalPimStore other(otherRoot.path());
    // Cp1252::toUnicode decodes the bytes the same way the receiving copy does here, so both paths
    // store the same text.
    QVERIFY(OutlookImport(mB->ctx(), other).ImportContacts(Cp1252::toUnicode(text)));
    QCOMPARE(received, cardBytes(other.defaultFolder(PimItemKind::Contact)->path));
    // Cards are written in UTF-8, and the ampersand in the company name is kept as it is.
    QVERIFY(received.first().contains("M\xc3\xbcller & Co"));
    QVERIFY(mB->copy->prompt().texts().isEmpty());
    QCOMPARE(mB->receivedFiles(), QStringList());
}

// Either a store that fails on every contact, storing none, or one record past
// kMaxContactsPerItem, storing up to the bound, leaves the item not fully stored.
void tst_OutlookImport::contactsThatCannotAllBeStoredAreKeptAndSaid_data()
{
    QTest::addColumn<bool>("storeFails");
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("stored");
    QTest::newRow("store fails") << true << 3 << 0;
    QTest::newRow("past the bound") << false << OutlookItemRecord::kMaxContactsPerItem + 1
                                    << OutlookItemRecord::kMaxContactsPerItem;
}

void tst_OutlookImport::contactsThatCannotAllBeStoredAreKeptAndSaid()
{
    QFETCH(bool, storeFails);
    QFETCH(int, records);
    QFETCH(int, stored);
    mStore->fails = storeFails;
    // The import over the fake store becomes the copy's ItemStore for this test and is swapped
    // back after QUT.
    mB->ctx().ItemStore = mImport.get();
    const QByteArray text = contactsText(records);

    ScriptedSender addIn(7);
    mB->ctx().Users.add(addIn.ip(), makeUser(addIn.ip(), "ANN", "PC7", "Ann"));
    QVERIFY(addIn.openTransfer(*mB));
    addIn.send("TBT^Contact^c^" + QByteArray::number(text.size()));
    QVERIFY(addIn.expect("RQD"));
    addIn.send(text);
    QVERIFY(addIn.expect("CSE"));
    addIn.send("QUT");
    QTRY_VERIFY_WITH_TIMEOUT(mB->windows<frmReceive>().isEmpty(), 5000);
    mB->ctx().ItemStore = &mB->store;

    // In both rows the whole received text is kept in the received folder under the kind and clock
    // time with a .Contact ending, and one notice is shown.
    QCOMPARE(mStore->items.size(), stored);
    const QString kept = QStringLiteral("Contact 20260302-093000.Contact");
    QCOMPARE(mB->receivedFiles(), QStringList{kept});
    QCOMPARE(readFile(mB->receivedFolder() + QLatin1Char('/') + kept), text);
    QCOMPARE(mB->copy->prompt().texts().size(), 1);
    QVERIFY(mB->copy->prompt().texts().last().contains(QStringLiteral("could not be stored")));
}

VELMORA_TEST(tst_OutlookImport)
#include "tst_OutlookImport.moc"
