/*
 * Tests for the users' and departments' filter lists. Each test writes raw bytes to VL001.dat
 * (users) and VL002.dat (groups) in the program folder, then load() builds a frmUserOpt whose
 * Form_Load reads both files into lsvFilterUsers and lsvFilterGrps. Each line is NAME|flag. The
 * tests then ask the form's queries (IsFilterUser, IsFilterGroup, AllowIncomingMsg,
 * AllowAddCollection) or change a list and check the file. A change is saved by setting a frame's
 * Tag to "1" and calling SaveFilterLists. mRefreshes counts the calls to the form's
 * RefreshUserList hook, which should happen once per saved change and never on load.
 */
#include "settings/frmUserOpt.h"

#include "support/CategoryWarnings.h"
#include "support/ScaleCost.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The filter lists of users and departments: their files and the queries
// the rest of the program asks.
class tst_FilterLists : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void queriesAnswerFromBothLists_data();
    void queriesAnswerFromBothLists();
    void loaderSkipsBadLines_data();
    void loaderSkipsBadLines();
    void anyLineEndReadsAlike_data();
    void anyLineEndReadsAlike();
    void deleteRewritesTheFile();
    void deleteNeedsSelectionAndYes_data();
    void deleteNeedsSelectionAndYes();
    void failedWriteStaysMarkedAndIsReported();
    void namesTheFileCannotHoldAreRefused_data();
    void namesTheFileCannotHoldAreRefused();
    void aQueryCostsTheSameAtAnyLength_data();
    void aQueryCostsTheSameAtAnyLength();

private:
    QString file(const QString &name) const;
    void writeFile(const QString &name, const QByteArray &bytes);
    QByteArray readFile(const QString &name) const;
    frmUserOpt &load();
    static QStringList entries(const FilterList &list);

    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<frmUserOpt> mOpt;
    int mRefreshes = 0;
};

// The program folder is created here because writeFile opens files in it without creating any
// folder.
void tst_FilterLists::init()
{
    mCopy = std::make_unique<TestCopy>();
    AppContext &ctx = mCopy->ctx();
    ctx.CurrentUser = std::make_shared<clsUser>();
    ctx.CurrentUser->DocumentsFolder = ctx.paths.dataFolder;
    QVERIFY(QDir().mkpath(ctx.paths.programFolder));
    mRefreshes = 0;
}

void tst_FilterLists::cleanup()
{
    mOpt.reset();
    mCopy.reset();
}

QString tst_FilterLists::file(const QString &name) const
{
    return mCopy->ctx().paths.programFolder + QLatin1Char('/') + name;
}

