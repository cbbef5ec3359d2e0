/*
 * Tests the status menu through its public calls. LoadStatusEntries builds the entries from the
 * "UserStatus" setting, and captions and Checked flags are read back by a 1-based index.
 * SelectStatusEntry and MakeOnline move the check and send a CST record to each known user.
 * Form_Unload writes the custom texts back. The announcement test needs ModCommon::Main to have
 * run first, so that ctx.mnuStatus and the start form exist.
 */
#include "core/ProgramStart.h"
#include "core/StatusMenu.h"
#include "core/frmStart.h"

#include "support/RecordSink.h"
#include "support/RecordingMainWindow.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QtTest>

// The status menu: built from the saved texts, the checked entry, the CST
// announcement of a choice and the texts kept for the next run.
class tst_StatusMenu : public QObject
{
    Q_OBJECT
private slots:
    void buildsFromSavedTexts_data();
    void buildsFromSavedTexts();
    void findsEntriesByCaption();
    void choosingAnnouncesToEveryUser();
    void exitKeepsCustomTextsForNextRun();
};

namespace {

// Joins the captions of entries 1 to count, separators shown as "-", so each row's whole menu is
// checked in one comparison.
QString captions(const StatusMenu &menu)
{
    QStringList list;
    for (int i = 1; i <= menu.count(); ++i)
        list << menu.entry(i).Caption;
    return list.join(QLatin1Char(','));
}

// The seven entries each row's menu starts with, whatever was saved; rows append their saved texts
// and the closing "-,Custom".
const QString kBuiltIn = QStringLiteral("Online,-,Idle,Out,Lunch,Meeting,Busy");

} // namespace

void tst_StatusMenu::buildsFromSavedTexts_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("savedAgain");

    QTest::newRow("nothing saved") << "" << kBuiltIn + ",-,Custom"
                                   << "Idle,Out,Lunch,Meeting,Busy";
    QTest::newRow("built-in captions only")
        << "Idle,Out,Lunch,Meeting,Busy" << kBuiltIn + ",-,Custom"
        << "Idle,Out,Lunch,Meeting,Busy";
    // The repeated "Tea" and "busy" (which matches Busy whatever its case) add nothing, so one
    // "-,Tea" group appears and only "Tea" is saved again.
    QTest::newRow("repeats and a built-in caption skipped")
        << "Tea,Tea,busy" << kBuiltIn + ",-,Tea,-,Custom"
        << "Tea";
    // "lunch" matches a built-in, so Tea follows Busy with no separator, and the texts saved again
    // are the last five of Idle,Out,Lunch,Meeting,Busy,Tea.
    QTest::newRow("first text not new: no separator before the others")
        << "lunch,Tea" << kBuiltIn + ",Tea,-,Custom"
        << "Out,Lunch,Meeting,Busy,Tea";
    // All six saved texts appear in the menu, but only the last five, B to F, are saved again.
    QTest::newRow("at most five are kept") << "A,B,C,D,E,F" << kBuiltIn + ",-,A,B,C,D,E,F,-,Custom"
                                           << "B,C,D,E,F";
}

void tst_StatusMenu::buildsFromSavedTexts()
{
    QFETCH(QString, saved);
    QFETCH(QString, menu);
    QFETCH(QString, savedAgain);
    TestCopy copy;
    if (!saved.isEmpty())
        copy.ctx().settings().SaveSetting("Settings", "UserStatus", saved);
    StatusMenu status(copy.ctx());
    status.LoadStatusEntries();

    QCOMPARE(captions(status), menu);
    // After loading, entry 1 (Online) is the only checked one.
    QCOMPARE(status.checkedIndex(), 1);
    for (int i = 1; i <= status.count(); ++i)
        QCOMPARE(status.entry(i).Checked, i == 1);
    QCOMPARE(status.StatusTextsToSave(), savedAgain);
}

void tst_StatusMenu::findsEntriesByCaption()
{
    TestCopy copy;
    StatusMenu status(copy.ctx());
    status.LoadStatusEntries();
    // Lookup ignores case and is 1-based; the separator itself is found at 2, and an unknown
    // caption gives -1.
    QCOMPARE(status.GetExistStausIndex("busy"), 7);
    QCOMPARE(status.GetExistStausIndex("-"), 2);
    QCOMPARE(status.GetExistStausIndex("cUSTOM"), status.count());
    QCOMPARE(status.GetExistStausIndex("Away"), -1);
}

void tst_StatusMenu::choosingAnnouncesToEveryUser()
{
    TestCopy copy;
    AppContext &ctx = copy.ctx();
    RecordingMainWindow window;
    ctx.setMainWindow(&window);
    QVERIFY(ModCommon::Main(ctx));
    RecordSink peer(TestNetwork::hostAddress(3));
    auto user = std::make_shared<clsUser>();
    user->HostIp = TestNetwork::address(3);
    ctx.Users.add(user->HostIp, user);
    // ShowCustomStatus is replaced so that choosing Custom is counted instead of opening a dialog.
    StatusMenu &status = *ctx.mnuStatus;
    int customOpened = 0;
    status.ShowCustomStatus = [&] {
        ++customOpened;
    };

    status.SelectStatusEntry(ctx.mnuStatus->GetExistStausIndex("lunch"));
    // The CST record is the first one the peer gets, and its f1 carries the chosen caption.
    QCOMPARE(peer.waitForCommand("CST"), 0);
    QCOMPARE(peer.received.at(0).record.f1, QStringLiteral("Lunch"));
    QVERIFY(window.calls.contains("SetStatusLabel Lunch"));
    QCOMPARE(status.checkedIndex(), 5);
    QVERIFY(status.entry(5).Checked && !status.entry(1).Checked);
    // The local copy hears its own announcement.
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserStatus, QStringLiteral("Lunch"), 5000);

    // "Custom" opens the dialog and changes nothing else.
    status.SelectStatusEntry(status.count());
    QCOMPARE(customOpened, 1);
    QCOMPARE(status.checkedIndex(), 5);

    // Going online sends a second CST whose f1 is empty, and moves the check back to entry 1.
    status.MakeOnline();
    QVERIFY(peer.waitFor(2));
    QCOMPARE(peer.received.size(), 2);
    QCOMPARE(peer.received.at(1).record.f1, QString());
    QVERIFY(status.entry(1).Checked && !status.entry(5).Checked);
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserStatus, QString(), 5000);
    // Unloaded and detached before the local window goes out of scope.
    ctx.startForm->Form_Unload();
    ctx.setMainWindow(nullptr);
}

void tst_StatusMenu::exitKeepsCustomTextsForNextRun()
{
    TestCopy copy;
    AppContext &ctx = copy.ctx();
    ctx.settings().SaveSetting("Settings", "UserStatus", "At the desk,Tea");
    QVERIFY(ModCommon::Main(ctx));
    // Exit writes the texts loaded at start over this value, so the setting ends as it was before
    // Main.
    ctx.settings().SaveSetting("Settings", "UserStatus", "overwritten at exit");
    ctx.startForm->Form_Unload();
    QCOMPARE(ctx.settings().GetSetting("Settings", "UserStatus", QString()),
             QStringLiteral("At the desk,Tea"));
}

VELMORA_TEST(tst_StatusMenu)

#include "tst_StatusMenu.moc"
