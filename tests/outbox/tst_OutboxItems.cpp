/*
 * Checks the Outbox item renderers, the mail reader, the bounded text-file reader and emoticon
 * replacement against hand-built inputs. Records are pipe-separated with an unused field 0 and are
 * built by record() or written out literally. Each renderer turns a field into a line made of a
 * padded label, ":  " and the value, with lines separated by CRLF. Files are written through
 * OutboxFixture so the readers work on real paths in a temporary tree.
 */
#include "OutboxFixture.h"

#include "OutboxExe/OutboxEmoticons.h"
#include "OutboxExe/OutboxItems.h"
#include "platform/CodePage.h"

#include "support/TestRegistry.h"

#include <QFile>
#include <QTextDocument>
#include <QtTest>

// The renderers of item records, the mail reader and the emoticon pictures.
class tst_OutboxItems : public QObject
{
    Q_OBJECT
private slots:
    void renderers_data();
    void renderers();
    void longTaskLabel();
    void contactLines();
    void mails_data();
    void mails();
    void readsAreBoundedAndLinksNotFollowed();
    void emoticons_data();
    void emoticons();
};

namespace {

// A record of n fields after the unused field 0, field i holding "v<i>".
QString record(int n, const QMap<int, QString> &values = {})
{
    // record(3) gives "0|v1|v2|v3". The values map overrides chosen fields, so {2, "x"} gives
    // "0|v1|x|v3".
    QStringList fields{QStringLiteral("0")};
    for (int i = 1; i <= n; ++i)
        fields << values.value(i, QStringLiteral("v%1").arg(i));
    return fields.join(QLatin1Char('|'));
}

} // namespace

void tst_OutboxItems::renderers_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("record");
    QTest::addColumn<QString>("expected");
    // An empty record renders as nothing. "0|" instead has an empty field 1, which a note shows as
    // (None).
    QTest::newRow("empty record") << "Task"
                                  << ""
                                  << "";
    QTest::newRow("note: empty body, no categories") << "Note"
                                                     << "0|"
                                                     << "Body        :  (None)\r\n";
    // A note ignores fields past its second and leaves its last line, Categories, without CRLF.
    // When only Body is present, as in the row above, Body keeps its break.
    QTest::newRow("note: both, no break after the last")
        << "Note"
        << "0|Buy milk|Home|x"
        << "Body        :  Buy milk\r\nCategories  :  Home";
    // Missing journal fields produce no lines at all.
    QTest::newRow("journal: short record loses its missing lines")
        << "Journal"
        << "0|bill|body"
        << "BillingInformation  :  bill\r\nBody                :  body\r\n";
    QTest::newRow("journal: Start after Duration, UnRead last")
        << "Journal" << record(18).section('|', 0, 18) << [] {
               QString s;
               const QStringList labels{"BillingInformation",
                                        "Body",
                                        "Categories",
                                        "Companies",
                                        "ContactNames",
                                        "DocPosted",
                                        "DocPrinted",
                                        "DocRouted",
                                        "DocSaved",
                                        "Duration",
                                        "Start",
                                        "MessageClass",
                                        "Mileage",
                                        "NoAging",
                                        "End",
                                        "Subject",
                                        "Type",
                                        "UnRead"};
               for (int i = 0; i < labels.size(); ++i)
                   s += labels[i].leftJustified(20) + ":  v" + QString::number(i + 1) + "\r\n";
               return s;
           }();
}

void tst_OutboxItems::renderers()
{
    QFETCH(QString, kind);
    QFETCH(QString, record);
    QFETCH(QString, expected);
    QString got;
    if (kind == "Note")
        got = OutboxItems::FormatNoteItem(record);
    else if (kind == "Journal")
        got = OutboxItems::FormatJournalItem(record);
    else
        got = OutboxItems::FormatTaskItem(record);
    QCOMPARE(got, expected);
}

void tst_OutboxItems::longTaskLabel()
{
    // The task pad is 25 characters, as "ActualWork" plus 15 blanks shows. The 28-character last
    // label is kept whole, leaving no blank before its colon.
    const QStringList lines = OutboxItems::FormatTaskItem(record(26, {{26, "all"}})).split("\r\n");
    // Splitting 26 CRLF-ended lines gives 26 pieces plus an empty one after the last break.
    QCOMPARE(lines.size(), 27); // 26 lines, each ended
    QCOMPARE(lines.at(0), QStringLiteral("ActualWork               :  v1"));
    QCOMPARE(lines.at(25), QStringLiteral("StatusOnCompletionRecipients:  all"));
}

void tst_OutboxItems::contactLines()
{
    // Two contacts in one file: only the first shows, cut at the separator.
    const QString first = record(114, {{42, ""}, {31, "b@x"}, {34, "c@x"}, {114, "last"}});
    const QString second = record(114, {{41, "Second"}});
    const QString text = OutboxItems::FormatContactItem(first + QChar(0x81) + second);
    const QStringList lines = text.split("\r\n");
    QCOMPARE(lines.size(), 111);
    QVERIFY(!text.endsWith("\r\n"));
    QVERIFY(!text.contains("Second"));
    QVERIFY(!text.contains(QChar(0x81)));
    QCOMPARE(lines.last(), QStringLiteral("YomiLastName                  :  last"));
    QVERIFY(lines.contains("Email2Address                 :  b@x"));
    QVERIFY(lines.contains("Email3Address                 :  c@x"));
    QVERIFY(lines.contains("Gender                        :  Female"));
    QVERIFY(lines.contains("Unread                        :  v105"));
    // Appending CR checks each value as a whole line ending rather than as part of a longer value.
    for (const char *hidden : {":  v30", ":  v33", ":  v36"})
        QVERIFY2(!text.contains(QLatin1String(hidden) + QLatin1String("\r")), hidden);

    const QString male = OutboxItems::FormatContactItem(record(50, {{42, "1"}}));
    QCOMPARE(male.count("\r\n"), 47); // fields 1 to 50 less the three never shown
    QVERIFY(male.contains("Gender                        :  Male"));
}

