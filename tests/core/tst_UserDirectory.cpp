/*
 * Checks UserDirectory's look-ups against a small directory of peers held in a TestCopy context.
 * Before each test, init builds a fresh context, gives it a current user whose documents folder is
 * the copy's data folder, and adds four users keyed by address. Cleanup drops that context, so a
 * change such as filtering one user never carries into the next test. Several results depend on
 * the order of the additions, because two users share host PC-07 and two share the form
 * JOHN@PC-07. Some directory calls take the caller's strings by reference and upper-case them in
 * place, and the tests check that as well.
 */
#include "core/UserDirectory.h"

#include "support/TestCopy.h"
#include "support/TestRegistry.h"

#include <QDir>
#include <QtTest>

// A directory of three peers, in this order.
class tst_UserDirectory : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void displayTitleFollowsNames();
    void displayNames_data();
    void displayNames();
    void hostLookups();
    void hostIpByHostUpperCasesTheCallersText();
    void activeUsers();
    void nickNames_data();
    void nickNames();
    void filteredUsersAreKnownButNotListed();
    void contactFolder();

private:
    // Builds a user, files it under its address in the context's Users, and returns it so the
    // caller can set more on it, as init does with setShownByAddress.
    UserPtr addUser(const QString &ip, const QString &user, const QString &host,
                    const QString &nick, bool active);
    // Owns one test's context: init replaces it and cleanup releases it.
    std::unique_ptr<TestCopy> mCopy;
};

UserPtr tst_UserDirectory::addUser(const QString &ip, const QString &user, const QString &host,
                                   const QString &nick, bool active)
{
    auto u = std::make_shared<clsUser>();
    u->HostIp = ip;
    u->setUsername(user);
    u->setHostname(host);
    u->setNickName(nick);
    u->Active = active;
    mCopy->ctx().Users.add(ip, u);
    return u;
}

void tst_UserDirectory::init()
{
    mCopy = std::make_unique<TestCopy>();
    // DocumentsFolder points at the same data folder that contactFolder builds its expected path
    // from.
    mCopy->ctx().CurrentUser = std::make_shared<clsUser>();
    mCopy->ctx().CurrentUser->DocumentsFolder = mCopy->ctx().paths.dataFolder;
    addUser(QStringLiteral("10.0.0.7"), QStringLiteral("john"), QStringLiteral("pc-07"), QString(),
            true);
    // Mary's nick name is three spaces, a blank that displayNames expects back unchanged instead
    // of her user@host form.
    addUser(QStringLiteral("10.0.0.8"), QStringLiteral("mary"), QStringLiteral("pc-08"),
            QStringLiteral("   "), false);
    addUser(QStringLiteral("10.0.0.9"), QStringLiteral("ann"), QStringLiteral("pc-07"),
            QStringLiteral("ANN SMITH"), true);
    // A second copy announcing John's user@host, shown with its address.
    addUser(QStringLiteral("10.0.0.10"), QStringLiteral("john"), QStringLiteral("pc-07"), QString(),
            true)
        ->setShownByAddress(true);
}

void tst_UserDirectory::cleanup()
{
    mCopy.reset();
}

void tst_UserDirectory::displayTitleFollowsNames()
{
    clsUser u;
    u.setUsername(QStringLiteral("john"));
    u.setHostname(QStringLiteral("pc-07"));
    // setUsername and setHostname upper-case their input, and DisplayTitle stays USER@HOST until a
    // nick name is set; setting an empty nick name brings USER@HOST back.
    QCOMPARE(u.Username(), QStringLiteral("JOHN"));
    QCOMPARE(u.DisplayTitle, QStringLiteral("JOHN@PC-07"));
    u.setNickName(QStringLiteral("Johnny"));
    QCOMPARE(u.NickName(), QStringLiteral("Johnny"));
    QCOMPARE(u.DisplayTitle, QStringLiteral("Johnny"));
    u.setNickName(QString());
    QCOMPARE(u.DisplayTitle, QStringLiteral("JOHN@PC-07"));
}

void tst_UserDirectory::displayNames_data()
{
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("name");
    // With no nick name, john and pc-07 come back as John@Pc-07, each part with only its first
    // letter capitalised. A nick name, even a blank one, is returned as set. A user shown by
    // address gets the address appended in brackets, and an unknown address gives an empty string.
    QTest::newRow("no nick name") << "10.0.0.7"
                                  << "John@Pc-07";
    QTest::newRow("blank nick name kept") << "10.0.0.8"
                                          << "   ";
    QTest::newRow("nick name") << "10.0.0.9"
                               << "ANN SMITH";
    QTest::newRow("told apart by his address") << "10.0.0.10"
                                               << "John@Pc-07 (10.0.0.10)";
    QTest::newRow("unknown") << "10.0.0.1"
                             << "";
}

void tst_UserDirectory::displayNames()
{
    QFETCH(QString, ip);
    QFETCH(QString, name);
    QCOMPARE(UserDirectory::GetUserDisplayName(mCopy->ctx(), ip), name);
}

void tst_UserDirectory::hostLookups()
{
    const AppContext &ctx = mCopy->ctx();
    QCOMPARE(UserDirectory::UserNameByHost(ctx, QStringLiteral("PC-07")), QStringLiteral("JOHN"));
    QCOMPARE(UserDirectory::UserNameByHost(ctx, QStringLiteral("pc-07")), QString());
    QCOMPARE(UserDirectory::UserNameByHost(ctx, QStringLiteral("10.0.0.9")), QStringLiteral("ANN"));
    QCOMPARE(UserDirectory::HostNameByHost(ctx, QStringLiteral("10.0.0.8")),
             QStringLiteral("PC-08"));
    // For an unknown host, the text is handed back unchanged.
    QCOMPARE(UserDirectory::HostNameByHost(ctx, QStringLiteral("10.9.9.9")),
             QStringLiteral("10.9.9.9"));
}

