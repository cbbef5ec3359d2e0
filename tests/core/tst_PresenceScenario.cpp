#include "core/MessageRecord.h"
#include "core/ModSend.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "settings/frmUserOpt.h"

#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QtTest>

// Three copies on their own loopback addresses find each other over real
// sockets, refresh, clash on a display name, change profile and leave.
class tst_PresenceScenario : public QObject
{
    Q_OBJECT
private slots:
    void threeCopiesOnOneNetwork();
};

namespace {

std::unique_ptr<TestCopy> startCopy(int host, const QString &user, const QString &displayName)
{
    TestCopy::Options o;
    o.hostNumber = host;
    o.logOnName = user;
    o.broadcastTargets = {TestNetwork::hostAddress(2), TestNetwork::hostAddress(3),
                          TestNetwork::hostAddress(4), TestNetwork::hostAddress(5)};
    auto copy = std::make_unique<TestCopy>(o);
    copy->ctx().settings().SaveSetting("Options", "DisplayName", displayName);
    copy->ctx().settings().SaveSetting("Options", "GroupName", "Sales");
    if (!ModCommon::Main(copy->ctx()))
        return nullptr;
    return copy;
}

bool allActive(AppContext &ctx, int count)
{
    if (ctx.Users.count() != count)
        return false;
    for (const UserPtr &u : ctx.Users.values()) {
        if (!u->Active)
            return false;
    }
    return true;
}

// What the options dialog sends when the user picks another department.
void announceGroupChange(AppContext &ctx, const QString &from, const QString &to)
{
    MessageRecord r;
    r.f0 = "GCH";
    r.f1 = from;
    r.f2 = ctx.CurrentUser->HostIp;
    r.f3 = to;
    for (const UserPtr &u : ctx.Users.values())
        ModSend::SendUdpMessage(ctx, BuildMessage(r), u->HostIp);
}

} // namespace

void tst_PresenceScenario::threeCopiesOnOneNetwork()
{
    auto a = startCopy(2, "alice", "Alice");
    auto b = startCopy(3, "bob", "Bob");
    auto c = startCopy(4, "carl", "Carl");
    QVERIFY(a && b && c);
    for (TestCopy *copy : {a.get(), b.get(), c.get()})
        QTRY_VERIFY_WITH_TIMEOUT(allActive(copy->ctx(), 3), 5000);
    QCOMPARE(a->ctx().Users.value(TestNetwork::address(3))->NickName(), QStringLiteral("BOB"));
    QCOMPARE(a->ctx().GroupCounts.value("SALES"), 3);

    // Refresh: everyone counts as gone until the answers come back.
    a->ctx().startForm->mnuRefresh_Click();
    QVERIFY(!a->ctx().Users.value(TestNetwork::address(3))->Active);
    QTRY_VERIFY_WITH_TIMEOUT(allActive(a->ctx(), 3), 5000);
    QCOMPARE(a->ctx().GroupCounts.value("SALES"), 3);

    // A newcomer announces Alice's display name: Alice tells him, the others
    // only record him without it.
    auto d = startCopy(5, "dave", "alice ");
    QVERIFY(d);
    QTRY_VERIFY_WITH_TIMEOUT(
        d->prompt().texts().contains("Display Name already exists in user list"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(c->ctx().Users.contains(TestNetwork::address(5)), 5000);
    QVERIFY(c->ctx().Users.value(TestNetwork::address(5))->NickName().isEmpty());
    QCOMPARE(d->prompt().texts().count("Display Name already exists in user list"), 1);
    // Dave says goodbye only to the users he knows, so he must know them all first.
    QTRY_VERIFY_WITH_TIMEOUT(allActive(d->ctx(), 4), 5000);
    d->ctx().startForm->Form_Unload();
    QTRY_VERIFY_WITH_TIMEOUT(!a->ctx().Users.contains(TestNetwork::address(5)), 5000);

    // Alice moves to another department; the others follow.
    announceGroupChange(a->ctx(), "SALES", "Planning");
    QTRY_COMPARE_WITH_TIMEOUT(c->ctx().Users.value(TestNetwork::address(2))->GroupName,
                              QStringLiteral("PLANNING"), 5000);
    QCOMPARE(c->ctx().GroupCounts.value("PLANNING"), 1);
    QCOMPARE(c->ctx().GroupCounts.value("SALES"), 2);

    // Carl refuses Alice: her chat message is answered with a refusal.
    QVERIFY(UserOptForm(c->ctx()).lsvFilterUsers.Add("ALICE@PC2", "True"));
    ModSend::SendChatText(a->ctx(), "{\\rtf1 hi}", TestNetwork::address(4), 0);
    QTRY_VERIFY_WITH_TIMEOUT(
        a->prompt().texts().contains(
            "Your Chatting message can't be reached to the user 'Carl'.\r\nThat user blocks "
            "your messages! Please get permission to that user!"),
        5000);

    // Bob leaves: the others forget him.
    b->ctx().startForm->Form_Unload();
    QTRY_VERIFY_WITH_TIMEOUT(!a->ctx().Users.contains(TestNetwork::address(3)), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!c->ctx().Users.contains(TestNetwork::address(3)), 5000);
    QCOMPARE(c->ctx().GroupCounts.value("SALES"), 1);

    a->ctx().startForm->Form_Unload();
    c->ctx().startForm->Form_Unload();
}

VELMORA_TEST(tst_PresenceScenario)
#include "tst_PresenceScenario.moc"
