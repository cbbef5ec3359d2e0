/*
 * Drives the options form's Apply on a started copy whose display name is Alice and whose
 * department is Support, and checks what Apply stores, shows and sends. init starts the copy and
 * applies once what loading marked. It then adds BOB at host 3 as a user, whose RecordSink
 * captures what reaches him. recordsToPeer sends a marker status record and collects what arrived
 * before it. It then clears the sink, so each check sees only the records of its own runs. cleanup
 * unloads the start form before the peer and the copy are destroyed.
 */
#include "core/IdleDetector.h"
#include "core/ModSend.h"
#include "core/PluginLink.h"
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/Autostart.h"
#include "settings/frmUserOpt.h"

#include "support/FakeAddinRegistrar.h"
#include "support/RecordSink.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QFile>
#include <QtTest>

// Applying the options: the display-name checks, the profile announcements to
// every user, the department counts, the add-in, autostart and idle detection.
class tst_ApplySettings : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void displayName_data();
    void displayName();
    void department_data();
    void department();
    void genderIsAnnouncedUntilItComesBack();
    void addinRegistration_data();
    void addinRegistration();
    void autostartFollowsTheStartupBox();
    void idleDetectionFollowsTheOptions();
    void presetsAreWrittenAndTheEditorLeavesUpdateMode();

private:
    // Reads a stored Options value; "(none)" marks a key that was never saved.
    QString option(const QString &key) const
    {
        return mCopy->ctx().settings().GetSetting("Options", key, "(none)");
    }
    // The records the peer got, up to a marker sent after them.
    QStringList recordsToPeer();
    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<RecordSink> mPeer;
    frmUserOpt *mOpt = nullptr;
};

namespace {

// Gives the member count stored beside a department entry, found by its exact text. It returns -1
// when the entry is not in the list, so a test can tell a removed department from an empty one.
int countOf(const ComboBox &box, const QString &entry)
{
    const qsizetype i = box.List.indexOf(entry);
    return i < 0 ? -1 : box.ItemData.at(i);
}

} // namespace

void tst_ApplySettings::init()
{
    mCopy = std::make_unique<TestCopy>();
    AppContext &ctx = mCopy->ctx();
    ctx.settings().SaveSetting("Options", "DisplayName", "Alice");
    ctx.settings().SaveSetting("Options", "GroupName", "Support");
    QVERIFY(ModCommon::Main(ctx));
    mOpt = &UserOptForm(ctx);
    // What loading marked is applied once, as the dialog's first OK does;
    // the dialog's openers fill the department list first.
    mOpt->RefreshGroups();
    mOpt->cmdApply_Click();

    // BOB joins the user list only after that first Apply, so that run has no such user to
    // announce to.
    mPeer = std::make_unique<RecordSink>(TestNetwork::hostAddress(3));
    auto bob = std::make_shared<clsUser>();
    bob->HostIp = TestNetwork::address(3);
    bob->setNickName("BOB");
    ctx.Users.add(bob->HostIp, bob);
}

void tst_ApplySettings::cleanup()
{
    // The start form is unloaded while the copy it belongs to is still alive; the peer and copy go
    // afterwards.
    mCopy->ctx().startForm->Form_Unload();
    mPeer.reset();
    mCopy.reset();
}

QStringList tst_ApplySettings::recordsToPeer()
{
    // Records are read in arrival order until the marker comes back. If waitFor returns false the
    // loop ends with what was seen so far.
    ModSend::SendUserStatusMsg(mCopy->ctx(), "marker", TestNetwork::address(3));
    QStringList seen;
    for (int i = 0; mPeer->waitFor(i + 1); ++i) {
        const MessageRecord &r = mPeer->received.at(i).record;
        if (r.f0 == "CST" && r.f1 == "marker")
            break;
        // Fields 0, 1 and 3 are joined by spaces and trimmed, so a record with an empty field 1
        // reads as "NCH  Alicia", with two spaces.
        seen << QStringList{r.f0, r.f1, r.f3}.join(QLatin1Char(' ')).trimmed();
    }
    mPeer->received.clear();
    return seen;
}

