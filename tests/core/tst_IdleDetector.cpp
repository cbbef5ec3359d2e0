#include "core/IdleDetector.h"
#include "core/ProgramStart.h"
#include "core/StatusMenu.h"
#include "core/frmStart.h"

#include "support/FakeClock.h"
#include "support/FakeInputProbe.h"
#include "support/RecordSink.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QtTest>

// Idle detection on the test's clock and input: "Idle" after the threshold
// without input, "Online" at the next input, a chosen status left alone.
class tst_IdleDetector : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void switchesToIdleOnceAfterThreshold();
    void chosenStatusIsLeftAlone();
    void pollsOnlyWhenAPollCanDecide();
    void startsWithTheOptions_data();
    void startsWithTheOptions();

private:
    // One poll, 200 ms after the previous one.
    void poll();
    QStringList statuses() const;
    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<RecordSink> mPeer;
};

void tst_IdleDetector::init()
{
    mCopy = std::make_unique<TestCopy>();
    mCopy->ctx().settings().SaveSetting("Options", "IdlePeriod", "0");
    QVERIFY(ModCommon::Main(mCopy->ctx()));
    AppContext &ctx = mCopy->ctx();
    QVERIFY(ctx.tmrIdle->isEnabled());
    QCOMPARE(ctx.IdleSeconds, 300);
    // The test polls by hand.
    ctx.tmrIdle->setEnabled(false);
    mPeer = std::make_unique<RecordSink>(TestNetwork::hostAddress(3));
    auto user = std::make_shared<clsUser>();
    user->HostIp = TestNetwork::address(3);
    ctx.Users.add(user->HostIp, user);
}

void tst_IdleDetector::cleanup()
{
    mCopy->ctx().startForm->Form_Unload();
    mPeer.reset();
    mCopy.reset();
}

void tst_IdleDetector::poll()
{
    mCopy->clock().advanceMSecs(IdleDetector::kIntervalMs);
    mCopy->ctx().tmrIdle->tmrIdle_Timer();
}

QStringList tst_IdleDetector::statuses() const
{
    QStringList list;
    for (const RecordSink::Received &r : mPeer->received)
        list << r.record.f1;
    return list;
}

void tst_IdleDetector::switchesToIdleOnceAfterThreshold()
{
    AppContext &ctx = mCopy->ctx();
    const QDateTime lastInput = mCopy->clock().now();
    poll();
    while (ctx.mnuStatus->checkedIndex() == 1 && lastInput.secsTo(mCopy->clock().now()) < 400)
        poll();
    const qint64 after = lastInput.msecsTo(mCopy->clock().now());
    QVERIFY2(after >= 300000 && after <= 300400, QByteArray::number(after));
    QVERIFY(mPeer->waitFor(1));
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserStatus, QStringLiteral("Idle"), 5000);

    // Away for long: nothing more goes out. The next input brings him back.
    for (int i = 0; i < 50; ++i)
        poll();
    mCopy->input().input();
    poll();
    QVERIFY(mPeer->waitFor(2));
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserStatus, QString(), 5000);
    // One "Idle" only; the return may be told twice when the poll runs
    // before this copy has heard its own "Idle".
    QCOMPARE(statuses().first(), QStringLiteral("Idle"));
    QCOMPARE(statuses().count("Idle"), 1);
    QCOMPARE(statuses().last(), QString());
}

void tst_IdleDetector::chosenStatusIsLeftAlone()
{
    AppContext &ctx = mCopy->ctx();
    ctx.mnuStatus->SelectStatusEntry(7);
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserStatus, QStringLiteral("Busy"), 5000);
    for (int i = 0; i < 2000; ++i)
        poll();
    mCopy->input().input();
    poll();
    QCOMPARE(ctx.mnuStatus->checkedIndex(), 7);

    // "Idle" chosen by hand ends at the next input, but not at the click
    // that chose it, which the first poll after the choice still sees.
    mCopy->input().input();
    ctx.mnuStatus->SelectStatusEntry(3);
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserStatus, QStringLiteral("Idle"), 5000);
    poll();
    poll();
    QCOMPARE(ctx.mnuStatus->checkedIndex(), 3);
    mCopy->input().input();
    poll();
    QCOMPARE(ctx.mnuStatus->checkedIndex(), 1);
    QVERIFY(mPeer->waitFor(3));
    QCOMPARE(statuses(), (QStringList{"Busy", "Idle", ""}));
}

