#include "support/TestRegistry.h"

#include "ReminderFixture.h"

#include "support/RecordSink.h"
#include "support/TestNetwork.h"

#include "support/ScaleCost.h"

#include "core/ChatMessageCap.h"
#include "core/ModSend.h"
#include "core/NoticeLimiter.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "reminders/frmRmdDisplay.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>

// A "Remind user" reminder between two running copies on loopback.
class tst_RemoteReminder : public QObject
{
    Q_OBJECT
private slots:
    void reminderOfOneCopyShowsInTheOther();
    void floodOpensBoundedWindowsAndSaysWhatWasHeld_data();
    void floodOpensBoundedWindowsAndSaysWhatWasHeld();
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

// A colleague on line at an address of his own, as the copy knows him.
QString addColleague(ReminderFixture &f, int n)
{
    const QString ip = QStringLiteral("10.7.%1.%2").arg(n / 200).arg(n % 200 + 1);
    auto u = std::make_shared<clsUser>();
    u->HostIp = ip;
    u->setUsername(QStringLiteral("user%1").arg(n));
    u->setHostname(QStringLiteral("PC%1").arg(n));
    f.ctx().Users.add(ip, u);
    return ip;
}

MessageRecord reminderRecord(int n)
{
    MessageRecord rmd;
    rmd.f0 = QStringLiteral("RMD");
    rmd.f1 = QStringLiteral("reminder number %1").arg(n);
    rmd.f2 = QStringLiteral("USER");
    rmd.f3 = QStringLiteral("PC");
    rmd.f4 = QStringLiteral("U");
    return rmd;
}

// The reminders the summary box says were not shown, all its lines together.
int heldInSummary(const QString &summary)
{
    int held = 0;
    static const QRegularExpression count(QStringLiteral(": (\\d+)$"),
                                          QRegularExpression::MultilineOption);
    for (auto m = count.globalMatch(summary); m.hasNext();)
        held += m.next().captured(1).toInt();
    return held;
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

void tst_RemoteReminder::floodOpensBoundedWindowsAndSaysWhatWasHeld_data()
{
    QTest::addColumn<int>("reminders");
    QTest::addColumn<int>("senders");
    QTest::addColumn<int>("shown"); // windows open after the flood
    // One colleague has his share of the notices at a time, all together
    // no more than a few windows on screen.
    QTest::newRow("1 from 1") << 1 << 1 << 1;
    QTest::newRow("100 from 1") << 100 << 1 << 2;
    QTest::newRow("10,000 from 1") << 10000 << 1 << 2;
    QTest::newRow("100 from 100") << 100 << 100 << 5;
    QTest::newRow("10,000 from 100") << 10000 << 100 << 5;
}

void tst_RemoteReminder::floodOpensBoundedWindowsAndSaysWhatWasHeld()
{
    QFETCH(int, reminders);
    QFETCH(int, senders);
    QFETCH(int, shown);
    auto b = startCopy(3, "bob", "B");
    QVERIFY(b);
    QList<QString> from;
    for (int n = 0; n < senders; ++n)
        from.append(addColleague(*b, n));
    const auto handle = b->ctx().CommandHandlers.value(QStringLiteral("RMD"));
    QVERIFY(handle);
    const auto receive = [&](int n) {
        MessageRecord rmd = reminderRecord(n);
        handle(rmd, QString(), from.at(n % senders));
    };
    for (int n = 0; n < reminders; ++n)
        receive(n);

    QCOMPARE(b->reminders->windows().all().size(), shown);
    // What was held back is said on screen, every reminder of it counted.
    if (reminders > shown) {
        QTRY_VERIFY_WITH_TIMEOUT(heldInSummary(b->copy.prompt().summary()) == reminders - shown,
                                 5000);
        QVERIFY(b->copy.prompt().summary().startsWith(
            QStringLiteral("Notices not shown, as too many came at once:")));
    } else {
        QVERIFY(b->copy.prompt().summary().isEmpty());
    }

    // One more past the bound costs what it costs past it by a hundred.
    if (reminders > shown) {
        int next = reminders;
        const double atSize = ScaleCost::nsPerEvent(reminders, [&](int) { receive(next++); });
        const double at100 = ScaleCost::nsPerEvent(100, [&](int) { receive(next++); });
        QVERIFY2(ScaleCost::flat(atSize, at100), ScaleCost::told(atSize, at100, reminders));
        QCOMPARE(b->reminders->windows().all().size(), shown);
    }

    // The user's own reminder shows all the same, in the window of its own.
    b->list().add(ReminderFixture::row("03/02/2026 10:01:00 AM", 0, "own"));
    b->reminders->StartReminderClock();
    b->clock().set(QDateTime(QDate(2026, 3, 2), QTime(10, 1)));
    b->reminders->clock().tmrRmd_Timer();
    QList<frmRmdDisplay *> open = b->reminders->windows().all();
    QCOMPARE(open.size(), shown + 1);
    QCOMPARE(open.first()->txtmeTitle->text(), QStringLiteral("own"));

    // Once the colleagues' windows are closed and their share is back, the
    // next reminder opens again.
    for (frmRmdDisplay *w : open.mid(1))
        w->close();
    QTRY_COMPARE(b->ctx().PeerNotices->openBoxes(), 0);
    QCOMPARE(b->reminders->windows().all().size(), 1);
    b->clock().advanceSeconds(11);
    receive(reminders + 1000000);
    open = b->reminders->windows().all();
    QCOMPARE(open.size(), 2);
    QCOMPARE(open.last()->txtUsrDetails->toPlainText(),
             QStringLiteral("reminder number %1").arg(reminders + 1000000));

    b->ctx().startForm->Form_Unload();
}

VELMORA_TEST(tst_RemoteReminder)
#include "tst_RemoteReminder.moc"
