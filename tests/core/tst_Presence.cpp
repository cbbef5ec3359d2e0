/*
 * Drives Presence directly with announcement records, bypassing the network, and checks three
 * results after each call: the events logged into mEvents, the users kept in ctx().Users keyed by
 * address, and the per-department counts in ctx().GroupCounts. Each test gets a fresh copy from
 * init, which runs ModCommon::Main before hooking the event signals, so startup events are never
 * logged. AddUserFromRecord also writes back into the record it is given: f8 and f5 are read
 * afterwards as part of the result. CheckGroupList and RemoveFromUserList are exercised alone to
 * pin down the counting rules.
 */
#include "core/MessageRecord.h"
#include "core/Presence.h"
#include "core/ProgramStart.h"
#include "core/WindowRegistry.h"
#include "core/frmStart.h"
#include "settings/frmUserOpt.h"

#include "support/FakeWindowFactory.h"
#include "support/TestCopy.h"
#include "support/TestRegistry.h"

#include <QtTest>

// Presence driven with records directly; the events it raises are logged as
// "U<mode> <user>" and "G<mode> <group>".
class tst_Presence : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void newUserIsAddedCountedAndAnnounced();
    void gendersAndEmptyGroups_data();
    void gendersAndEmptyGroups();
    void knownActiveUserAnnouncingAgainChangesNothing();
    void inactiveUserBecomesActiveAgain();
    void anotherUserOnTheSameAddressReplacesTheOld();
    void refusedUsersAreNotKeptAndBlockedOnesRemoved();
    void listedButNotRefusedUserIsMarkedFiltered();
    void departmentCounts_data();
    void departmentCounts();
    void usersNotCountedLeaveTheCountsAlone();

private:
    MessageRecord announce(const QString &user, const QString &group = "SALES",
                           const QString &gender = "Male", int host = 5);
    AppContext &ctx() { return mCopy->ctx(); }
    Presence &presence() { return ctx().startForm->presence(); }

    std::unique_ptr<TestCopy> mCopy;
    // Records the chat windows opened during a test, so a test can see whether a window was closed
    // or told something.
    std::unique_ptr<FakeWindowFactory> mWindows;
    QStringList mEvents;
};

MessageRecord tst_Presence::announce(const QString &user, const QString &group,
                                     const QString &gender, int host)
{
    MessageRecord r;
    r.f0 = "USR";
    r.f1 = QStringLiteral("PC%1").arg(host);
    r.f2 = QStringLiteral("10.9.0.%1").arg(host);
    r.f3 = user;
    r.f5 = group;
    r.f7 = gender;
    return r;
}

void tst_Presence::init()
{
    mCopy = std::make_unique<TestCopy>();
    // The window factory is made before Main runs, so every window the copy opens during the test
    // is a fake one.
    mWindows = std::make_unique<FakeWindowFactory>(ctx());
    QVERIFY(ModCommon::Main(ctx()));
    mEvents.clear();
    connect(ctx().gEvent.get(), &clsEvent::Usermodify, this, [this](const UserPtr &u, int mode) {
        mEvents << QStringLiteral("U%1 %2").arg(mode).arg(u->Username());
    });
    connect(ctx().gEvent.get(), &clsEvent::Groupmodify, this, [this](const QString &g, int mode) {
        mEvents << QStringLiteral("G%1 %2").arg(mode).arg(g);
    });
}

void tst_Presence::cleanup()
{
    // Unloads the start form while the fake windows and the copy still exist, then releases the
    // factory before the copy that it was built on.
    ctx().startForm->Form_Unload();
    mWindows.reset();
    mCopy.reset();
}

void tst_Presence::newUserIsAddedCountedAndAnnounced()
{
    MessageRecord r = announce("bob");
    r.f4 = "Bob B";
    r.f6 = "busy";
    presence().AddUserFromRecord(r);
    // The group event comes before the user event, and the name is stored upper-cased, so "bob" is
    // logged as "BOB".
    QCOMPARE(mEvents, (QStringList{"G1 SALES", "U1 BOB"}));
    const UserPtr bob = ctx().Users.value("10.9.0.5");
    QVERIFY(bob);
    QCOMPARE(bob->Hostname(), QStringLiteral("PC5"));
    QCOMPARE(bob->NickName(), QStringLiteral("Bob B"));
    // The status "busy" is stored with a capital first letter, as "Busy".
    QCOMPARE(bob->UserStatus, QStringLiteral("Busy"));
    QVERIFY(bob->Active);
    QVERIFY(!bob->FilterUser());
    // A new user that is not on the filter list has "False" written into f8 of the caller's
    // record.
    QCOMPARE(r.f8, QStringLiteral("False"));
    QCOMPARE(ctx().GroupCounts.value("SALES"), 1);
}