void tst_ApplySettings::displayName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("boxAfter");
    QTest::addColumn<QStringList>("sent");

    const QStringList none;
    // A refused name shows its notice and keeps Alice stored. The box keeps the typed text, except
    // when the name belongs to another user, matched here despite spaces and letter case; then the
    // box goes back to Alice.
    QTest::newRow("@ refused") << "Al@ice"
                               << "Invalid charater found in Display Name"
                               << "Alice"
                               << "Al@ice" << none;
    QTest::newRow("another user's name") << " bob "
                                         << "Display name already exists in user list"
                                         << "Alice"
                                         << "Alice" << none;
    // A change of letter case alone is stored but sends no NCH record.
    QTest::newRow("letter case only") << "alice"
                                      << ""
                                      << "alice"
                                      << "alice" << none;
    // The name is stored trimmed, while the box keeps the trailing space as typed.
    QTest::newRow("new name, as typed") << "Alicia "
                                        << ""
                                        << "Alicia"
                                        << "Alicia " << QStringList{"NCH  Alicia"};
}

void tst_ApplySettings::displayName()
{
    QFETCH(QString, typed);
    QFETCH(QString, notice);
    QFETCH(QString, stored);
    QFETCH(QString, boxAfter);
    QFETCH(QStringList, sent);

    mOpt->SetDispName(typed);
    // Setting general option 3 to 0 in the same run lets GenOptLog show whether the rest of the
    // run was saved.
    mOpt->SetGenOpt(3, 0);
    mOpt->cmdApply_Click();

    QCOMPARE(mCopy->prompt().texts(), notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(option("DisplayName"), stored);
    QCOMPARE(mOpt->txtDispName.Text, boxAfter);
    QCOMPARE(recordsToPeer(), sent);
    // A refused name stops the whole run: nothing of any page is saved.
    const bool refused = !notice.isEmpty();
    QCOMPARE(option("GenOptLog"), refused ? QStringLiteral("1") : QStringLiteral("0"));
    // The frame's Tag stays "1" after a refusal and is cleared by a saved run; Apply stays enabled
    // only when the name was refused.
    QCOMPARE(mOpt->fraDispOptions.Tag, refused ? QStringLiteral("1") : QString());
    QCOMPARE(mOpt->cmdApply.Enabled, refused);
}

void tst_ApplySettings::department_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QStringList>("sent");

    // A department is stored trimmed and upper-case. The list entry takes the predefined or typed
    // spelling, and the GCH record names the old department and then the new one.
    QTest::newRow("new department") << "Helpdesk"
                                    << "HELPDESK"
                                    << "Helpdesk" << QStringList{"GCH SUPPORT HELPDESK"};
    QTest::newRow("predefined department") << " planning"
                                           << "PLANNING"
                                           << "Planning" << QStringList{"GCH SUPPORT PLANNING"};
    QTest::newRow("empty becomes Others") << ""
                                          << "OTHERS"
                                          << "Others" << QStringList{"GCH SUPPORT OTHERS"};
    // The same department in other letters sends nothing and keeps Support's entry.
    QTest::newRow("same department in other letters") << "SUPPORT "
                                                      << "SUPPORT"
                                                      << "Support" << QStringList();
}

void tst_ApplySettings::department()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, entry);
    QFETCH(QStringList, sent);
    AppContext &ctx = mCopy->ctx();
    // Before the run, Alice is Support's one member, and the predefined Planning is listed with
    // zero.
    QCOMPARE(countOf(mOpt->cboGrps, "Support"), 1);
    QCOMPARE(countOf(mOpt->cboGrps, "Planning"), 0);

    mOpt->SetGroupText(typed);
    mOpt->cmdApply_Click();

    QCOMPARE(option("GroupName"), stored);
    QCOMPARE(recordsToPeer(), sent);
    QCOMPARE(countOf(mOpt->cboGrps, entry), 1);
    // The department left behind loses its member; an empty one that is not
    // predefined goes from the list.
    if (!sent.isEmpty())
        QCOMPARE(countOf(mOpt->cboGrps, "Support"), -1);
    // The local copy hears its own announcement and counts itself anew.
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->GroupName, stored, 5000);
    QCOMPARE(ctx.GroupCounts.value(stored), 1);
}