// A desktop that keeps the time of the last input and reports input by
// itself: no poll before the threshold can have been reached, none while the
// user is away, and the user is back at the first input all the same.
void tst_IdleDetector::pollsOnlyWhenAPollCanDecide()
{
    AppContext &ctx = mCopy->ctx();
    FakeInputProbe &probe = mCopy->input();
    probe.keepTime(true);
    probe.reportInput(true);
    probe.input();
    poll();
    QCOMPARE(ctx.tmrIdle->msecsToNextPoll(), 300000);
    // Input that came 30 s before a poll counts from when it came.
    mCopy->clock().advanceMSecs(120000);
    probe.input(30000);
    ctx.tmrIdle->tmrIdle_Timer();
    QCOMPARE(ctx.tmrIdle->msecsToNextPoll(), 270000);
    const QDateTime lastInput = mCopy->clock().now().addMSecs(-30000);

    mCopy->clock().advanceMSecs(270000);
    ctx.tmrIdle->tmrIdle_Timer();
    QCOMPARE(ctx.tmrIdle->msecsToNextPoll(), IdleDetector::kIntervalMs);
    poll();
    const qint64 after = lastInput.msecsTo(mCopy->clock().now());
    QVERIFY2(after >= 300000 && after <= 300400, QByteArray::number(after));
    QCOMPARE(ctx.tmrIdle->msecsToNextPoll(), int(IdleDetector::kUntilInput));
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserStatus, QStringLiteral("Idle"), 5000);

    // Away: the detector asks nothing until the desktop reports input.
    ctx.tmrIdle->setEnabled(true);
    QTRY_VERIFY_WITH_TIMEOUT(probe.waitingForInput(), 5000);
    probe.input();
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserStatus, QString(), 5000);
    // Back on line, it waits for the threshold again, not for input.
    QVERIFY(!probe.waitingForInput());
    QCOMPARE(ctx.tmrIdle->msecsToNextPoll(), 300000);
    ctx.tmrIdle->setEnabled(false);
    QVERIFY(mPeer->waitFor(2));
    QCOMPARE(statuses().first(), QStringLiteral("Idle"));
    QCOMPARE(statuses().count("Idle"), 1);
    QCOMPARE(statuses().last(), QString());
}

void tst_IdleDetector::startsWithTheOptions_data()
{
    QTest::addColumn<QString>("idleStatus");
    QTest::addColumn<QString>("idlePeriod");
    QTest::addColumn<bool>("running");
    QTest::addColumn<qint64>("seconds");

    QTest::newRow("20 minutes") << "1"
                                << "3" << true << qint64(1200);
    QTest::newRow("off") << "0"
                         << "2" << false << qint64(0);
    QTest::newRow("beyond the list") << "1"
                                     << "9" << true << qint64(300);
    QTest::newRow("negative") << "1"
                              << "-2" << true << qint64(300);
    QTest::newRow("not a number") << "1"
                                  << "soon" << true << qint64(300);
}

void tst_IdleDetector::startsWithTheOptions()
{
    QFETCH(QString, idleStatus);
    QFETCH(QString, idlePeriod);
    QFETCH(bool, running);
    QFETCH(qint64, seconds);
    TestCopy::Options o;
    o.hostNumber = 4;
    TestCopy copy(o);
    copy.ctx().settings().SaveSetting("Options", "IdleStatus", idleStatus);
    copy.ctx().settings().SaveSetting("Options", "IdlePeriod", idlePeriod);
    QVERIFY(ModCommon::Main(copy.ctx()));
    QCOMPARE(copy.ctx().tmrIdle->isEnabled(), running);
    QCOMPARE(copy.ctx().IdleSeconds, seconds);
    copy.ctx().startForm->Form_Unload();
}

VELMORA_TEST(tst_IdleDetector)

#include "tst_IdleDetector.moc"
