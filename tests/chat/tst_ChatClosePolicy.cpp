/*
 * Table test for CloseWindowCheck. Each row gives a close reason tag, whether the window is
 * visible, whether the peer is connected and whether logging is on, followed by the four expected
 * flags of the returned ChatClosePlan. outcomes_data lays out the rows. outcomes fetches the
 * inputs, calls the function once and compares each flag against its column.
 */
#include "support/TestRegistry.h"

#include "chat/ChatClosePolicy.h"

#include <QtTest>

// Whether a closing chat window goes, stays offline, leaves the registry and
// writes its log, for every reason, visibility, peer state and log option.
class tst_ChatClosePolicy : public QObject
{
    Q_OBJECT
private slots:
    void outcomes_data();
    void outcomes();
};

void tst_ChatClosePolicy::outcomes_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("logging");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("unregisters");
    QTest::addColumn<bool>("logs");

    // tag, visible, connected, logging -> closes, offline, unregisters, logs
    QTest::newRow("logout visible live") << "Logout" << true << true << true //
                                         << false << true << false << false;
    QTest::newRow("logout visible offline") << "Logout" << true << false << true //
                                            << false << true << false << false;
    // Hidden and offline at logout: it closes without a log even with logging on, unlike the
    // hidden live row below, which writes one.
    QTest::newRow("logout hidden offline") << "Logout" << false << false << true //
                                           << true << false << false << false;
    QTest::newRow("logout hidden live, logging") << "Logout" << false << true << true //
                                                 << true << false << false << true;
    QTest::newRow("logout hidden live, no logging") << "Logout" << false << true << false //
                                                    << true << false << false << false;
    // End with the peer offline both closes and unregisters the window; whether the log is written
    // follows only the logging option, as the next row shows.
    QTest::newRow("end offline, logging") << "End" << true << false << true //
                                          << true << false << true << true;
    QTest::newRow("end offline hidden, no logging") << "End" << false << false << false //
                                                    << true << false << true << false;
    // End with a live peer keeps the window open and registered, yet still writes the log when
    // logging is on.
    QTest::newRow("end live, logging: kept") << "End" << true << true << true //
                                             << false << false << false << true;
    QTest::newRow("end live, no logging: unchanged") << "End" << true << true << false //
                                                     << false << false << false << false;
    // An empty tag gives the same plan as the End row with an offline peer and logging on.
    QTest::newRow("user's own close counts as end") << "" << true << false << true //
                                                    << true << false << true << true;
}

void tst_ChatClosePolicy::outcomes()
{
    QFETCH(QString, tag);
    QFETCH(bool, visible);
    QFETCH(bool, connected);
    QFETCH(bool, logging);
    // Only plain values go in, so no window or running copy is needed for these cases.
    const ChatClosePlan plan = CloseWindowCheck(tag, visible, connected, logging);
    QTEST(plan.closes, "closes");
    QTEST(plan.goesOffline, "offline");
    QTEST(plan.unregisters, "unregisters");
    QTEST(plan.writesLog, "logs");
}

VELMORA_TEST(tst_ChatClosePolicy)
#include "tst_ChatClosePolicy.moc"