void tst_OutboxItems::mails_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("expected"); // from, to, subject, body, html
    // The From address is taken from inside the angle brackets. When both parts exist, the HTML
    // part becomes the body.
    QTest::newRow("HTML before plain")
        << OutboxFixture::mail("Anna Berg <anna@example.org>", "ben@example.org", "Plans",
                               "<p>Hi <b>Ben</b></p>", "Hi Ben")
        << QStringList{"anna@example.org", "ben@example.org", "Plans", "<p>Hi <b>Ben</b></p>",
                       "html"};
    // An empty subject reads as (None).
    QTest::newRow("plain, empty subject")
        << OutboxFixture::mail("anna@example.org", "ben@example.org", "", "", "Just text")
        << QStringList{"anna@example.org", "ben@example.org", "(None)", "Just text", "plain"};
    // Unreadable bytes and a missing file both give (None) headers and an empty plain body instead
    // of failing.
    QTest::newRow("junk") << QByteArray("\x00\x01 not a mail", 14)
                          << QStringList{"(None)", "(None)", "(None)", "", "plain"};
    QTest::newRow("missing file") << QByteArray()
                                  << QStringList{"(None)", "(None)", "(None)", "", "plain"};
}

void tst_OutboxItems::mails()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, expected);
    OutboxFixture f;
    QString path = f.data() + "/missing.Message";
    // A row with no bytes writes no file, so the path points at a file that does not exist.
    if (!bytes.isEmpty()) {
        QVERIFY(f.write("ANNA@PC1", "m@D@10.Message", bytes));
        path = f.data() + "/ANNA@PC1/m@D@10.Message";
    }
    const OutboxItems::MailItem mail = OutboxItems::ReadMailItem(path);
    QCOMPARE(mail.from, expected[0]);
    QCOMPARE(mail.to, expected[1]);
    QCOMPARE(mail.subject, expected[2]);
    QCOMPARE(mail.body.trimmed(), expected[3]);
    QCOMPARE(mail.html, expected[4] == "html");
}

void tst_OutboxItems::readsAreBoundedAndLinksNotFollowed()
{
    OutboxFixture f;
    // A file 100 bytes over kMaxTextFile comes back cut to exactly kMaxTextFile characters.
    QVERIFY(f.write("ANNA@PC1", "big.Note", QByteArray(OutboxItems::kMaxTextFile + 100, 'a')));
    QCOMPARE(
        OutboxItems::ReadTextFile(f.data() + "/ANNA@PC1/big.Note", CodePage::windows1252()).size(),
        OutboxItems::kMaxTextFile);
    QFile secret(f.root() + "/secret.txt");
    QVERIFY(secret.open(QIODevice::WriteOnly) && secret.write("0|secret") > 0);
    secret.close();
    // A symbolic link is read as an empty string, not as the file it points to.
    QVERIFY(QFile::link(secret.fileName(), f.data() + "/ANNA@PC1/link.Note"));
    QCOMPARE(OutboxItems::ReadTextFile(f.data() + "/ANNA@PC1/link.Note", CodePage::windows1252()),
             QString());
    // In the office's code page, the 0x81 separator kept.
    QVERIFY(f.write("ANNA@PC1", "w.Note", "0|caf\xe9\x81|x"));
    QCOMPARE(OutboxItems::ReadTextFile(f.data() + "/ANNA@PC1/w.Note", CodePage::windows1252()),
             QStringLiteral("0|caf\u00e9\u0081|x"));
    QCOMPARE(OutboxItems::ReadTextFile(f.data() + "/ANNA@PC1/w.Note", *CodePage::find(1251)),
             QStringLiteral("0|caf\u0439\u0081|x"));
}

void tst_OutboxItems::emoticons_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // pictures as '#'
    // A capital :P is matched as well as the smile.
    QTest::newRow("smile, word, tongue in capitals") << "a :-) word :P b"
                                                     << "a # word # b";
    // :-* is replaced only when a blank follows, and the blank goes with it, giving "#y".
    QTest::newRow("secret telling needs its blank") << ":-*x and :-* y"
                                                    << ":-*x and #y";
    // :'( is replaced, while :') is left as text.
    QTest::newRow("crying is Outbox's own code") << ":'( but :')"
                                                 << "# but :')";
    // This input yields two pictures and no leftover text.
    QTest::newRow("earlier row wins") << "(h)-h)"
                                      << "##";
    QTest::newRow("none") << "plain"
                          << "plain";
}

void tst_OutboxItems::emoticons()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QTextDocument doc;
    doc.setPlainText(text);
    OutboxEmoticons::InsertEmoticonPictures(doc);
    QString plain = doc.toPlainText();
    // Each inserted picture is an object replacement character in the document, written here as
    // '#'.
    plain.replace(QChar::ObjectReplacementCharacter, QLatin1Char('#'));
    QCOMPARE(plain, shown);
    // The table lookups do not depend on the row: index 3 is ":'(", index 10 is named "tongue
    // out", and picture 23 is 19 by 19 pixels.
    QCOMPARE(OutboxEmoticons::code(3), QStringLiteral(":'("));
    QCOMPARE(OutboxEmoticons::name(10), QStringLiteral("tongue out"));
    QCOMPARE(OutboxEmoticons::picture(23).size(), QSize(19, 19));
}

VELMORA_TEST(tst_OutboxItems)
#include "tst_OutboxItems.moc"
