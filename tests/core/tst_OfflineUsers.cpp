/*
 * Tests the remembered-users list in ModOffline: LoadLastUsers parsing its file, SaveLastUsers
 * writing it, the two writers CheckAutoOffline and mnuUsrSaveToOffline, and removal through
 * mnuUsrRemFrmOffUsr. Each test gets a fresh TestCopy started with ModCommon::Main, with a
 * RecordingMainWindow whose recorded calls show the tree and shortcut work that a removal causes.
 * addUser puts on-line users into ctx().Users, keyed by address 10.9.0.<n>. entries() flattens
 * lvwLastUsers into KEY|GENDER|NAME|GROUP lines, so each case compares a single string.
 */
#include "core/ModOffline.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"

#include "support/RecordingMainWindow.h"
#include "support/TestCopy.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The list of remembered users: its file, read at start-up and written at
// exit, and the writers that fill its entries. Entries are written
// "KEY|GENDER|NAME|GROUP", one a line.
class tst_OfflineUsers : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loading_data();
    void loading();
    void savedFileRoundTripsInUpperCase();
    void noFileGivesAnEmptyListAndExitWritesAnEmptyFile();
    void ownKeyThatIsNoFileNameIsNotUsed();
    void writers_data();
    void writers();
    void menuCommandsLeaveOthersAlone();
    void removingAnEntry_data();
    void removingAnEntry();

private:
    AppContext &ctx() { return mCopy->ctx(); }
    QString listFile() const
    {
        // Fixed to the default TestCopy's own key; ownKeyThatIsNoFileNameIsNotUsed starts a copy
        // with another log-on name and builds its own path instead.
        return mCopy->ctx().paths.dataFolder + QStringLiteral("/ALICE@PC2");
    }
    // Writes the raw bytes so that loading cases control line endings and Windows-1252 bytes
    // exactly; a failed open records a failure through QVERIFY, which returns only from this
    // helper.
    void writeList(const QByteArray &bytes);
    QByteArray readList();
    // "name@host n GENDER NICK GROUP" with "-" for an empty field.
    void addUser(const QString &line);
    QString entries() const;

    std::unique_ptr<TestCopy> mCopy;
    RecordingMainWindow mMain;
};

void tst_OfflineUsers::init()
{
    mCopy = std::make_unique<TestCopy>();
    QVERIFY(ModCommon::Main(ctx()));
    ctx().setMainWindow(&mMain);
    mMain.calls.clear();
}

void tst_OfflineUsers::cleanup()
{
    if (ctx().startForm)
        ctx().startForm->Form_Unload();
    ctx().setMainWindow(nullptr);
    mCopy.reset();
}

