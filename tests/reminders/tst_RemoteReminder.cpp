#include "support/TestRegistry.h"

#include "ReminderFixture.h"

#include "support/RecordSink.h"
#include "support/TestNetwork.h"

#include "core/ChatMessageCap.h"
#include "core/ModSend.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "reminders/frmRmdDisplay.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QtTest>

// A "Remind user" reminder between two running copies on loopback.
class tst_RemoteReminder : public QObject
{
    Q_OBJECT
private slots:
    void reminderOfOneCopyShowsInTheOther();
};

namespace {

std::unique_ptr<ReminderFixture> startCopy(int host, const QString &user, const QString &name)
{
    TestCopy::Options o;
    o.hostNumber = host;
    o.logOnName = user;
    o.broadcastTargets = {TestNetwork::hostAddress(2), TestNetwork::hostAddress(3)};
    auto f = std::make_unique<ReminderFixture>(QDateTime(QDate(2026, 3, 2), QTime(10, 0, 5)), o);
    f->ctx().settings().SaveSetting("Options", "DisplayName", name);
    if (!ModCommon::Main(f->ctx()))
        return nullptr;
    return f;
}

} // namespace

void tst_RemoteReminder::reminderOfOneCopyShowsInTheOther()
{
    auto a = startCopy(2, "alice", "A");
    auto b = startCopy(3, "bob", "B");
    QVERIFY(a && b);
    const QString aIp = TestNetwork::address(2);
    const QString bIp = TestNetwork::address(3);
    QTRY_VERIFY_WITH_TIMEOUT(b->ctx().Users.contains(aIp), 5000);

    ReminderRow r = ReminderFixture::row("03/02/2026 10:01:00 AM", 1, "<b>Call</b> the bank");
    r.Users = "B";
    r.HostIP = bIp;
    a->list().add(r);
    a->reminders->StartReminderClock();
    a->clock().set(QDateTime(QDate(2026, 3, 2), QTime(10, 1)));
    a->reminders->clock().tmrRmd_Timer();

    QTRY_COMPARE_WITH_TIMEOUT(b->reminders->windows().all().size(), 1, 5000);
    frmRmdDisplay *w = b->reminders->windows().all().first();
    QCOMPARE(w->lblUsr->text(), QStringLiteral("From : A."));
    QCOMPARE(w->lblUsr->textFormat(), Qt::PlainText);
    QCOMPARE(w->lblUsr->toolTip(), QStringLiteral("Alice@Pc2"));
    QCOMPARE(w->txtUsrDetails->toPlainText(), QStringLiteral("<b>Call</b> the bank"));
    QCOMPARE(w->lblRmdMeTime->text(), QStringLiteral("Mar 02,2026 10:00:05 AM"));
    QVERIFY(a->reminders->windows().all().isEmpty());

    // A sender the copy does not know is not shown.
    RecordSink stranger(TestNetwork::hostAddress(7));
    QVERIFY(stranger.isBound());
    MessageRecord rmd;
    rmd.f0 = "RMD";
    rmd.f1 = "from nowhere";
    rmd.f2 = "EVE";
    rmd.f3 = "PC7";
    rmd.f4 = "Eve";
    stranger.sendRecord(rmd, TestNetwork::hostAddress(3));
    // Records are handled in order: once the ping is answered, the reminder was seen.
    MessageRecord ping;
    ping.f0 = "PNG";
    ping.f2 = TestNetwork::address(7);
    stranger.sendRecord(ping, TestNetwork::hostAddress(3));
    QVERIFY(stranger.waitForCommand("POG") >= 0);
    QCOMPARE(w->txtUsrDetails->toPlainText(), QStringLiteral("<b>Call</b> the bank"));
    QCOMPARE(b->reminders->windows().all().size(), 1);

    // A text longer than a chat message may be is cut to that length.
    const clsUser &me = *a->ctx().CurrentUser;
    MessageRecord longText;
    longText.f0 = "RMD";
    longText.f1 = QString(20000, QLatin1Char('w'));
    longText.f2 = me.Username();
    longText.f3 = me.Hostname();
    longText.f4 = "A";
    longText.f5 = me.GroupName;
    ModSend::SendUdpMessage(a->ctx(), BuildMessage(longText), bIp);
    QTRY_COMPARE_WITH_TIMEOUT(
        b->reminders->windows().all().last()->txtUsrDetails->toPlainText().size(),
        qsizetype(ChatMessageCap::kMaxCharacters), 5000);

    b->ctx().startForm->Form_Unload();
    a->ctx().startForm->Form_Unload();
}

VELMORA_TEST(tst_RemoteReminder)
#include "tst_RemoteReminder.moc"
