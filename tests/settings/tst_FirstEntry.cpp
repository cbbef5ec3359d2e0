/*
 * Checks the profile dialog that SettingsWindows shows. It types into and clicks frmFirstEntry's
 * widgets through QTest, then reads the result back from the stored settings, the frmUserOpt form
 * and the scripted prompt. init starts a fresh TestCopy through ModCommon::Main and builds a
 * SettingsWindows over its context. showProfile asks SettingsWindows to show the dialog in a given
 * mode and returns the instance it keeps, so a second call while it is open hands back the same
 * pointer. The first-start test builds a TestCopy of its own with a RecordingMainWindow, so it can
 * see whether Main asked for the dialog.
 */
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "platform/SingleInstance.h"
#include "settings/SettingsWindows.h"
#include "settings/frmFirstEntry.h"
#include "settings/frmUserOpt.h"
#include "settings/frmUserOptDialog.h"

#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

// The profile dialog: shown on the first start only, its own checks of
// the display name, and OK as the options' own OK.
class tst_FirstEntry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void shownOnTheFirstStartOnly_data();
    void shownOnTheFirstStartOnly();
    void groupBoxCompletesTypedText_data();
    void groupBoxCompletesTypedText();
    void okAppliesAsTheOptionsWould();
    void nameChecks_data();
    void nameChecks();
    void takenNameShowsTheCurrentProfile();
    void cancelStoresNothing_data();
    void cancelStoresNothing();

private:
    // Reads one stored value, giving "(none)" for a key never written, so an absent setting can be
    // told from an empty one.
    QString setting(const QString &section, const QString &key) const
    {
        return mCopy->ctx().settings().GetSetting(section, key, "(none)");
    }
    frmFirstEntry *showProfile(int mode);

    // Rebuilt by init before every test function and data row, so no dialog or setting carries
    // over from one to the next.
    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<SettingsWindows> mWindows;
};

void tst_FirstEntry::init()
{
    mCopy = std::make_unique<TestCopy>();
    // Main must succeed on the context before SettingsWindows is built over it.
    QVERIFY(ModCommon::Main(mCopy->ctx()));
    mWindows = std::make_unique<SettingsWindows>(mCopy->ctx());
}

void tst_FirstEntry::cleanup()
{
    // The windows go first, then the start form is unloaded, and only then is the copy they were
    // built on destroyed.
    mWindows.reset();
    mCopy->ctx().startForm->Form_Unload();
    mCopy.reset();
}

frmFirstEntry *tst_FirstEntry::showProfile(int mode)
{
    mWindows->ShowProfileDialog(mode);
    return mWindows->ProfileDialog();
}

void tst_FirstEntry::shownOnTheFirstStartOnly_data()
{
    QTest::addColumn<QString>("firstRun");
    QTest::addColumn<bool>("shown");
    // An empty value means FirstRun is never saved before Main runs, as on a copy never started.
    QTest::newRow("first start") << "" << true;
    QTest::newRow("later start") << "Ok" << false;
}

void tst_FirstEntry::shownOnTheFirstStartOnly()
{
    QFETCH(QString, firstRun);
    QFETCH(bool, shown);
    // A separate copy with its own options, so the recording main window can be set on its context
    // before Main runs.
    TestCopy::Options own;
    own.hostNumber = 4;
    TestCopy copy(own);
    AppContext &ctx = copy.ctx();
    RecordingMainWindow main;
    ctx.setMainWindow(&main);
    if (!firstRun.isEmpty())
        ctx.settings().SaveSetting("Settings", "FirstRun", firstRun);
    QVERIFY(ModCommon::Main(ctx));
    // Main asks the main window for the dialog in mode 0 only when no FirstRun was stored.
    QCOMPARE(main.calls.contains("ShowProfileDialog 0"), shown);
    // Done as soon as it is shown, whatever the user then does with it: in
    // the file once the file writers have written what they were given.
    copy.settleWrites();
    // A fresh SettingsStore over the config file reads what is on disk, not what the context's
    // settings hold in memory.
    QCOMPARE(SettingsStore(ctx.paths.configFile).GetSetting("Settings", "FirstRun", "(none)"),
             QStringLiteral("Ok"));
    ctx.startForm->Form_Unload();

    // Clearing the recorded calls, the start form and the single-instance guard lets Main run a
    // second time on the same context; FirstRun is Ok by now, so the dialog must not be asked for.
    main.calls.clear();
    ctx.startForm.reset();
    ctx.singleInstance.reset();
    QVERIFY(ModCommon::Main(ctx));
    QVERIFY(!main.calls.contains("ShowProfileDialog 0"));
    ctx.startForm->Form_Unload();
    // Detaches the recording main window before it goes out of scope.
    ctx.setMainWindow(nullptr);
}

