/*
 * Tests what Outbox reads, without a window. It covers OutboxCommandLine::Parse on
 * "Velmo||folder||name" lines and OutboxFolder::WildcardMatch. It also runs LoadItems and
 * CountItemFiles over a fixture data folder, checks the KB figure shown for sizes, and checks
 * RowPath, which yields a path only when both folder and file stay inside the data folder. One
 * fill helper builds the shared folder: recipient folders named with "@", plus a plain folder and
 * a linked folder whose contents must both be ignored.
 */
#include "OutboxFixture.h"

#include "OutboxExe/OutboxCommandLine.h"
#include "OutboxExe/OutboxFolder.h"
#include "OutboxExe/OutboxKind.h"

#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// What Outbox reads: its command line, and the recipients' folders as kinds,
// counts and rows.
class tst_OutboxReading : public QObject
{
    Q_OBJECT
private slots:
    void commandLine_data();
    void commandLine();
    void wildcard_data();
    void wildcard();
    void kindRows_data();
    void kindRows();
    void countsTakeOnlyRecipientFolders();
    void kbFigures_data();
    void kbFigures();
    void rowPathStaysInTheDataFolder();
};

void tst_OutboxReading::commandLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("name");
    QTest::newRow("whole") << "Velmo||%1||Anna Berg" << true << "Anna Berg";
    QTest::newRow("no display name") << "Velmo||%1" << true << "";
    QTest::newRow("empty display name") << "Velmo||%1||" << true << "";
    QTest::newRow("fourth token ignored") << "Velmo||%1||Anna||extra" << true << "Anna";
    QTest::newRow("trailing separator") << "Velmo||%1/||Anna" << true << "Anna";
    QTest::newRow("empty") << "" << false << "";
    QTest::newRow("marker alone") << "Velmo" << false << "";
    QTest::newRow("marker in other case") << "velmo||%1||Anna" << false << "";
    QTest::newRow("missing folder") << "Velmo||%1/none||Anna" << false << "";
    // An empty folder token is refused even though the marker and a display name are present.
    QTest::newRow("empty folder") << "Velmo||||Anna" << false << "";
}

void tst_OutboxReading::commandLine()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QString, name);
    OutboxFixture f;
    // %1 becomes the fixture's data folder; in the trailing-separator row, dataFolder must still
    // equal f.data() exactly.
    const auto fields = OutboxCommandLine::Parse(line.contains("%1") ? line.arg(f.data()) : line);
    QCOMPARE(bool(fields), accepted);
    if (fields) {
        QCOMPARE(fields->dataFolder, f.data());
        QCOMPARE(fields->displayName, name);
    }
}

void tst_OutboxReading::wildcard_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    // Matching ignores case in names and extensions, and "*" may span dots, but the extension must
    // end the name; "[" is taken literally.
    QTest::newRow("extension, other case") << "*.Message"
                                           << "a@D@12.MESSAGE" << true;
    QTest::newRow("extension inside") << "*.Note"
                                      << "a.Note.bak" << false;
    // "*.*" also takes a name with no dot at all, but the text before it must match apart from
    // case.
    QTest::newRow("*.* takes a dotless name") << "File@D@*.*"
                                              << "File@D@readme" << true;
    QTest::newRow("*.* with extension") << "File@D@*.*"
                                        << "file@d@x.doc" << true;
    QTest::newRow("other prefix") << "File@D@*.*"
                                  << "Filex@D@x.doc" << false;
    QTest::newRow("exact name, other case") << "instant.mes"
                                            << "INSTANT.MES" << true;
    QTest::newRow("exact name only") << "instant.mes"
                                     << "old.instant.mes" << false;
    QTest::newRow("brackets are no class") << "*.Task"
                                           << "[a].Task" << true;
}

void tst_OutboxReading::wildcard()
{
    QFETCH(QString, pattern);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(OutboxFolder::WildcardMatch(pattern, name), matches);
}