void tst_Presence::gendersAndEmptyGroups_data()
{
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("storedGender");
    QTest::addColumn<QString>("storedGroup");
    // Gender matching ignores case, and anything other than female, empty included, is stored as
    // MALE; an empty group is counted under OTHERS.
    QTest::newRow("female any case") << "fEmAlE"
                                     << "sales"
                                     << "FEMALE"
                                     << "SALES";
    QTest::newRow("empty gender") << ""
                                  << "SALES"
                                  << "MALE"
                                  << "SALES";
    QTest::newRow("other gender") << "robot"
                                  << "SALES"
                                  << "MALE"
                                  << "SALES";
    QTest::newRow("empty group") << "Male"
                                 << ""
                                 << "MALE"
                                 << "OTHERS";
}

void tst_Presence::gendersAndEmptyGroups()
{
    QFETCH(QString, gender);
    QFETCH(QString, group);
    QFETCH(QString, storedGender);
    QFETCH(QString, storedGroup);
    // The count is read before the call because the group may already be in GroupCounts from
    // startup, so only the increase of one is checked.
    const int before = ctx().GroupCounts.value(storedGroup);
    MessageRecord r = announce("bob", group, gender);
    presence().AddUserFromRecord(r);
    const UserPtr bob = ctx().Users.value("10.9.0.5");
    QCOMPARE(bob->UserGender, storedGender);
    QCOMPARE(ctx().GroupCounts.value(storedGroup), before + 1);
    // Comparing f5 shows that an empty group is rewritten into the record itself, not only into
    // the count.
    QCOMPARE(r.f5.toUpper(), storedGroup);
}

void tst_Presence::knownActiveUserAnnouncingAgainChangesNothing()
{
    MessageRecord r = announce("bob");
    presence().AddUserFromRecord(r);
    mEvents.clear();
    MessageRecord again = announce("bob");
    presence().AddUserFromRecord(again);
    QVERIFY(mEvents.isEmpty());
    QCOMPARE(ctx().GroupCounts.value("SALES"), 1);
    // A repeated announcement from an active user leaves f8 untouched, whereas a new or returning
    // user gets "False" written there.
    QVERIFY(again.f8.isEmpty());
}

void tst_Presence::inactiveUserBecomesActiveAgain()
{
    MessageRecord r = announce("bob");
    presence().AddUserFromRecord(r);
    // The refresh marks known users inactive and takes them out of the count, so SALES drops from
    // 1 to 0 before the POG answer.
    ctx().startForm->mnuRefresh_Click();
    QVERIFY(!ctx().Users.value("10.9.0.5")->Active);
    QCOMPARE(ctx().GroupCounts.value("SALES"), 0);
    mEvents.clear();
    MessageRecord answer = announce("BOB");
    answer.f0 = "POG";
    presence().AddUserFromRecord(answer);
    // A returning user is logged with mode 5 rather than 1, while the group rejoins with mode 1.
    QCOMPARE(mEvents, (QStringList{"G1 SALES", "U5 BOB"}));
    QVERIFY(ctx().Users.value("10.9.0.5")->Active);
    QCOMPARE(ctx().GroupCounts.value("SALES"), 1);
    QCOMPARE(answer.f8, QStringLiteral("False"));
}

void tst_Presence::anotherUserOnTheSameAddressReplacesTheOld()
{
    MessageRecord r = announce("bob");
    presence().AddUserFromRecord(r);
    mEvents.clear();
    MessageRecord carl = announce("carl");
    presence().AddUserFromRecord(carl);
    // The same address under a new name is handled as a removal of the old user (mode 2 events)
    // followed by an addition (mode 1), which leaves SALES at 1.
    QCOMPARE(mEvents, (QStringList{"G2 SALES", "U2 BOB", "G1 SALES", "U1 CARL"}));
    QCOMPARE(ctx().Users.value("10.9.0.5")->Username(), QStringLiteral("CARL"));
    QCOMPARE(ctx().GroupCounts.value("SALES"), 1);
}