void tst_ApplySettings::genderIsAnnouncedUntilItComesBack()
{
    AppContext &ctx = mCopy->ctx();
    mOpt->PickGender(1);
    mOpt->SetDispName("Alicia");
    mOpt->SetGroupText("Sales");
    mOpt->cmdApply_Click();
    // Names first, then departments, then genders.
    QCOMPARE(recordsToPeer(), (QStringList{"NCH  Alicia", "GCH SUPPORT SALES", "GEN  Female"}));
    // The option is stored upper-case, while the announcement and the user's own field read
    // "Female".
    QCOMPARE(option("Gender"), QStringLiteral("FEMALE"));

    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserGender, QStringLiteral("Female"), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->GroupName, QStringLiteral("SALES"), 5000);

    // A run before the local copy has heard the change announces it again;
    // once it has, nothing more goes out.
    ctx.CurrentUser->UserGender = "Male";
    mOpt->cmdApply_Click();
    QCOMPARE(recordsToPeer(), QStringList{"GEN  Female"});
    QTRY_COMPARE_WITH_TIMEOUT(ctx.CurrentUser->UserGender, QStringLiteral("Female"), 5000);
    mOpt->cmdApply_Click();
    QCOMPARE(recordsToPeer(), QStringList());
}

void tst_ApplySettings::addinRegistration_data()
{
    using Outcome = FakeAddinRegistrar::Outcome;
    QTest::addColumn<bool>("library");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("notice");

    QTest::newRow("registered") << true << int(Outcome::Success) << "";
    // Ending within the wait is what counts, not what the entry point returns.
    QTest::newRow("entry point returns an error") << true << int(Outcome::Failure) << "";
    QTest::newRow("entry point missing")
        << true << int(Outcome::Missing) << "Registration failed! Reinstall application";
    // A registrar that hangs fails with the same notice as a missing entry point.
    QTest::newRow("time-out") << true << int(Outcome::Hang)
                              << "Registration failed! Reinstall application";
    // Without the library file no registration is tried at all: the registrar records no call.
    QTest::newRow("no library") << false << int(Outcome::Success)
                                << "Velmora.dll not found! Reinstall application";
}

void tst_ApplySettings::addinRegistration()
{
    QFETCH(bool, library);
    QFETCH(int, outcome);
    QFETCH(QString, notice);
    AppContext &ctx = mCopy->ctx();
    if (library) {
        // Only the file's existence counts; it is created empty.
        QFile dll(ctx.paths.shippedFolder + "/Velmora.dll");
        QVERIFY(dll.open(QIODevice::WriteOnly));
    }
    mCopy->registrar().outcome = FakeAddinRegistrar::Outcome(outcome);

    mOpt->SetPlugIn(1);
    mOpt->cmdApply_Click();

    // Whatever the registration says, the box and the stored option keep the
    // user's choice; a failure shows its message and leaves the link off.
    const bool registered = notice.isEmpty();
    QCOMPARE(mCopy->prompt().texts(), notice.isEmpty() ? QStringList() : QStringList{notice});
    QCOMPARE(option("PlugIn"), QStringLiteral("1"));
    QCOMPARE(mOpt->chkPlugIn.Value, 1);
    // The plug-in link listens only after a registration that succeeded.
    QCOMPARE(ctx.wnsPlugIn->isListening(), registered);
    QCOMPARE(mCopy->registrar().calls, library ? QStringList{"DllRegisterServer"} : QStringList());
    // Applying again with nothing changed asks for no second registration.
    mOpt->cmdApply_Click();
    QCOMPARE(mCopy->registrar().calls.size(), library ? 1 : 0);
    if (!registered)
        return;

    // Unticking unregisters and stops listening.
    mOpt->SetPlugIn(0);
    mOpt->cmdApply_Click();
    QCOMPARE(option("PlugIn"), QStringLiteral("0"));
    QVERIFY(!ctx.wnsPlugIn->isListening());
    QCOMPARE(mCopy->registrar().calls.last(), QStringLiteral("DllUnregisterServer"));
}