void tst_OfflineUsers::writeList(const QByteArray &bytes)
{
    QFile file(listFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray tst_OfflineUsers::readList()
{
    QFile file(listFile());
    // The "<missing>" marker keeps an absent file apart from an empty one, which
    // noFileGivesAnEmptyListAndExitWritesAnEmptyFile needs.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void tst_OfflineUsers::addUser(const QString &line)
{
    const QStringList p = line.split(QLatin1Char(' '));
    auto field = [&](int i) {
        return p.at(i) == QLatin1String("-") ? QString() : p.at(i);
    };
    auto user = std::make_shared<clsUser>();
    user->setUsername(p.at(0).section(QLatin1Char('@'), 0, 0));
    user->setHostname(p.at(0).section(QLatin1Char('@'), 1));
    // The address is the key in ctx().Users, and the writers are called with it.
    user->HostIp = QStringLiteral("10.9.0.") + p.at(1);
    user->UserGender = field(2);
    user->setNickName(field(3));
    user->GroupName = field(4);
    user->Active = true;
    ctx().Users.add(user->HostIp, user);
}

QString tst_OfflineUsers::entries() const
{
    QStringList out;
    // Entries come out in the order lvwLastUsers iterates, which the loading cases show is file
    // order.
    for (const auto &e : mCopy->ctx().lvwLastUsers)
        out << QStringList{e.key, e.value.gender, e.value.displayName, e.value.group}.join('|');
    return out.join('\n');
}

void tst_OfflineUsers::loading_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("only a key") << QByteArray("bob@pc5") << "BOB@PC5|MALE||";
    // With more than four tab fields only the key is taken, and the gender falls back to MALE,
    // just as for a bare key.
    QTest::newRow("five fields are read as a bare key")
        << QByteArray("bob@pc5\tFEMALE\tBob\tSales\tmore") << "BOB@PC5|MALE||";
    QTest::newRow("empty gender") << QByteArray("bob@pc5\t\tBob\tSales")
                                  << "BOB@PC5|MALE|BOB|SALES";
    // Bytes are decoded as Windows-1252, so 0xE9 reads as é, and every field is upper-cased on
    // load, É included.
    QTest::newRow("mixed case and Windows-1252 letters")
        << QByteArray("Jos\xe9@Pc7\tfemale\tJos\xe9 Brown\tSales")
        << "JOS\u00c9@PC7|FEMALE|JOS\u00c9 BROWN|SALES";
    // Keys are compared after upper-casing, so BOB@PC5 repeats bob@pc5 and the first line wins. A
    // line that starts with a tab has no key and is dropped.
    QTest::newRow("duplicate and keyless lines are skipped, later lines kept")
        << QByteArray("bob@pc5\tMALE\tB\tS\r\nBOB@PC5\tFEMALE\tX\tY\r\n\tMALE\tN\tS\r\n"
                      "carol@pc6\tFEMALE\tC\tS")
        << "BOB@PC5|MALE|B|S\nCAROL@PC6|FEMALE|C|S";
    QTest::newRow("empty lines") << QByteArray("\r\n\r\nbob@pc5\tMALE\tB\tS\r\n\r\n\r\n")
                                 << "BOB@PC5|MALE|B|S";
}

void tst_OfflineUsers::loading()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, expected);
    writeList(file);
    ModOffline::LoadLastUsers(ctx());
    QCOMPARE(entries(), expected);
}

void tst_OfflineUsers::savedFileRoundTripsInUpperCase()
{
    addUser("bob@PC5 5 robot Bobby sales");
    addUser("jos\u00e9@PC7 7 FEMALE - -");
    // A name in a script Windows-1252 lacks is kept whole, not as "?".
    addUser("\u0418\u0432\u0430\u043d@PC8 8 MALE \u0418\u0432\u0430\u043d "
            "\u043e\u0442\u0434\u0435\u043b");
    // The menu writer keeps gender and name as given and upper-cases only the group, as the saved
    // bytes show.
    ModOffline::mnuUsrSaveToOffline(ctx(), "10.9.0.5");
    ModOffline::mnuUsrSaveToOffline(ctx(), "10.9.0.7");
    ModOffline::mnuUsrSaveToOffline(ctx(), "10.9.0.8");
    ModOffline::SaveLastUsers(ctx());
    mCopy->settleWrites();
    // Entries are separated by CRLF with none after the last, and each key is upper-cased. é goes
    // out as byte 0xC9, and a character Windows-1252 lacks goes out as a decimal character
    // reference.
    QCOMPARE(readList(),
             QByteArray("BOB@PC5\trobot\tBobby\tSALES\r\nJOS\xc9@PC7\tFEMALE\t\t\r\n"
                        "&#1048;&#1042;&#1040;&#1053;@PC8\tMALE\t"
                        "&#1048;&#1074;&#1072;&#1085;\t&#1054;&#1058;&#1044;&#1045;&#1051;"));

    // Clearing the list first proves that the entries are read from the file and not kept in
    // memory.
    ctx().lvwLastUsers.clear();
    ModOffline::LoadLastUsers(ctx());
    // The references read back as their characters, and loading upper-cases the gender and name
    // that saving left as given.
    QCOMPARE(entries(), "BOB@PC5|ROBOT|BOBBY|SALES\nJOS\u00c9@PC7|FEMALE||\n"
                        "\u0418\u0412\u0410\u041d@PC8|MALE|\u0418\u0412\u0410\u041d|"
                        "\u041e\u0422\u0414\u0415\u041b");
}

