#include "GroupTestCopy.h"

#include "core/MessageRecord.h"
#include "core/Presence.h"
#include "groupchat/GroupDrop.h"
#include "groupchat/frmGroupMenu.h"

#include "support/FakeWindowFactory.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

// The invitation menus: entries that follow the user list and the filters,
// and who each invitation reaches.
class tst_GroupMenus : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void entriesFollowTheUserList();
    void refreshAndRebuild();
    void groupCommandSkipsMembersInactiveAndFiltered();
    void userInvitationsNeedTheirOwnEntry();
    void dropTexts_data();
    void dropTexts();

private:
    QString announce(int host, const QString &name, const QString &group)
    {
        return mA->announce(host, name, group);
    }
    void leave(const QString &ip) { mA->ctx().startForm->presence().RemoveFromUserList(ip); }
    frmGroupMenu &menus() { return mA->groups->menus(); }
    // The visible entries of an array, in menu order, "" for the placeholder.
    static QStringList shown(const QMap<int, QAction *> &entries);

    std::unique_ptr<GroupTestCopy> mA;
};

void tst_GroupMenus::init()
{
    mA = std::make_unique<GroupTestCopy>(20, "alice", "Alice", "SALES");
    QVERIFY(mA->started);
}

void tst_GroupMenus::cleanup()
{
    mA.reset();
}

QStringList tst_GroupMenus::shown(const QMap<int, QAction *> &entries)
{
    QStringList texts;
    // Menu order is the order of the entries' indexes.
    for (QAction *a : entries) {
        if (a->isVisible())
            texts << a->text();
    }
    return texts;
}

void tst_GroupMenus::entriesFollowTheUserList()
{
    AppContext &ctx = mA->ctx();
    frmGroupMenu &m = menus();
    // Start-up: the local user's entry shows, his own group's stays hidden.
    QCOMPARE(shown(m.mnuUserName), QStringList{"Alice"});
    QCOMPARE(shown(m.mnuGroupName), QStringList{});
    QCOMPARE(m.mnuGroupName.size(), 2);
    QCOMPARE(ctx.CurrentUser->MenuIndex, 1);

    const QString bob = announce(21, "bob", "SALES");
    const QString carol = announce(22, "carol", "R&D");
    QCOMPARE(shown(m.mnuUserName), (QStringList{"Alice", "Bob@pc21", "Carol@pc22"}));
    QCOMPARE(shown(m.mnuGroupName), QStringList{"R&&d (1)"});
    QCOMPARE(m.mnuGroupName.value(1)->text(), QString("Sales (2)"));
    QCOMPARE(m.mnuUserName.value(3)->data().toString(), carol);

    // A filtered announce: his entry hidden, his group's count shown one less.
    UserOptForm(ctx).lsvFilterUsers.Add("DAVE@PC23", "False");
    const QString dave = announce(23, "dave", "R&D");
    QVERIFY(!m.mnuUserName.value(4)->isVisible());
    QCOMPARE(shown(m.mnuGroupName), QStringList{"R&&d (1)"});
    // The next event of that group shows the full count again.
    ctx.gEvent->RaiseUsermodify(ctx.Users.value(carol), clsEvent::GenderChanged);
    QCOMPARE(shown(m.mnuGroupName), QStringList{"R&&d (2)"});

    // Leaving destroys the entry; the group's entry goes with its last user.
    leave(carol);
    QVERIFY(!m.mnuUserName.contains(3));
    QCOMPARE(shown(m.mnuGroupName), QStringList{"R&&d (1)"});
    leave(dave);
    QCOMPARE(shown(m.mnuGroupName), QStringList{});
    QCOMPARE(m.mnuGroupName.size(), 2);
    // Back again: a new entry above the highest index in use, the group's at the end.
    announce(22, "carol", "R&D");
    QCOMPARE(ctx.Users.value(carol)->MenuIndex, 3);
    QCOMPARE(m.mnuGroupName.lastKey(), 2);
    QCOMPARE(shown(m.mnuGroupName), QStringList{"R&&d (1)"});
    leave(bob);
    leave(carol);
    QVERIFY(!m.mnuUserName.value(0)->isVisible());
    QCOMPARE(shown(m.mnuUserName), QStringList{"Alice"});
}

void tst_GroupMenus::refreshAndRebuild()
{
    AppContext &ctx = mA->ctx();
    frmGroupMenu &m = menus();
    const QString bob = announce(21, "bob", "SALES");
    announce(22, "carol", "PLANNING");
    ctx.startForm->mnuRefresh_Click();
    // Only the local user and his hidden group are left until the others answer.
    QCOMPARE(shown(m.mnuUserName), QStringList{"Alice"});
    QCOMPARE(shown(m.mnuGroupName), QStringList{});
    QCOMPARE(m.mGroupCol.keys(), QStringList{"SALES"});
    // Bob answers: his entry comes back, with a new index.
    announce(21, "bob", "SALES");
    QCOMPARE(shown(m.mnuUserName), (QStringList{"Alice", "Bob@pc21"}));
    QCOMPARE(ctx.Users.value(bob)->MenuIndex, 2);
    QCOMPARE(m.mnuGroupName.value(1)->text(), QString("Sales (2)"));

    // A rebuild shows every counted group, the local user's own too.
    ctx.gEvent->RaiseGroupModify(QString(), clsEvent::GroupsRebuilt);
    QCOMPARE(shown(m.mnuGroupName), QStringList{"Sales (2)"});
    QVERIFY(!m.mnuGroupName.value(0)->isVisible());
}

