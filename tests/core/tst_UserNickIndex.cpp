#include "core/UserNickIndex.h"
#include "platform/SafeName.h"

#include "support/TestRegistry.h"

#include <QtTest>

// The index must answer exactly as a walk of the whole list would, whatever
// happened to the list between two look-ups.
class tst_UserNickIndex : public QObject
{
    Q_OBJECT
private slots:
    void answersAsAWalkWouldAfterEveryChange();
    void sharedNameGoesToTheFirstInTheList();
    void whatDrawsNothingIsJudgedAlikeInNamesAndFiles_data();
    void whatDrawsNothingIsJudgedAlikeInNamesAndFiles();
    void reLogInCostsTheSameHoweverManyAreOnLine_data();
    void reLogInCostsTheSameHoweverManyAreOnLine();

private:
    static UserPtr user(const QString &ip, const QString &nick);
    static QString walk(const KeyedCollection<UserPtr> &users, const QString &nick);
    static void compareAll(UserNickIndex &index, const KeyedCollection<UserPtr> &users,
                           const QStringList &names);
};

UserPtr tst_UserNickIndex::user(const QString &ip, const QString &nick)
{
    // User U10-0-0-1 on host PC at 10.0.0.1.
    auto u = std::make_shared<clsUser>();
    u->HostIp = ip;
    u->setUsername(QStringLiteral("U") + QString(ip).replace(QLatin1Char('.'), QLatin1Char('-')));
    u->setHostname(QStringLiteral("PC"));
    u->setNickName(nick);
    return u;
}

QString tst_UserNickIndex::walk(const KeyedCollection<UserPtr> &users, const QString &nick)
{
    if (nick.isEmpty())
        return {};
    const auto same = [&nick](const QString &name) {
        return name.trimmed().toUpper() == nick.trimmed().toUpper();
    };
    // A user holds his display name, his user@host form and, when he is
    // shown by it, that form with his address.
    for (const auto &entry : users) {
        const clsUser &u = *entry.value;
        const QString atHost = u.Username() + QLatin1Char('@') + u.Hostname();
        if ((!u.NickName().isEmpty() && same(u.NickName())) || same(atHost) ||
            (u.ShownByAddress() &&
             same(atHost + QStringLiteral(" (") + u.HostIp + QLatin1Char(')'))))
            return u.HostIp;
    }
    return {};
}

void tst_UserNickIndex::compareAll(UserNickIndex &index, const KeyedCollection<UserPtr> &users,
                                   const QStringList &names)
{
    for (const QString &name : names)
        QCOMPARE(index.HostIpByNickName(users, name), walk(users, name));
}