void tst_ApplySettings::autostartFollowsTheStartupBox()
{
    AppContext &ctx = mCopy->ctx();
    const QString entry = Autostart::entryPath(ctx.paths.autostartFolder);
    QVERIFY(QFile::exists(entry)); // written by the very first start

    // General option 5 is the start-up box: 0 removes the autostart entry, and 1 writes it again.
    mOpt->SetGenOpt(5, 0);
    mOpt->cmdApply_Click();
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(option("Startup"), QStringLiteral("0"));

    mOpt->SetGenOpt(5, 1);
    mOpt->cmdApply_Click();
    QVERIFY(QFile::exists(entry));
    QCOMPARE(option("Startup"), QStringLiteral("1"));

    // Off and on again before applying: the entry is left as it is.
    QVERIFY(QFile::remove(entry));
    // The entry is removed and the stored value spoiled. Turning the box off and back on before
    // Apply then stores "1" again but does not recreate the entry.
    ctx.settings().SaveSetting("Options", "Startup", "x");
    mOpt->SetGenOpt(5, 0);
    mOpt->SetGenOpt(5, 1);
    mOpt->cmdApply_Click();
    QVERIFY(!QFile::exists(entry));
    QCOMPARE(option("Startup"), QStringLiteral("1"));
}

void tst_ApplySettings::idleDetectionFollowsTheOptions()
{
    AppContext &ctx = mCopy->ctx();
    // Idle choice 2 gives 900 seconds and starts the idle timer.
    mOpt->PickIdle(2);
    mOpt->cmdApply_Click();
    QCOMPARE(ctx.IdleSeconds, 900);
    QVERIFY(ctx.tmrIdle->isEnabled());
    QCOMPARE(option("IdlePeriod"), QStringLiteral("2"));

    // With idle status off the timer stops. The seconds keep their last value even though choice 3
    // is stored.
    mOpt->SetIdle(0);
    mOpt->PickIdle(3);
    mOpt->cmdApply_Click();
    QVERIFY(!ctx.tmrIdle->isEnabled());
    QCOMPARE(ctx.IdleSeconds, 900);
    QCOMPARE(option("IdleStatus"), QStringLiteral("0"));
    QCOMPARE(option("IdlePeriod"), QStringLiteral("3"));
}

void tst_ApplySettings::presetsAreWrittenAndTheEditorLeavesUpdateMode()
{
    AppContext &ctx = mCopy->ctx();
    const QString file = ctx.paths.programFolder + "/VL003.dat";
    mOpt->SetPreMsg("Back in five");
    mOpt->PickKey(int(mOpt->cboKeys.List.indexOf("F2")));
    // Adding a row does not write the preset file; only Apply does.
    QVERIFY(mOpt->cmdPreAdd_Click());
    QVERIFY(!QFile::exists(file));
    mOpt->cmdApply_Click();
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray line = written.readAll();
    QVERIFY2(line.contains("Back in five") && line.contains("F2"), line.constData());
    // A saved run clears the preset frame's Tag.
    QVERIFY(mOpt->fraPreMsg.Tag.isEmpty());

    // A row opened for editing is put back to adding by the next Apply.
    mOpt->lsvPreMsg.Select(0);
    // Double-clicking the first row puts the editor into update mode, shown by a non-empty Tag on
    // the add button.
    mOpt->lsvPreMsg_DblClick();
    QVERIFY(!mOpt->cmdPreAdd.Tag.isEmpty());
    mOpt->cmdApply_Click();
    QVERIFY(mOpt->cmdPreAdd.Tag.isEmpty());
    // Leaving update mode also empties the message box.
    QVERIFY(mOpt->txtPreMsg.Text.isEmpty());
}

VELMORA_TEST(tst_ApplySettings)

#include "tst_ApplySettings.moc"