void tst_FilterLists::writeFile(const QString &name, const QByteArray &bytes)
{
    QFile f(file(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray tst_FilterLists::readFile(const QString &name) const
{
    QFile f(file(name));
    // "<missing>" tells an absent file apart from an empty one, which reads as an empty
    // QByteArray.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Each call replaces the previous form. The refresh hook is set before Form_Load, so any refresh
// during loading would be counted.
frmUserOpt &tst_FilterLists::load()
{
    mOpt = std::make_unique<frmUserOpt>(mCopy->ctx());
    mOpt->RefreshUserList = [this] {
        ++mRefreshes;
    };
    mOpt->Form_Load();
    return *mOpt;
}

// Each row reads Text|SubItem. A line saved without a flag shows as "NAME|".
QStringList tst_FilterLists::entries(const FilterList &list)
{
    QStringList out;
    for (qsizetype i = 0; i < list.count(); ++i)
        out << list.item(i).Text + QLatin1Char('|') + list.item(i).SubItem;
    return out;
}

// From the rows below: names match whole and without regard to case. Being listed in either list
// makes a user filtered. Only the exact flag "True" refuses, so "true" and "TRUE" only hide. A
// refusal in either the user's or the group's list blocks both messages and collection.
void tst_FilterLists::queriesAnswerFromBothLists_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("filtered");      // IsFilterUser
    QTest::addColumn<bool>("groupFiltered"); // IsFilterGroup
    QTest::addColumn<bool>("allowed");       // AllowIncomingMsg and AllowAddCollection

    // "EVE@PC9" in "DEV" appears in neither list, so she is neither filtered nor blocked.
    QTest::newRow("neither listed") << "EVE@PC9"
                                    << "DEV" << false << false << true;
    QTest::newRow("user hidden only") << "ANN@PC1"
                                      << "DEV" << true << false << true;
    QTest::newRow("user hidden, lower case") << "ann@pc1"
                                             << "dev" << true << false << true;
    QTest::newRow("user refused") << "BOB@PC1"
                                  << "DEV" << true << false << false;
    QTest::newRow("user refused, mixed case") << "Bob@Pc1"
                                              << "DEV" << true << false << false;
    QTest::newRow("user flag in small letters") << "CAT@PC1"
                                                << "DEV" << true << false << true;
    QTest::newRow("user line without flag") << "DAN@PC1"
                                            << "DEV" << true << false << true;
    QTest::newRow("group hidden only") << "EVE@PC9"
                                       << "sales" << true << true << true;
    QTest::newRow("group refused") << "EVE@PC9"
                                   << "Hr" << true << true << false;
    QTest::newRow("group flag in capitals") << "EVE@PC9"
                                            << "IT" << true << true << true;
    QTest::newRow("hidden user in refused group") << "ANN@PC1"
                                                  << "HR" << true << true << false;
    QTest::newRow("refused user in hidden group") << "BOB@PC1"
                                                  << "SALES" << true << true << false;
    // "ANN" and "SAL" are only the start of listed names, so they match nothing.
    QTest::newRow("part of a name is no match") << "ANN"
                                                << "SAL" << false << false << true;
}

void tst_FilterLists::queriesAnswerFromBothLists()
{
    QFETCH(QString, user);
    QFETCH(QString, group);
    QFETCH(bool, filtered);
    QFETCH(bool, groupFiltered);
    QFETCH(bool, allowed);
    // CAT has flag "true", DAN has no flag, and IT in the groups file has "TRUE". All three only
    // hide.
    writeFile("VL001.dat", "ANN@PC1|False\r\nBOB@PC1|True\r\nCAT@PC1|true\r\nDAN@PC1\r\n");
    writeFile("VL002.dat", "SALES|False\r\nHR|True\r\nIT|TRUE\r\n");
    const frmUserOpt &o = load();

    QCOMPARE(o.IsFilterUser(user, group), filtered);
    QCOMPARE(o.IsFilterGroup(group), groupFiltered);
    QCOMPARE(o.AllowIncomingMsg(user, group), allowed);
    QCOMPARE(o.AllowAddCollection(user, group), allowed);
}

void tst_FilterLists::loaderSkipsBadLines_data()
{
    QTest::addColumn<QByteArray>("users"); // "<none>": no file
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("no file") << QByteArray("<none>") << QStringList{};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("no final line break")
        << QByteArray("ANN@PC1|True") << QStringList{"ANN@PC1|True"};
    // Extra fields after the flag are dropped, an empty flag is kept as "", blank lines are
    // skipped, and the name keeps the case it was written in.
    QTest::newRow("case kept, extra fields ignored, blank lines skipped")
        << QByteArray("ann@Pc1|true|X\r\n\r\nBOB@PC1|\r\n\r\n")
        << QStringList{"ann@Pc1|true", "BOB@PC1|"};
    QTest::newRow("line without flag hides only")
        << QByteArray("ANN@PC1|True\r\nDAN@PC1\r\nBOB@PC1|False\r\n")
        << QStringList{"ANN@PC1|True", "DAN@PC1|", "BOB@PC1|False"};
    // When a name repeats in another case, the first line wins and the later one is dropped.
    QTest::newRow("repeated name, other case")
        << QByteArray("ANN@PC1|True\r\nann@pc1|False\r\nBOB@PC1|False\r\n")
        << QStringList{"ANN@PC1|True", "BOB@PC1|False"};
    QTest::newRow("empty name") << QByteArray("|True\r\nBOB@PC1|False\r\n")
                                << QStringList{"BOB@PC1|False"};
    QTest::newRow("repeat of a name without flag")
        << QByteArray("ANN@PC1\r\nann@pc1|True\r\nBOB@PC1|False\r\n")
        << QStringList{"ANN@PC1|", "BOB@PC1|False"};
    // The byte 0xC9 is read as É, the Windows-1252 reading, not as UTF-8.
    QTest::newRow("windows-1252 text")
        << QByteArray("JOS\xc9@PC1|True\r\n") << QStringList{QString::fromUtf8("JOSÉ@PC1|True")};
}

void tst_FilterLists::loaderSkipsBadLines()
{
    QFETCH(QByteArray, users);
    QFETCH(QStringList, expected);
    if (users != "<none>")
        writeFile("VL001.dat", users);
    writeFile("VL002.dat", "SALES|True\r\n");
    const frmUserOpt &o = load();

    QCOMPARE(entries(o.lsvFilterUsers), expected);
    // The groups load whatever became of the users' file.
    QCOMPARE(entries(o.lsvFilterGrps), QStringList{"SALES|True"});
    // SALES is refused in the groups' file, and the lower-case "sales" still matches it.
    QVERIFY(!o.AllowIncomingMsg("EVE@PC9", "sales"));
    QCOMPARE(mRefreshes, 0);
}

void tst_FilterLists::anyLineEndReadsAlike_data()
{
    QTest::addColumn<QByteArray>("lineEnd");
    QTest::newRow("CR LF") << QByteArray("\r\n");
    QTest::newRow("LF") << QByteArray("\n");
    QTest::newRow("CR") << QByteArray("\r");
}

void tst_FilterLists::anyLineEndReadsAlike()
{
    QFETCH(QByteArray, lineEnd);
    // The users include a blank line, a line without a flag and one with an extra field.
    const QByteArrayList users{"ANN@PC1|False", "BOB@PC1|True", "", "CAT@PC1", "DAN@PC1|True|X"};
    const QByteArrayList groups{"SALES|True", "HR|False"};
    writeFile("VL001.dat", users.join(lineEnd) + lineEnd);
    // A file whose lines end in more than one way, the last without any.
    writeFile("VL002.dat", groups.join(lineEnd) + "\r\nIT|True\nSTORES|False\rPR|False");
    frmUserOpt &o = load();

    QCOMPARE(entries(o.lsvFilterUsers),
             (QStringList{"ANN@PC1|False", "BOB@PC1|True", "CAT@PC1|", "DAN@PC1|True"}));
    QCOMPARE(entries(o.lsvFilterGrps),
             (QStringList{"SALES|True", "HR|False", "IT|True", "STORES|False", "PR|False"}));
    QVERIFY(!o.AllowIncomingMsg("bob@pc1", "DEV"));
    QVERIFY(!o.AllowIncomingMsg("EVE@PC9", "it"));
    QVERIFY(o.IsFilterGroup("Stores"));

    // The file is written back with CR LF, whatever it was read with.
    o.fraFilterUsrs.Tag = QStringLiteral("1");
    o.SaveFilterLists();
    QCOMPARE(readFile("VL001.dat"),
             QByteArray("ANN@PC1|False\r\nBOB@PC1|True\r\nCAT@PC1|\r\nDAN@PC1|True\r\n"));
}

void tst_FilterLists::deleteRewritesTheFile()
{
    writeFile("VL001.dat", "ANN@PC1|False\r\nBOB@PC1|True\r\nCAT@PC1|true\r\n");
    writeFile("VL002.dat", "SALES|False\r\n");
    frmUserOpt &o = load();

    // Rows 0 and 2 (ANN and CAT) are selected, and the question is answered Yes since no other
    // answer is scripted.
    o.lsvFilterUsers.setSelected(0, true);
    o.lsvFilterUsers.setSelected(2, true);
    o.cmdUsrDel_Click();

    QCOMPARE(mCopy->prompt().texts(),
             QStringList{"Are you sure to delete the selected user(s) from the Filter list?"});
    QCOMPARE(mCopy->prompt().shown().at(0).title, QStringLiteral("Filter List"));
    // Only the users' file is rewritten; the groups' file keeps its bytes.
    QCOMPARE(readFile("VL001.dat"), QByteArray("BOB@PC1|True\r\n"));
    QCOMPARE(readFile("VL002.dat"), QByteArray("SALES|False\r\n"));
    // A successful write clears the mark, and the change causes one refresh.
    QCOMPARE(o.fraFilterUsrs.Tag, QString());
    QCOMPARE(mRefreshes, 1);
    // CAT was refused before the delete; once removed, it is allowed.
    QVERIFY(o.AllowIncomingMsg("CAT@PC1", "DEV"));
    QVERIFY(!o.IsFilterUser("ANN@PC1", "DEV"));
    // The entry left moved up, and is still found.
    QVERIFY(!o.AllowIncomingMsg("BOB@PC1", "DEV"));

    // The last entry leaves an empty file.
    o.lsvFilterGrps.setSelected(0, true);
    o.cmdGrpDel_Click();
    QCOMPARE(mCopy->prompt().texts().last(),
             QStringLiteral("Are you sure to delete the selected Group(s) from the Filter list?"));
    // Deleting the only group leaves an empty file, not a missing one (readFile would return
    // "<missing>").
    QCOMPARE(readFile("VL002.dat"), QByteArray());
    QCOMPARE(mRefreshes, 2);
}

void tst_FilterLists::deleteNeedsSelectionAndYes_data()
{
    QTest::addColumn<bool>("select");
    QTest::addColumn<bool>("answerNo");
    QTest::addColumn<int>("questions");
    // With nothing selected, no question is asked. With No, the question is asked once. Either way
    // the list, the file, the mark and the refresh count stay as they were.
    QTest::newRow("nothing selected") << false << false << 0;
    QTest::newRow("answered No") << true << true << 1;
}

void tst_FilterLists::deleteNeedsSelectionAndYes()
{
    QFETCH(bool, select);
    QFETCH(bool, answerNo);
    QFETCH(int, questions);
    const QByteArray original("ANN@PC1|False\r\n");
    writeFile("VL001.dat", original);
    frmUserOpt &o = load();
    o.lsvFilterUsers.setSelected(0, select);
    if (answerNo)
        mCopy->prompt().script(PromptService::Answer::No);

    o.cmdUsrDel_Click();

    QCOMPARE(mCopy->prompt().shown().size(), questions);
    QCOMPARE(entries(o.lsvFilterUsers), QStringList{"ANN@PC1|False"});
    QCOMPARE(readFile("VL001.dat"), original);
    QCOMPARE(o.fraFilterUsrs.Tag, QString());
    QCOMPARE(mRefreshes, 0);
}

void tst_FilterLists::failedWriteStaysMarkedAndIsReported()
{
    writeFile("VL002.dat", "SALES|True\r\nHR|False\r\n");
    frmUserOpt &o = load();
    // A folder where the file should be: nobody, root included, can write it.
    QVERIFY(QFile::remove(file("VL002.dat")));
    QVERIFY(QDir().mkpath(file("VL002.dat")));

    o.lsvFilterGrps.setSelected(0, true);
    CategoryWarnings warnings("velmora.settings");
    o.cmdGrpDel_Click();

    // The failed list stays marked, so a later save tries it again.
    QCOMPARE(o.fraFilterGrps.Tag, QStringLiteral("1"));
    QCOMPARE(warnings.lines(), QStringList{"filter list not written to " + file("VL002.dat")});
    const QList<ScriptedPrompt::Shown> &shown = mCopy->prompt().shown();
    // Two prompts: the delete question, then the error, which uses the Critical icon and is not a
    // question.
    QCOMPARE(shown.size(), 2);
    QVERIFY2(shown.at(1).text.contains(QStringLiteral("Unable to save the Filter list")),
             qPrintable(shown.at(1).text));
    QCOMPARE(shown.at(1).icon, PromptService::Icon::Critical);
    QVERIFY(!shown.at(1).question);
    // The change holds for this run.
    QVERIFY(o.AllowIncomingMsg("EVE@PC9", "SALES"));
    // The refresh runs even though the write failed.
    QCOMPARE(mRefreshes, 1);

    // Once the file can be written, the next change writes the marked list too.
    QVERIFY(QDir(file("VL002.dat")).removeRecursively());
    // Store adds ANN with the refused flag and returns true.
    QVERIFY(o.lsvFilterUsers.Store(QStringLiteral("ANN@PC1"), true));
    o.fraFilterUsrs.Tag = QStringLiteral("1");
    // Both marked lists are written: the groups list still carries its mark from the failed write.
    o.SaveFilterLists();
    QCOMPARE(o.fraFilterGrps.Tag, QString());
    QCOMPARE(readFile("VL002.dat"), QByteArray("HR|False\r\n"));
    QCOMPARE(readFile("VL001.dat"), QByteArray("ANN@PC1|True\r\n"));
    // The successful save shows no further prompt.
    QCOMPARE(mCopy->prompt().shown().size(), 2);
}

void tst_FilterLists::namesTheFileCannotHoldAreRefused_data()
{
    QTest::addColumn<QString>("name");
    // A bar or a line break inside a name would split the record when the file is read back, and
    // an empty name is refused too.
    QTest::newRow("bar") << "ANN|True@PC1";
    QTest::newRow("line break") << "ANN@PC1\r\nBOB@PC1";
    QTest::newRow("line feed") << "ANN@PC1\nX";
    QTest::newRow("empty") << "";
}

void tst_FilterLists::namesTheFileCannotHoldAreRefused()
{
    QFETCH(QString, name);
    writeFile("VL001.dat", "EVE@PC9|False\r\n");
    frmUserOpt &o = load();

    QVERIFY(!o.lsvFilterUsers.Store(name, true));
    QVERIFY(!o.lsvFilterUsers.Add(name, QStringLiteral("True")));
    // Storing an existing name in another case updates EVE's flag and keeps the stored case
    // "EVE@PC9".
    QVERIFY(o.lsvFilterUsers.Store(QStringLiteral("eve@pc9"), true));
    o.fraFilterUsrs.Tag = QStringLiteral("1");
    o.SaveFilterLists();

    // What was written loads back as it was.
    frmUserOpt reloaded(mCopy->ctx());
    reloaded.Form_Load();
    QCOMPARE(entries(reloaded.lsvFilterUsers), QStringList{"EVE@PC9|True"});
    // A user refused by name is refused even with an empty group.
    QVERIFY(!reloaded.AllowIncomingMsg(QStringLiteral("EVE@PC9"), QString()));
}

void tst_FilterLists::aQueryCostsTheSameAtAnyLength_data()
{
    ScaleCost::addSizeRows("entries");
}

// Every record a peer sends asks the lists: with ten thousand names listed
// that costs what it costs with a hundred, and the file reads whole.
void tst_FilterLists::aQueryCostsTheSameAtAnyLength()
{
    QFETCH(int, entries);
    // Writes n entries to their own file, VL<n>.dat, and loads it into a standalone FilterList.
    // Entry i is USERi@PCi, and odd i are refused, e.g. USER5@PC5|True and USER4@PC4|False.
    const auto listed = [this](int n) {
        QByteArray bytes;
        for (int i = 0; i < n; ++i)
            bytes += QStringLiteral("USER%1@PC%1|%2\r\n")
                         .arg(i)
                         .arg(i % 2 ? "True" : "False")
                         .toLatin1();
        const QString name = QStringLiteral("VL%1.dat").arg(n);
        writeFile(name, bytes);
        FilterList list(QStringLiteral("Users"));
        list.Load(file(name));
        return list;
    };
    const FilterList list = listed(entries);
    QCOMPARE(list.count(), entries);
    // The last entry is asked in lower case. It is refused exactly when entries - 1 is odd.
    QCOMPARE(list.IsRefused(QStringLiteral("user%1@pc%1").arg(entries - 1)),
             (entries - 1) % 2 == 1);
    QVERIFY(list.IsListed(QStringLiteral("User0@Pc0")));
    QVERIFY(!list.IsListed(QStringLiteral("STRANGER@PC")));

    const FilterList hundred = listed(100);
    int refused = 0;
    // Each event asks two things: whether a listed name (index i % 100, so it is present in both
    // lists) is refused, and whether a name that is never listed appears. The first is a hit, the
    // second a miss.
    const auto ask = [&refused](const FilterList &l, int i) {
        refused += l.IsRefused(QStringLiteral("User%1@Pc%1").arg(i % 100)) ? 1 : 0;
        refused += l.IsListed(QStringLiteral("STRANGER%1@PC").arg(i)) ? 1 : 0;
    };
    // Both lists are timed over 1000 events with the same questions, so only the list size
    // differs.
    const double costAtSize = ScaleCost::nsPerEvent(1000, [&](int i) { ask(list, i); });
    const double costAt100 = ScaleCost::nsPerEvent(1000, [&](int i) { ask(hundred, i); });
    // A nonzero count shows the refused lookups really found entries.
    QVERIFY(refused > 0);
    QVERIFY2(ScaleCost::flat(costAtSize, costAt100),
             ScaleCost::told(costAtSize, costAt100, entries));
}

VELMORA_TEST(tst_FilterLists)
#include "tst_FilterLists.moc"