void tst_UserNickIndex::answersAsAWalkWouldAfterEveryChange()
{
    const QStringList names = {
        "ann",         " ANN ", "bob",    "Carl",         "dora",
        "eve",         "",      "nobody", "u10-0-0-6@pc", "U10-0-0-6@PC (10.0.0.6)",
        "u10-0-0-2@pc"};
    KeyedCollection<UserPtr> users;
    UserNickIndex index;
    compareAll(index, users, names);

    users.add("10.0.0.1", user("10.0.0.1", "Ann"));
    users.add("10.0.0.2", user("10.0.0.2", "bob "));
    compareAll(index, users, names);
    QCOMPARE(index.HostIpByNickName(users, " ann"), QStringLiteral("10.0.0.1"));

    // Newcomers after the last look-up.
    users.add("10.0.0.3", user("10.0.0.3", "carl"));
    users.add("10.0.0.4", user("10.0.0.4", "DORA"));
    compareAll(index, users, names);

    // One leaves and another comes: as many users as before, a different list.
    users.remove("10.0.0.2");
    users.add("10.0.0.5", user("10.0.0.5", "eve"));
    compareAll(index, users, names);
    QCOMPARE(index.HostIpByNickName(users, "bob"), QString());

    // The last one seen leaves.
    users.remove("10.0.0.5");
    compareAll(index, users, names);

    // Back under the same address, as a new record.
    users.add("10.0.0.2", user("10.0.0.2", "Bob"));
    compareAll(index, users, names);

    // A name changes hands.
    (*users.find("10.0.0.1"))->setNickName("Zed");
    index.renamed(*users.find("10.0.0.1"));
    (*users.find("10.0.0.3"))->setNickName("Ann");
    index.renamed(*users.find("10.0.0.3"));
    compareAll(index, users, names + QStringList{"zed"});
    // One listed before the holder takes his name: the list's order decides.
    (*users.find("10.0.0.4"))->setNickName("carl");
    index.renamed(*users.find("10.0.0.4"));
    (*users.find("10.0.0.3"))->setNickName("Carl");
    index.renamed(*users.find("10.0.0.3"));
    compareAll(index, users, names);
    QCOMPARE(index.HostIpByNickName(users, "carl"), QStringLiteral("10.0.0.3"));

    // Users without a display name hold their user@host form, and another
    // user's display name can look like it.
    users.add("10.0.0.6", user("10.0.0.6", ""));
    users.add("10.0.0.7", user("10.0.0.7", "U10-0-0-6@pc"));
    compareAll(index, users, names);
    (*users.find("10.0.0.1"))->setNickName("u10-0-0-6@PC");
    index.renamed(*users.find("10.0.0.1"));
    compareAll(index, users, names);
    QCOMPARE(index.HostIpByNickName(users, "u10-0-0-6@pc"), QStringLiteral("10.0.0.1"));
    // Shown by his address, he holds that form too; and no longer once he
    // is not, even when nobody said so.
    (*users.find("10.0.0.6"))->setShownByAddress(true);
    index.renamed(*users.find("10.0.0.6"));
    compareAll(index, users, names);
    (*users.find("10.0.0.6"))->setShownByAddress(false);
    compareAll(index, users, names);

    users.clear();
    compareAll(index, users, names);
}

void tst_UserNickIndex::sharedNameGoesToTheFirstInTheList()
{
    KeyedCollection<UserPtr> users;
    UserNickIndex index;
    users.add("10.0.0.9", user("10.0.0.9", "Ann"));
    users.add("10.0.0.1", user("10.0.0.1", "ann"));
    users.add("10.0.0.5", user("10.0.0.5", " ANN"));
    QCOMPARE(index.HostIpByNickName(users, "ann"), QStringLiteral("10.0.0.9"));
    users.remove("10.0.0.9");
    QCOMPARE(index.HostIpByNickName(users, "ann"), QStringLiteral("10.0.0.1"));
    users.remove("10.0.0.1");
    users.add("10.0.0.1", user("10.0.0.1", "ann"));
    QCOMPARE(index.HostIpByNickName(users, "ann"), QStringLiteral("10.0.0.5"));
}

void tst_UserNickIndex::whatDrawsNothingIsJudgedAlikeInNamesAndFiles_data()
{
    QTest::addColumn<uint>("c");
    QTest::addColumn<bool>("drawsNothing");
    const QList<std::pair<const char *, uint>> invisible = {
        {"soft hyphen", 0x00ad},
        {"combining grapheme joiner", 0x034f},
        {"Arabic letter mark", 0x061c},
        {"Hangul filler", 0x3164},
        {"Khmer inherent vowel", 0x17b4},
        {"Mongolian variation selector", 0x180b},
        {"Mongolian vowel separator", 0x180e},
        {"zero-width space", 0x200b},
        {"left-to-right mark", 0x200e},
        {"right-to-left override", 0x202e},
        {"line separator", 0x2028},
        {"word joiner", 0x2060},
        {"first-strong isolate", 0x2068},
        {"blank Braille pattern", 0x2800},
        {"variation selector 16", 0xfe0f},
        {"byte-order mark", 0xfeff},
        {"variation selector 17", 0xe0100},
        {"tag letter", 0xe0041},
    };
    for (const auto &[tag, c] : invisible)
        QTest::newRow(tag) << c << true;
    const QList<std::pair<const char *, uint>> visible = {
        {"Arabic number sign", 0x0600}, {"combining acute", 0x0301}, {"no-break space", 0x00a0},
        {"ideographic space", 0x3000},  {"Braille dot", 0x2801},     {"hyphen", 0x2010},
    };
    for (const auto &[tag, c] : visible)
        QTest::newRow(tag) << c << false;
}

