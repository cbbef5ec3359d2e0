#include "core/UserNickIndex.h"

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

private:
    static UserPtr user(const QString &ip, const QString &nick);
    static QString walk(const KeyedCollection<UserPtr> &users, const QString &nick);
    static void compareAll(UserNickIndex &index, const KeyedCollection<UserPtr> &users,
                           const QStringList &names);
};

UserPtr tst_UserNickIndex::user(const QString &ip, const QString &nick)
{
    auto u = std::make_shared<clsUser>();
    u->HostIp = ip;
    u->setNickName(nick);
    return u;
}

QString tst_UserNickIndex::walk(const KeyedCollection<UserPtr> &users, const QString &nick)
{
    if (nick.isEmpty())
        return {};
    for (const auto &entry : users) {
        if (entry.value->NickName().trimmed().toUpper() == nick.trimmed().toUpper())
            return entry.value->HostIp;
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
    const QStringList names = {"ann", " ANN ", "bob", "Carl", "dora", "eve", "", "nobody"};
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
    index.invalidate();
    (*users.find("10.0.0.3"))->setNickName("Ann");
    compareAll(index, users, names + QStringList{"zed"});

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

VELMORA_TEST(tst_UserNickIndex)
#include "tst_UserNickIndex.moc"