void tst_Presence::refusedUsersAreNotKeptAndBlockedOnesRemoved()
{
    // A "True" entry refuses the user: Carl on PC6 never enters the list and no events are raised.
    QVERIFY(UserOptForm(ctx()).lsvFilterUsers.Add("CARL@PC6", "True"));
    MessageRecord carl = announce("carl", "SALES", "Male", 6);
    presence().AddUserFromRecord(carl);
    QVERIFY(mEvents.isEmpty());
    QVERIFY(!ctx().Users.contains("10.9.0.6"));

    // A known user whose department becomes refused is removed, and his open
    // chat window is told he was filtered out.
    MessageRecord bob = announce("bob", "STORES");
    presence().AddUserFromRecord(bob);
    ChatWindow *chat = WindowRegistry::OpenChatWindow(ctx(), "BOB", "PC5", "10.9.0.5");
    QVERIFY(chat);
    QVERIFY(UserOptForm(ctx()).lsvFilterGrps.Add("STORES", "True"));
    mEvents.clear();
    MessageRecord again = announce("bob", "STORES");
    presence().AddUserFromRecord(again);
    QVERIFY(!ctx().Users.contains("10.9.0.5"));
    QCOMPARE(mEvents, (QStringList{"G2 STORES", "U2 BOB"}));
    QVERIFY(chat->mbolFilter);
    // The fake window is either gone already or has received the "close Logout" call.
    QVERIFY(mWindows->chats.first().isNull() ||
            mWindows->chats.first()->calls.contains("close Logout"));
}

void tst_Presence::listedButNotRefusedUserIsMarkedFiltered()
{
    // A "False" entry keeps the user but marks him filtered, and "True" is written into f8.
    QVERIFY(UserOptForm(ctx()).lsvFilterUsers.Add("BOB@PC5", "False"));
    MessageRecord r = announce("bob");
    presence().AddUserFromRecord(r);
    QVERIFY(ctx().Users.value("10.9.0.5")->FilterUser());
    QCOMPARE(r.f8, QStringLiteral("True"));
}

void tst_Presence::departmentCounts_data()
{
    // Steps: "+NAME" counts one in, "-NAME" one out.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("group");
    // Counts are compared after upper-casing, so "+Lab" and "+LAB" count the same group. Events
    // fire only when a group first appears and when it empties. A predefined group such as
    // DESPATCH stays at 0, while one the users brought in is dropped. "SALES TEAM" is not treated
    // as predefined even though it contains SALES.
    QTest::addColumn<int>("count"); // -1: not counted at all
    QTest::newRow("predefined empties and stays")
        << QStringList{"+despatch", "-DESPATCH"} << QStringList{"G1 DESPATCH", "G2 DESPATCH"}
        << "DESPATCH" << 0;
    QTest::newRow("own group empties and goes") << QStringList{"+Lab", "+LAB", "-lab", "-LAB"}
                                                << QStringList{"G1 LAB", "G2 LAB"} << "LAB" << -1;
    QTest::newRow("uncounted name is left alone")
        << QStringList{"-NOWHERE"} << QStringList{} << "NOWHERE" << -1;
    QTest::newRow("empty name does nothing") << QStringList{"+"} << QStringList{} << "" << -1;
    QTest::newRow("contains a predefined name")
        << QStringList{"+SALES TEAM", "-SALES TEAM"}
        << QStringList{"G1 SALES TEAM", "G2 SALES TEAM"} << "SALES TEAM" << -1;
}

void tst_Presence::departmentCounts()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, events);
    QFETCH(QString, group);
    QFETCH(int, count);
    for (const QString &step : steps) {
        // The leading sign is stripped, so the step "+" passes an empty name, which must change
        // nothing.
        QString name = step.mid(1);
        // Mode 1 counts a user in and mode 2 counts one out, the same mode numbers the Groupmodify
        // events carry.
        presence().CheckGroupList(name, step.startsWith('+') ? 1 : 2);
    }
    QCOMPARE(mEvents, events);
    QCOMPARE(ctx().GroupCounts.contains(group) ? ctx().GroupCounts.value(group) : -1, count);
}

void tst_Presence::usersNotCountedLeaveTheCountsAlone()
{
    MessageRecord bob = announce("bob", "LAB");
    presence().AddUserFromRecord(bob);
    MessageRecord carl = announce("carl", "LAB", "Male", 6);
    presence().AddUserFromRecord(carl);
    QCOMPARE(ctx().GroupCounts.value("LAB"), 2);
    ctx().startForm->mnuRefresh_Click();
    MessageRecord answer = announce("carl", "LAB", "Male", 6);
    presence().AddUserFromRecord(answer);
    // After the refresh only Carl answered, so LAB falls from 2 to 1.
    QCOMPARE(ctx().GroupCounts.value("LAB"), 1);

    // Bob never answered: his log-out must not take Carl out of the count.
    presence().RemoveFromUserList("10.9.0.5");
    QCOMPARE(ctx().GroupCounts.value("LAB"), 1);
    QVERIFY(!ctx().Users.contains("10.9.0.5"));
}

VELMORA_TEST(tst_Presence)
#include "tst_Presence.moc"