void tst_OutboxReading::kindRows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("rows"); // folder|file|second|icon
    // Message sizes come from the number after "@D@" in the name, not from the file, since each
    // file holds one byte. 0 and 512 show as 1 KB, 1536 and 2560 as 2 KB, and a name without a
    // number gets no size. The lower-case .message extension is still listed.
    QTest::newRow("mails") << "Message"
                           << QStringList{"ANNA@PC1|a@D@0.Message|1 KB|MESSAGE",
                                          "ANNA@PC1|b@D@512.Message|1 KB|MESSAGE",
                                          "ANNA@PC1|c@D@1536.message|2 KB|MESSAGE",
                                          "ANNA@PC1|d@D@2560.Message|2 KB|MESSAGE",
                                          "ANNA@PC1|nosize.Message||MESSAGE"};
    // For .mes files the size is the file's own: the short instant.mes queued for ANNA shows 1 KB
    // and the 2560-byte INSTANT.MES shows 2 KB.
    QTest::newRow("instant messages")
        << "Mes" << QStringList{"ANNA@PC1|instant.mes|1 KB|MES", "BEN@PC2|INSTANT.MES|2 KB|MES"};
    QTest::newRow("files") << "Files"
                           << QStringList{"ANNA@PC1|File@D@plan.Note|plan.Note|DEF",
                                          "ANNA@PC1|File@D@readme|readme|DEF",
                                          "ANNA@PC1|File@D@report.doc|report.doc|DOC",
                                          "BEN@PC2|File@D@.secret.txt|.secret.txt|TXT"};
    // A queued copy ending in .Note also lists as a note; the second column is the name after
    // "@D@", and it is empty for .hidden.Note, which has none.
    QTest::newRow("notes, the hidden one too")
        << "Note"
        << QStringList{"ANNA@PC1|.hidden.Note||NOTE", "ANNA@PC1|File@D@plan.Note|plan.Note|NOTE",
                       "ANNA@PC1|n@D@Shopping.Note|Shopping.Note|NOTE"};
    // For a contact the second column is the part between the two "@D@" markers.
    QTest::newRow("contacts") << "Contact"
                              << QStringList{"BEN@PC2|x@D@Ann Lee@D@y.Contact|Ann Lee|CONTACT"};
    QTest::newRow("appointments") << "Calendar"
                                  << QStringList{"BEN@PC2|meeting.Calendar||CALENDAR"};
}

namespace {

// Builds the folder shared by kindRows and the counts test.
void fill(const OutboxFixture &f)
{
    for (const char *name :
         {"a@D@0.Message", "b@D@512.Message", "c@D@1536.message", "d@D@2560.Message",
          "nosize.Message", "n@D@Shopping.Note", ".hidden.Note"})
        QVERIFY(f.write("ANNA@PC1", name, "x"));
    QVERIFY(f.queueMessage("ANNA@PC1", "Hello"));
    QVERIFY(f.write("BEN@PC2", "INSTANT.MES", QByteArray(2560, 'x')));
    QVERIFY(f.queueCopy("ANNA@PC1", "report.doc", "doc"));
    QVERIFY(f.queueCopy("ANNA@PC1", "readme", "text"));
    QVERIFY(f.queueCopy("ANNA@PC1", "plan.Note", "note"));
    QVERIFY(f.queueCopy("BEN@PC2", ".secret.txt", "hidden"));
    QVERIFY(f.write("BEN@PC2", "File@d@lower.txt", "counted, not listed"));
    QVERIFY(f.write("BEN@PC2", "x@D@Ann Lee@D@y.Contact", "|"));
    QVERIFY(f.write("BEN@PC2", "meeting.Calendar", "|"));
    // Not recipient folders: no "@", or a link to a folder elsewhere.
    QVERIFY(f.write("Notes", "File@D@stray.doc", "x"));
    QVERIFY(f.write("Notes", "stray.Note", "x"));
    const QString outside = f.root() + "/outside@PC9";
    QVERIFY(QDir().mkpath(outside));
    // LINK@PC9 has an "@" but links to a folder outside the data folder, so far.Note inside it
    // must appear in neither rows nor counts.
    QVERIFY(QFile::link(outside, f.data() + "/LINK@PC9"));
    QFile elsewhere(outside + "/far.Note");
    // Opening for writing creates far.Note empty; the QFile closes it when fill returns.
    QVERIFY(elsewhere.open(QIODevice::WriteOnly));
}

} // namespace