void tst_GroupMenus::groupCommandSkipsMembersInactiveAndFiltered()
{
    AppContext &ctx = mA->ctx();
    const QString bob = announce(21, "bob", "SALES");
    const QString erin = announce(22, "erin", "SALES");
    const QString gina = announce(24, "gina", "SALES");
    announce(25, "henry", "PLANNING");
    UserOptForm(ctx).lsvFilterUsers.Add("FRANK@PC23", "False");
    announce(23, "frank", "SALES");
    ctx.Users.value(erin)->Active = false;
    FakeGroupWindow window;
    window.members << ctx.CurrentUser->HostIp << gina;

    // The hidden entry of the own group still serves; the name may be in any case.
    menus().InviteGroup(&window, "sales");
    QCOMPARE(window.calls, QStringList{"invite " + bob});
    // A member now: a second command sends nothing.
    window.members << bob;
    window.calls.clear();
    QString name = "Sales";
    menus().InviteSelectedGroup(&window, name);
    QCOMPARE(name, QString("SALES"));
    QVERIFY(window.calls.isEmpty());

    // A filtered department invites nobody.
    UserOptForm(ctx).lsvFilterGrps.Add("PLANNING", "False");
    menus().InviteGroup(&window, "PLANNING");
    QVERIFY(window.calls.isEmpty());
}

void tst_GroupMenus::userInvitationsNeedTheirOwnEntry()
{
    AppContext &ctx = mA->ctx();
    FakeWindowFactory factory(ctx);
    const QString bob = announce(21, "bob", "SALES");
    const QString carol = announce(22, "carol", "PLANNING");

    // Every known user but the local one, in a new window.
    GroupChatWindow *window = nullptr;
    menus().InviteAllGroupUsers(window);
    QCOMPARE(factory.groups.size(), 1);
    QCOMPARE(factory.groups.at(0)->calls, (QStringList{"invite " + bob, "invite " + carol}));

    // After a refresh Bob's old index names no entry of his until he answers.
    ctx.startForm->mnuRefresh_Click();
    FakeGroupWindow other;
    menus().InviteSelectedUser(&other, bob);
    QVERIFY(other.calls.isEmpty());
    announce(21, "bob", "SALES");
    menus().InviteSelectedUser(&other, bob);
    QCOMPARE(other.calls, QStringList{"invite " + bob});

    // The user menu ticks the members; "All Users" skips them.
    other.members << ctx.CurrentUser->HostIp << bob;
    QVERIFY(menus().PopupUserMenu(&other, QPoint(10, 10)));
    QTRY_VERIFY(menus().mnuOnlineUser->isVisible());
    QCOMPARE(menus().mnuUserName.size(), 3);
    QVERIFY(menus().mnuUserName.value(1)->isChecked());
    QVERIFY(menus().mnuUserName.value(2)->isChecked());
    other.calls.clear();
    menus().mnAllusers->trigger();
    QVERIFY(other.calls.isEmpty());
    menus().mnuOnlineUser->close();
    // The target is let go once the menu has closed.
    QTRY_VERIFY(!menus().mHandle);
}

void tst_GroupMenus::dropTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("key");
    const int none = int(GroupDrop::Kind::None);
    const int user = int(GroupDrop::Kind::User);
    const int group = int(GroupDrop::Kind::Group);
    QTest::newRow("user") << "U;10.0.0.5" << user << "10.0.0.5";
    QTest::newRow("group") << "G;CUSTOMER CARE" << group << "CUSTOMER CARE";
    QTest::newRow("offline user") << "OF;BOB@PC5" << none << "";
    QTest::newRow("not an address") << "U;10.0.0" << none << "";
    QTest::newRow("address with more") << "U;10.0.0.5;G;SALES" << none << "";
    QTest::newRow("host name") << "U;pc5" << none << "";
    QTest::newRow("plain text") << "hello" << none << "";
    QTest::newRow("group too long") << "G;" + QString(65, 'A') << none << "";
    QTest::newRow("group at the limit") << "G;" + QString(64, 'A') << group << QString(64, 'A');
    QTest::newRow("group with a separator") << "G;SALES;U" << none << "";
    QTest::newRow("empty group") << "G;" << none << "";
}

void tst_GroupMenus::dropTexts()
{
    QFETCH(QString, text);
    const GroupDrop drop = GroupDrop::Parse(text);
    QTEST(int(drop.kind), "kind");
    QTEST(drop.key, "key");
}

VELMORA_TEST(tst_GroupMenus)
#include "tst_GroupMenus.moc"