void tst_FirstEntry::groupBoxCompletesTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    // The box upper-cases the first typed letter and, when one of its entries starts with the
    // text, completes to it and selects the rest: "mark" gives Marketing with "eting" selected.
    // With no matching entry, as for "mx" or "m " with its trailing blank, the text stays as typed
    // and nothing is selected.
    QTest::newRow("one letter") << "m"
                                << "Marketing"
                                << "arketing";
    QTest::newRow("word") << "mark"
                          << "Marketing"
                          << "eting";
    QTest::newRow("second letter picks another") << "st"
                                                 << "Stores"
                                                 << "ores";
    QTest::newRow("no entry") << "mx"
                              << "Mx"
                              << "";
    QTest::newRow("blank is typed") << "m "
                                    << "M "
                                    << "";
}

void tst_FirstEntry::groupBoxCompletesTypedText()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    frmFirstEntry *profile = showProfile(0);
    QVERIFY(profile);
    // Clears the default group (Administration) so the keys start from an empty edit.
    profile->cboGroups->lineEdit()->clear();
    // Keys reach the box that has the focus, which hands them to its line edit.
    QTest::keyClicks(profile->cboGroups, typed);
    QCOMPARE(profile->cboGroups->currentText(), text);
    QCOMPARE(profile->cboGroups->lineEdit()->selectedText(), selected);
    profile->close();
}

void tst_FirstEntry::okAppliesAsTheOptionsWould()
{
    // The options form is the one OK applies through; the preferences dialog is fetched only to
    // show that it stays hidden.
    frmUserOpt &options = UserOptForm(mCopy->ctx());
    frmUserOptDialog *prefs = mWindows->OptionsDialog();
    frmFirstEntry *profile = showProfile(0);
    QVERIFY(profile);
    QCOMPARE(profile->windowTitle(), QStringLiteral("User Details - Velmora"));
    QCOMPARE(profile->cboGroups->currentText(), QStringLiteral("Administration"));
    // Each click on chkPlugIn flips whether pctXp3 is enabled, so two clicks leave the add-in off
    // again.
    QVERIFY(!profile->pctXp3->isEnabled());
    QTest::mouseClick(profile->chkPlugIn, Qt::LeftButton);
    QVERIFY(profile->pctXp3->isEnabled());
    QTest::mouseClick(profile->chkPlugIn, Qt::LeftButton);
    QVERIFY(!profile->pctXp3->isEnabled());
    // The toolbar choice goes over even with the add-in left off.
    profile->optPlugin[1]->setChecked(true);

    QTest::keyClicks(profile->txtNickName, "carol");
    profile->cboGroups->setEditText("support desk");
    profile->cboGender->setCurrentIndex(1);
    // The QPointer turns null when the dialog is deleted, which is how the test sees OK close and
    // destroy it.
    QPointer<frmFirstEntry> gone = profile;
    QTest::mouseClick(profile->cmdOK, Qt::LeftButton);

    // Polled, since the deletion can come only once the event loop runs.
    QTRY_VERIFY(!gone);
    // Stored forms differ from typed ones: "carol" is stored as Carol, the group and the gender
    // (index 1) in upper case, while the options form's tag keeps the group as "Support desk".
    QCOMPARE(setting("Options", "DisplayName"), QStringLiteral("Carol"));
    QCOMPARE(setting("Options", "GroupName"), QStringLiteral("SUPPORT DESK"));
    QCOMPARE(setting("Options", "Gender"), QStringLiteral("FEMALE"));
    QCOMPARE(setting("Options", "ToolBar"), QStringLiteral("1"));
    QCOMPARE(setting("Settings", "FirstRun"), QStringLiteral("Ok"));
    QCOMPARE(options.cboGrps.Tag, QStringLiteral("Support desk"));
    // Apply is off again after OK, as after the options' own OK.
    QVERIFY(!options.cmdApply.Enabled);
    // The options were applied while their window stayed hidden.
    QVERIFY(!prefs->isVisible());
    QVERIFY(mCopy->prompt().texts().isEmpty());
}