void tst_OutboxReading::kindRows()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, rows);
    OutboxFixture f;
    fill(f);
    // A failed QVERIFY inside fill only returns from fill, so the test has to stop itself here.
    if (QTest::currentTestFailed())
        return;
    QStringList got;
    for (const OutboxRow &row : OutboxFolder::LoadItems(f.data(), kind)) {
        got << row.folder + '|' + row.fileName + '|' + row.second + '|' + row.icon;
        // Every listed row must carry a valid creation time, whatever its kind.
        QVERIFY(row.created.isValid());
    }
    QCOMPARE(got, rows);
}

void tst_OutboxReading::countsTakeOnlyRecipientFolders()
{
    OutboxFixture f;
    fill(f);
    if (QTest::currentTestFailed())
        return;
    QStringList counts;
    for (const OutboxKind &kind : OutboxKinds::All())
        counts << OutboxKinds::NodeText(kind, OutboxFolder::CountItemFiles(f.data(), kind.pattern));
    // The hidden note is listed but not counted; the copy with the separator
    // in lower case is counted but not listed.
    QCOMPARE(counts, (QStringList{"Mails (5)", "Contacts (1)", "Appointments (1)", "Journals",
                                  "Tasks", "Notes (2)", "Instant Messages (2)", "Files (5)"}));
    // A data folder that does not exist counts as zero.
    QCOMPARE(OutboxFolder::CountItemFiles(f.data() + "/none", "*.*"), 0);
}

void tst_OutboxReading::kbFigures_data()
{
    QTest::addColumn<double>("bytes");
    QTest::addColumn<QString>("shown");
    // Bytes become KB by dividing by 1024 and rounding half to even, with 1 KB the least shown.
    // For example, 512 gives 0.5, which rounds to 0 and is raised to 1, and 3584 gives 3.5, which
    // rounds to 4.
    QTest::newRow("0") << 0.0 << "1 KB";
    QTest::newRow("512") << 512.0 << "1 KB";
    QTest::newRow("1536, half to even") << 1536.0 << "2 KB";
    QTest::newRow("2560, half to even") << 2560.0 << "2 KB";
    QTest::newRow("3584") << 3584.0 << "4 KB";
    // 40000000 / 1024 = 39062.5 rounds to the even 39062, and 8e12 gives 7812500000, which needs
    // more than 32 bits; both must come out whole.
    QTest::newRow("past 16 bits") << 40000000.0 << "39062 KB";
    QTest::newRow("past 32 bits") << 8.0e12 << "7812500000 KB";
    QTest::newRow("negative") << -5.0 << "1 KB";
}

void tst_OutboxReading::kbFigures()
{
    QFETCH(double, bytes);
    QFETCH(QString, shown);
    QCOMPARE(OutboxFolder::KbFigure(bytes), shown);
}

void tst_OutboxReading::rowPathStaysInTheDataFolder()
{
    OutboxFixture f;
    QVERIFY(f.write("ANNA@PC1", "a.Note", "x"));
    // a.Note exists in both ANNA@PC1 and Notes, so the refusal for Notes comes from the folder
    // name, not from a missing file.
    QVERIFY(f.write("Notes", "a.Note", "x"));
    const QString outside = f.root() + "/far@PC9";
    QVERIFY(QDir().mkpath(outside));
    QVERIFY(QFile::link(outside, f.data() + "/LINK@PC9"));
    // Only this call names a real recipient folder. A folder without "@", a link to a folder
    // outside, a ".." folder and names that climb out with ".." all give an empty string.
    QCOMPARE(OutboxFolder::RowPath(f.data(), "ANNA@PC1", "a.Note"), f.data() + "/ANNA@PC1/a.Note");
    QCOMPARE(OutboxFolder::RowPath(f.data(), "Notes", "a.Note"), QString());
    QCOMPARE(OutboxFolder::RowPath(f.data(), "LINK@PC9", "a.Note"), QString());
    QCOMPARE(OutboxFolder::RowPath(f.data(), "..@x", "a.Note"), QString());
    QCOMPARE(OutboxFolder::RowPath(f.data(), "ANNA@PC1", "../../x"), QString());
    QCOMPARE(OutboxFolder::RowPath(f.data(), "A@B/../..", "x"), QString());
}

VELMORA_TEST(tst_OutboxReading)
#include "tst_OutboxReading.moc"