void tst_OfflineUsers::noFileGivesAnEmptyListAndExitWritesAnEmptyFile()
{
    // Start-up found no file and built an empty list; unloading the start form saves the list and
    // creates an empty file.
    QVERIFY(!QFile::exists(listFile()));
    QVERIFY(ctx().lvwLastUsers.isEmpty());
    ctx().startForm->Form_Unload();
    QCOMPARE(readList(), QByteArray());
}

void tst_OfflineUsers::ownKeyThatIsNoFileNameIsNotUsed()
{
    // The default copy is torn down so that a copy whose log-on name holds a parent-folder step
    // can be started in its place.
    cleanup();
    TestCopy::Options options;
    options.logOnName = QStringLiteral("../up");
    mCopy = std::make_unique<TestCopy>(options);
    QVERIFY(ModCommon::Main(ctx()));
    ctx().setMainWindow(&mMain);
    // The file is planted where the list would land if the own key were joined to the data folder
    // as a path.
    QFile planted(ctx().paths.dataFolder + "/../UP@PC2");
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write("EVE@PC9\tMALE\tEVE\tS");
    planted.close();

    ModOffline::LoadLastUsers(ctx());
    // Neither loading nor the later saving uses that path: the list stays empty and the planted
    // bytes are left unchanged.
    QVERIFY(ctx().lvwLastUsers.isEmpty());
    addUser("bob@PC5 5 MALE Bob SALES");
    ModOffline::CheckAutoOffline(ctx(), "10.9.0.5");
    ModOffline::SaveLastUsers(ctx());
    mCopy->settleWrites();
    QVERIFY(planted.open(QIODevice::ReadOnly));
    QCOMPARE(planted.readAll(), QByteArray("EVE@PC9\tMALE\tEVE\tS"));
}

void tst_OfflineUsers::writers_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("expected");
    // The automatic writer upper-cases a known gender and the group. An unknown gender becomes
    // MALE, an empty display name becomes the user name in upper case, and an empty group becomes
    // OTHERS.
    QTest::newRow("automatic: known gender in upper case, name and group")
        << "bob@PC5 5 female Bobby sales"
        << ""
        << "auto"
        << "BOB@PC5|FEMALE|Bobby|SALES";
    QTest::newRow("automatic: other gender, no display name, no group")
        << "bob@PC5 5 robot - -"
        << ""
        << "auto"
        << "BOB@PC5|MALE|BOB|OTHERS";
    // For a key already listed, the automatic writer overwrites gender and name with the user's
    // raw values and keeps the stored group.
    QTest::newRow("automatic on a listed user: gender and name as they stand, group kept")
        << "bob@PC5 5 robot - sales"
        << "BOB@PC5|FEMALE|OLD|KEPT"
        << "auto"
        << "BOB@PC5|robot||KEPT";
    QTest::newRow("menu: gender and name unchanged, group in upper case")
        << "bob@PC5 5 robot - sales"
        << ""
        << "menu"
        << "BOB@PC5|robot||SALES";
    QTest::newRow("menu: empty group stays empty") << "bob@PC5 5 Male Bobby -"
                                                   << ""
                                                   << "menu"
                                                   << "BOB@PC5|Male|Bobby|";
    // The menu writer never overwrites an entry that is already listed.
    QTest::newRow("menu on a listed user changes nothing") << "bob@PC5 5 robot Bobby sales"
                                                           << "BOB@PC5|FEMALE|OLD|KEPT"
                                                           << "menu"
                                                           << "BOB@PC5|FEMALE|OLD|KEPT";
}