void tst_FirstEntry::nameChecks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notice");

    // " dave " is refused even with its blanks and lower case, because it clashes with the other
    // user Dave; "alice" matches only the current user's own ALICE and passes.
    QTest::newRow("@ refused") << "ca@rol"
                               << "Invalid charater found in Display Name";
    QTest::newRow("another user's name") << " dave "
                                         << "Display Name already exists";
    QTest::newRow("our own name passes") << "alice"
                                         << "";
    QTest::newRow("empty passes") << ""
                                  << "";
}

void tst_FirstEntry::nameChecks()
{
    QFETCH(QString, name);
    QFETCH(QString, notice);

    AppContext &ctx = mCopy->ctx();
    // The current user is ALICE and another user, Dave, is added at test host 5, so a name can
    // clash either with someone else or with oneself.
    ctx.CurrentUser->setNickName("ALICE");
    auto dave = std::make_shared<clsUser>();
    dave->HostIp = TestNetwork::address(5);
    dave->setNickName("Dave");
    ctx.Users.add(dave->HostIp, dave);

    QPointer<frmFirstEntry> profile = showProfile(0);
    QTest::keyClicks(profile->txtNickName, name);
    QTest::mouseClick(profile->cmdOK, Qt::LeftButton);
    // Each refusal raises exactly one notice, and a passing name raises none.
    QCOMPARE(mCopy->prompt().texts(), notice.isEmpty() ? QStringList() : QStringList{notice});
    if (notice.isEmpty()) {
        QTRY_VERIFY(!profile);
        return;
    }
    // On refusal the dialog stays open and the focus goes back to the name box, which is polled
    // because it may come only after the notice.
    QVERIFY(profile->isVisible());
    QTRY_VERIFY(profile->txtNickName->hasFocus());
}

void tst_FirstEntry::takenNameShowsTheCurrentProfile()
{
    AppContext &ctx = mCopy->ctx();
    // The profile is kept in upper case, which the dialog shows with only the first letter
    // upper-cased.
    ctx.CurrentUser->setNickName("ALICE SMITH");
    ctx.CurrentUser->GroupName = "SALES";
    ctx.CurrentUser->UserGender = "Female";
    UserOptForm(ctx).SetPlugIn(1);
    UserOptForm(ctx).PickToolbar(1);

    // kNameTaken is mode 2; the dialog is filled from the current user and the options, so ALICE
    // SMITH shows as "Alice smith" and SALES as "Sales".
    frmFirstEntry *profile = showProfile(frmFirstEntry::kNameTaken);
    QCOMPARE(profile->mMode, 2);
    QCOMPARE(profile->txtNickName->text(), QStringLiteral("Alice smith"));
    QCOMPARE(profile->cboGroups->currentText(), QStringLiteral("Sales"));
    QCOMPARE(profile->cboGender->currentText(), QStringLiteral("Female"));
    QVERIFY(profile->chkPlugIn->isChecked());
    QVERIFY(profile->optPlugin[1]->isChecked());
    QVERIFY(profile->pctXp3->isEnabled());

    // A second clash while it is open keeps what was typed.
    profile->txtNickName->setText("Alice S");
    // Showing it again while it is open returns the same dialog and does not refill its fields.
    QCOMPARE(showProfile(2), profile);
    QCOMPARE(profile->txtNickName->text(), QStringLiteral("Alice S"));
}

void tst_FirstEntry::cancelStoresNothing_data()
{
    QTest::addColumn<QString>("how");
    // All three ways out behave alike: no display name is stored and the options form stays empty.
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close box") << "close";
}

void tst_FirstEntry::cancelStoresNothing()
{
    QFETCH(QString, how);
    // Held in a QPointer so its deletion can be polled below.
    QPointer<frmFirstEntry> profile = showProfile(0);
    QTest::keyClicks(profile->txtNickName, "carol");
    if (how == "cancel")
        QTest::mouseClick(profile->cmdCancel, Qt::LeftButton);
    else if (how == "escape")
        QTest::keyClick(profile->txtNickName, Qt::Key_Escape);
    else
        profile->close();
    // The dialog is gone: the next showing starts afresh.
    QTRY_VERIFY(!profile);
    // "(none)" means the display name was never written at all.
    QCOMPARE(setting("Options", "DisplayName"), QStringLiteral("(none)"));
    // The first run was done when the profile was first shown; Cancel keeps it so.
    QCOMPARE(setting("Settings", "FirstRun"), QStringLiteral("Ok"));
    // The typed "carol" never reached the options form either.
    QCOMPARE(UserOptForm(mCopy->ctx()).txtDispName.Text, QString());
}

VELMORA_TEST(tst_FirstEntry)
#include "tst_FirstEntry.moc"