void tst_UserNickIndex::whatDrawsNothingIsJudgedAlikeInNamesAndFiles()
{
    QFETCH(uint, c);
    QFETCH(bool, drawsNothing);
    const QString inside = QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1);
    QCOMPARE(SafeName::drawsNothing(c), drawsNothing);
    // A display name with it inside looks like the one without, a file name
    // loses it, and a name of nothing else is no name.
    QCOMPARE(UserNickIndex::keyOf("Bo" + inside + "b") == UserNickIndex::keyOf("Bob"),
             drawsNothing);
    QCOMPARE(SafeName::withoutInvisible("report" + inside + ".pdf") == "report.pdf", drawsNothing);
    if (drawsNothing)
        QCOMPARE(UserNickIndex::keyOf(inside + inside), QString());
}

void tst_UserNickIndex::reLogInCostsTheSameHoweverManyAreOnLine_data()
{
    QTest::addColumn<int>("online");
    QTest::newRow("1") << 1;
    QTest::newRow("100") << 100;
    QTest::newRow("10,000") << 10000;
}

void tst_UserNickIndex::reLogInCostsTheSameHoweverManyAreOnLine()
{
    QFETCH(int, online);
    const auto ip = [](int i) {
        return QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250);
    };
    const auto nick = [](int i) {
        return QStringLiteral("User %1").arg(i);
    };
    KeyedCollection<UserPtr> users;
    UserNickIndex index;
    for (int i = 0; i < online; ++i)
        users.add(ip(i), user(ip(i), nick(i)));
    QCOMPARE(index.HostIpByNickName(users, nick(0)), ip(0));

    // Users log out and in again, and strangers log in from new addresses
    // and leave again, over and over; each log-in asks for his name first.
    const quint64 before = index.keysWorkedOut();
    const quint64 takenBefore = index.usersTakenIn();
    constexpr int kRounds = 200;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            const int back = (round / 2) % online;
            users.remove(ip(back));
            QCOMPARE(index.HostIpByNickName(users, nick(back)), QString());
            users.add(ip(back), user(ip(back), nick(back)));
        } else {
            if (round > 1)
                users.remove(ip(online + round - 2));
            const int stranger = online + round;
            QCOMPARE(index.HostIpByNickName(users, nick(stranger)), QString());
            users.add(ip(stranger), user(ip(stranger), nick(stranger)));
        }
    }
    // Two keys a log-in at most (his display name's and his user@host
    // form's), and nobody taken in but the newcomers, whatever the office's
    // size.
    QVERIFY2(index.keysWorkedOut() - before <= quint64(2 * kRounds),
             qPrintable(QString::number(index.keysWorkedOut() - before)));
    QVERIFY2(index.usersTakenIn() - takenBefore <= quint64(kRounds),
             qPrintable(QString::number(index.usersTakenIn() - takenBefore)));
    compareAll(index, users, {nick(0), nick(online - 1), nick(online + kRounds - 1), "nobody"});
    // Those who left are let go of in the end.
    QVERIFY2(index.kept() <= 2 * users.count() + 64, qPrintable(QString::number(index.kept())));
    index.compact(users);
    QCOMPARE(index.kept(), users.count());
    compareAll(index, users, {nick(0), nick(online - 1)});
}

VELMORA_TEST(tst_UserNickIndex)
#include "tst_UserNickIndex.moc"