void tst_OfflineUsers::writers()
{
    QFETCH(QString, user);
    QFETCH(QString, existing);
    QFETCH(QString, writer);
    QFETCH(QString, expected);
    addUser(user);
    if (!existing.isEmpty()) {
        const QStringList f = existing.split('|');
        // The existing row gives key, gender, name and group, in the order that LastUserEntry
        // takes them after the key.
        ctx().lvwLastUsers.add(f.at(0), LastUserEntry{f.at(1), f.at(2), f.at(3)});
    }
    if (writer == "auto")
        ModOffline::CheckAutoOffline(ctx(), "10.9.0.5");
    else
        ModOffline::mnuUsrSaveToOffline(ctx(), "10.9.0.5");
    QCOMPARE(entries(), expected);
}

void tst_OfflineUsers::menuCommandsLeaveOthersAlone()
{
    addUser("bob@PC5 5 MALE Bob SALES");
    ctx().lvwLastUsers.add("CAROL@PC6", LastUserEntry{"FEMALE", "CAROL", "SALES"});
    // A department, an offline user and the offline group are no on-line user.
    for (const char *key : {"SALES", "CAROL@PC6", "10.9.0.9", ""})
        ModOffline::mnuUsrSaveToOffline(ctx(), key);
    ModOffline::CheckAutoOffline(ctx(), "10.9.0.9");
    // Nobody under the key: nothing removed, no shortcut touched.
    ModOffline::mnuUsrRemFrmOffUsr(ctx(), "O", "DAVE@PC7");
    // Tag U with an unknown address, and tag U with bob's address while bob is not listed, remove
    // nothing and call the main window not at all.
    ModOffline::mnuUsrRemFrmOffUsr(ctx(), "U", "10.9.0.9");
    ModOffline::mnuUsrRemFrmOffUsr(ctx(), "U", "10.9.0.5");
    QCOMPARE(entries(), "CAROL@PC6|FEMALE|CAROL|SALES");
    QCOMPARE(mMain.calls, QStringList());

    // OfflineUserExists and RemoveOfflineUser take the key by reference and upper-case it in
    // place, even when no entry matches.
    QString key = "carol@pc6";
    QVERIFY(ModOffline::OfflineUserExists(ctx(), key));
    QCOMPARE(key, "CAROL@PC6");
    QString missing = "nobody@pc1";
    ModOffline::RemoveOfflineUser(ctx(), missing);
    QCOMPARE(missing, "NOBODY@PC1");
    QVERIFY(ModOffline::GetOfflineUser(ctx(), key));
}

void tst_OfflineUsers::removingAnEntry_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("nodeKey");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QStringList>("calls");
    // With tag O the node key is the listed key, so the entry, its tree node and its shortcut all
    // go.
    QTest::newRow("offline user: his node goes, shortcut dropped")
        << "O"
        << "CAROL@PC6"
        << "BOB@PC5|MALE|Bob|SALES"
        << QStringList{"RemoveOfflineUserNode CAROL@PC6", "RemoveShortcut CAROL@PC6"};
    // With tag U the node key is an address. The entry under that on-line user's key is removed,
    // only the shortcut is dropped, and the tag is matched in any case.
    QTest::newRow("on-line user, tag in any case: the tree keeps him")
        << "u"
        << "10.9.0.5"
        << "CAROL@PC6|FEMALE|CAROL|SALES" << QStringList{"RemoveShortcut BOB@PC5"};
}

void tst_OfflineUsers::removingAnEntry()
{
    QFETCH(QString, tag);
    QFETCH(QString, nodeKey);
    QFETCH(QString, left);
    QFETCH(QStringList, calls);
    addUser("bob@PC5 5 MALE Bob SALES");
    // bob is listed through the automatic writer, so both rows start from the same two entries.
    ModOffline::CheckAutoOffline(ctx(), "10.9.0.5");
    ctx().lvwLastUsers.add("CAROL@PC6", LastUserEntry{"FEMALE", "CAROL", "SALES"});
    ModOffline::mnuUsrRemFrmOffUsr(ctx(), tag, nodeKey);
    QCOMPARE(entries(), left);
    QCOMPARE(mMain.calls, calls);
}

VELMORA_TEST(tst_OfflineUsers)
#include "tst_OfflineUsers.moc"