void tst_UserDirectory::hostIpByHostUpperCasesTheCallersText()
{
    // HostIpByHost upper-cases the string it is passed, so a variable is needed; an unknown host
    // comes back as the text originally passed, while the variable is left upper-cased.
    QString host = QStringLiteral("pc-08");
    QCOMPARE(UserDirectory::HostIpByHost(mCopy->ctx(), host), QStringLiteral("10.0.0.8"));
    QCOMPARE(host, QStringLiteral("PC-08"));
    QString unknown = QStringLiteral("nobody");
    QCOMPARE(UserDirectory::HostIpByHost(mCopy->ctx(), unknown), QStringLiteral("nobody"));
    QCOMPARE(unknown, QStringLiteral("NOBODY"));
}

void tst_UserDirectory::activeUsers()
{
    // IsUserActive upper-cases both strings in place; Mary's check comes back false, and her
    // record was added inactive.
    QString user = QStringLiteral("john");
    QString host = QStringLiteral("pc-07");
    QVERIFY(UserDirectory::IsUserActive(mCopy->ctx(), user, host));
    QCOMPARE(user, QStringLiteral("JOHN"));
    QCOMPARE(host, QStringLiteral("PC-07"));
    QString mary = QStringLiteral("mary");
    QString byIp = QStringLiteral("10.0.0.8");
    QVERIFY(!UserDirectory::IsUserActive(mCopy->ctx(), mary, byIp));
}

void tst_UserDirectory::nickNames_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("ip");
    // Surrounding spaces and letter case are ignored, so "  ann smith " finds ANN SMITH; an empty
    // or unknown name gives an empty address.
    QTest::newRow("lower case, spaces") << "  ann smith "
                                        << "10.0.0.9";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("unknown") << "bob"
                             << "";
    // Names that look the same are the same name.
    QTest::newRow("soft hyphen") << QStringLiteral("A\u00ADnn Smith") << "10.0.0.9";
    // The zero-width space is not counted and the run of blanks still matches a single space, so
    // this names Ann; full-width A also matches, but one extra letter does not.
    QTest::newRow("zero-width space, no-break space")
        << QStringLiteral("Ann\u200B\u00A0 Smith") << "10.0.0.9";
    QTest::newRow("full-width letters") << QStringLiteral("\uFF21nn Smith") << "10.0.0.9";
    QTest::newRow("a letter more") << QStringLiteral("Anne Smith") << "";
    // A user@host form is held by its user, whatever he calls himself.
    QTest::newRow("user@host form") << "john@pc-07"
                                    << "10.0.0.7";
    QTest::newRow("user@host form of one with a display name") << "Ann@PC-07"
                                                               << "10.0.0.9";
    QTest::newRow("user@host form with an address") << "John@pc-07 (10.0.0.10)"
                                                    << "10.0.0.10";
}

void tst_UserDirectory::nickNames()
{
    QFETCH(QString, nick);
    QFETCH(QString, ip);
    QCOMPARE(UserDirectory::HostIpByNickName(mCopy->ctx(), nick), ip);
}

void tst_UserDirectory::filteredUsersAreKnownButNotListed()
{
    (*mCopy->ctx().Users.find(QStringLiteral("10.0.0.7")))->setFilterUser(true);
    // A filtered user is still known by default; passing true treats him as absent, while
    // unfiltered Ann passes and an unknown address fails.
    QVERIFY(UserDirectory::CheckUser(mCopy->ctx(), QStringLiteral("10.0.0.7")));
    QVERIFY(!UserDirectory::CheckUser(mCopy->ctx(), QStringLiteral("10.0.0.7"), true));
    QVERIFY(UserDirectory::CheckUser(mCopy->ctx(), QStringLiteral("10.0.0.9"), true));
    QVERIFY(!UserDirectory::CheckUser(mCopy->ctx(), QStringLiteral("10.0.0.1")));
}

void tst_UserDirectory::contactFolder()
{
    const AppContext &ctx = mCopy->ctx();
    // The expected folder is the data folder plus the upper-case USER@HOST form, and
    // GetContactFolder returns an empty string until that folder exists on disk.
    const QString expected = ctx.paths.dataFolder + QStringLiteral("/JOHN@PC-07");
    QCOMPARE(
        UserDirectory::GetContactFolder(ctx, QStringLiteral("JOHN"), QStringLiteral("10.0.0.7")),
        QString());
    QVERIFY(QDir().mkpath(expected));
    QCOMPARE(
        UserDirectory::GetContactFolder(ctx, QStringLiteral("JOHN"), QStringLiteral("10.0.0.7")),
        expected);
    // A user name carrying a parent-directory step gets no folder, even once JOHN@PC-07 exists.
    QCOMPARE(
        UserDirectory::GetContactFolder(ctx, QStringLiteral("../JOHN"), QStringLiteral("10.0.0.7")),
        QString());
}

// Q_OBJECT is declared in this .cpp, so the moc output is included after the class is handed to
// the macro.
VELMORA_TEST(tst_UserDirectory)
#include "tst_UserDirectory.moc"
