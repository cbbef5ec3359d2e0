/*
 * Checks the preferences dialog that SettingsWindows keeps over the frmUserOpt form. Edits in its
 * widgets reach the form at once, and only OK or Apply store them. init stores the display name
 * Alice, runs ModCommon::Main and fetches the dialog once. open shows the dialog through the
 * settings menu entry and waits until it is active, which the focus and keyboard tests need.
 * Filter tests seed the form's user list and call RefreshFilterLists before opening, because the
 * dialog's tree is drawn from the form.
 */
#include "core/ProgramStart.h"
#include "core/frmStart.h"
#include "settings/PresetMessagesPage.h"
#include "settings/SettingsWindows.h"
#include "settings/frmFilterUpdate.h"
#include "settings/frmUserOpt.h"
#include "settings/frmUserOptDialog.h"

#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

// The preferences window over the options: its pages, keyboard page
// switching, OK, Apply, Cancel and the close box, the filter buttons' hooks
// and the shaded preset list.
class tst_OptionsDialog : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pagesFollowTabsAndCtrlTab();
    void presetMenuOpensItsPageAndDisablesApply();
    void buttonsApplyCancelAndHide_data();
    void buttonsApplyCancelAndHide();
    void refusedNameKeepsWindowOpenOnApply();
    void captionClickTogglesItsBox();
    void typedLogFolderIsKept();
    void filterButtonsCallTheEntryDialog_data();
    void filterButtonsCallTheEntryDialog();
    void filterDeleteAsksAndRewritesTheFile();
    void presetListIsShadedOnActivation();
    void entryDialogEditsTheListShownOnTheFiltersPage();

private:
    // Reads one stored Options value, giving "(none)" for a key never written.
    QString option(const QString &key) const
    {
        return mCopy->ctx().settings().GetSetting("Options", key, "(none)");
    }
    void open();

    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<SettingsWindows> mWindows;
    // Point into objects owned by mWindows and the copy; valid from init until cleanup.
    frmUserOptDialog *mDialog = nullptr;
    frmUserOpt *mOpt = nullptr;
};

void tst_OptionsDialog::init()
{
    mCopy = std::make_unique<TestCopy>();
    AppContext &ctx = mCopy->ctx();
    // A stored name lets the tests tell a stored edit (Alicia) from an untouched one (Alice).
    ctx.settings().SaveSetting("Options", "DisplayName", "Alice");
    QVERIFY(ModCommon::Main(ctx));
    mOpt = &UserOptForm(ctx);
    mWindows = std::make_unique<SettingsWindows>(ctx);
    mDialog = mWindows->OptionsDialog();
    QVERIFY(mDialog);
}

void tst_OptionsDialog::cleanup()
{
    mWindows.reset();
    mCopy->ctx().startForm->Form_Unload();
    mCopy.reset();
}

void tst_OptionsDialog::open()
{
    mWindows->mnuSettings_Click();
    // Keyboard events below go to the focus widget, which the window holds only once it is active.
    QVERIFY(QTest::qWaitForWindowActive(mDialog));
}

void tst_OptionsDialog::pagesFollowTabsAndCtrlTab()
{
    open();
    QCOMPARE(mDialog->windowTitle(), QStringLiteral("Velmora - Preferences"));
    // The display page comes first, with Apply off.
    QCOMPARE(mDialog->ShownPage(), int(frmUserOptDialog::DisplayOptions));
    QVERIFY(!mDialog->cmdApply->isEnabled());

    // Ctrl+Tab steps on from wherever the focus is, and wraps after the last page.
    mDialog->txtDispName->setFocus();
    // Starting from the display page, numbered 1, five steps visit pages 2 to 5 and then wrap back
    // to 1.
    QList<int> seen;
    for (int i = 0; i < 5; ++i) {
        // Sent to whatever holds the focus, as each page switch moves it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        seen << mDialog->ShownPage();
    }
    QCOMPARE(seen, (QList<int>{2, 3, 4, 5, 1}));

    // The Filters page always starts on its users list.
    mDialog->SelectTab(frmUserOptDialog::Filters);
    mDialog->tbsFilterList->setCurrentIndex(1);
    mDialog->SelectTab(frmUserOptDialog::Other);
    mDialog->SelectTab(frmUserOptDialog::Filters);
    QCOMPARE(mDialog->tbsFilterList->currentIndex(), 0);

    // Opening it again while it is open keeps the page shown.
    mWindows->mnuSettings_Click();
    QCOMPARE(mDialog->ShownPage(), int(frmUserOptDialog::Filters));
}

void tst_OptionsDialog::presetMenuOpensItsPageAndDisablesApply()
{
    open();
    mDialog->SelectTab(frmUserOptDialog::Other);
    // Ticking a box on the Other page enables Apply. Opening the preset page through its menu
    // entry turns Apply off again, while the window stays shown.
    QTest::mouseClick(mDialog->ChkGenOpt[2], Qt::LeftButton);
    QVERIFY(mDialog->cmdApply->isEnabled());
    mWindows->mnuPreSettings_Click();
    QCOMPARE(mDialog->ShownPage(), int(frmUserOptDialog::PresetMessages));
    QVERIFY(!mDialog->cmdApply->isEnabled());
    QVERIFY(mDialog->isVisible());

    // The same entry as the conversation windows' preset menus carry it
    // (chat tool bar, edit menu): hidden window, another page, and back.
    mDialog->SelectTab(frmUserOptDialog::Other);
    mDialog->hide();
    QMenu menu;
    // The menu's message callback is left empty; only the Settings entry is used.
    mOpt->FillPresetMenu(menu, [](const QString &, const QString &) {});
    QAction *settings = nullptr;
    for (QAction *a : menu.actions()) {
        if (a->text() == "&Settings")
            settings = a;
    }
    QVERIFY(settings);
    // Triggering it shows the hidden window again, on the preset page.
    settings->trigger();
    QVERIFY(mDialog->isVisible());
    QCOMPARE(mDialog->ShownPage(), int(frmUserOptDialog::PresetMessages));
}

void tst_OptionsDialog::buttonsApplyCancelAndHide_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("visible");

    // Apply and OK store Alicia, and only Apply keeps the window shown. Cancel, Escape and the
    // close box store nothing and roll both the form and the dialog back to Alice.
    QTest::newRow("apply") << "apply"
                           << "Alicia"
                           << "Alicia" << true;
    QTest::newRow("ok") << "ok"
                        << "Alicia"
                        << "Alicia" << false;
    QTest::newRow("cancel") << "cancel"
                            << "Alice"
                            << "Alice" << false;
    QTest::newRow("escape") << "escape"
                            << "Alice"
                            << "Alice" << false;
    QTest::newRow("close box") << "close"
                               << "Alice"
                               << "Alice" << false;
}

void tst_OptionsDialog::buttonsApplyCancelAndHide()
{
    QFETCH(QString, action);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, visible);

    open();
    mDialog->txtDispName->selectAll();
    QTest::keyClicks(mDialog->txtDispName, "Alicia");
    // Each key goes through to the options form at once, before any button is pressed.
    QCOMPARE(mOpt->txtDispName.Text, QStringLiteral("Alicia"));
    QVERIFY(mDialog->cmdApply->isEnabled());

    // For the close box, close() returns false: the close event is refused and the window is
    // hidden instead, so the same dialog serves the next opening.
    if (action == "apply")
        QTest::mouseClick(mDialog->cmdApply, Qt::LeftButton);
    else if (action == "ok")
        QTest::mouseClick(mDialog->cmdOk, Qt::LeftButton);
    else if (action == "cancel")
        QTest::mouseClick(mDialog->cmdCancel, Qt::LeftButton);
    else if (action == "escape")
        QTest::keyClick(mDialog->txtDispName, Qt::Key_Escape);
    else
        QVERIFY(!mDialog->close());

    QCOMPARE(option("DisplayName"), stored);
    QCOMPARE(mOpt->txtDispName.Text, shown);
    QCOMPARE(mDialog->txtDispName->text(), shown);
    QCOMPARE(mDialog->isVisible(), visible);
    // The window stays for the next opening, whatever closed it.
    QCOMPARE(mWindows->OptionsDialog(), mDialog);
}

void tst_OptionsDialog::refusedNameKeepsWindowOpenOnApply()
{
    open();
    mDialog->SelectTab(frmUserOptDialog::DisplayOptions);
    mDialog->txtDispName->selectAll();
    QTest::keyClicks(mDialog->txtDispName, "Al@ice");
    // Apply takes the focus first, so the test can see the refusal move it back to the name box.
    mDialog->cmdApply->setFocus();
    QTest::mouseClick(mDialog->cmdApply, Qt::LeftButton);
    QCOMPARE(mCopy->prompt().texts(), QStringList{"Invalid charater found in Display Name"});
    QVERIFY(mDialog->isVisible());
    // Apply stays on, since the refused edit is still pending.
    QVERIFY(mDialog->cmdApply->isEnabled());
    QTRY_VERIFY(mDialog->txtDispName->hasFocus());

    // OK hides the window all the same; the name stays refused.
    QTest::mouseClick(mDialog->cmdOk, Qt::LeftButton);
    QVERIFY(!mDialog->isVisible());
    // OK does not store the refused name either; Alice stays stored.
    QCOMPARE(option("DisplayName"), QStringLiteral("Alice"));
}

void tst_OptionsDialog::typedLogFolderIsKept()
{
    open();
    mDialog->SelectTab(frmUserOptDialog::Other);
    // A folder under the copy's data folder with a blank in its name, typed in full.
    const QString folder = mCopy->ctx().paths.dataFolder + "/typed logs";
    mDialog->txtLogPath->selectAll();
    QTest::keyClicks(mDialog->txtLogPath, folder);
    QVERIFY(mDialog->cmdApply->isEnabled());
    // A later edit on the same page redraws it from the options; the typed text stays.
    QTest::mouseClick(mDialog->lblGenOpt[4], Qt::LeftButton);
    QCOMPARE(mDialog->txtLogPath->text(), folder);
    QTest::mouseClick(mDialog->cmdOk, Qt::LeftButton);
    QCOMPARE(option("LogPath"), folder);
    QCOMPARE(mOpt->txtLogPath.Text, folder);
}

void tst_OptionsDialog::captionClickTogglesItsBox()
{
    open();
    mDialog->SelectTab(frmUserOptDialog::Other);
    const bool before = mDialog->ChkGenOpt[4]->isChecked();
    // A click on the caption flips its box and marks the Other page changed through
    // fraOtherOpt.Tag.
    QTest::mouseClick(mDialog->lblGenOpt[4], Qt::LeftButton);
    QCOMPARE(mDialog->ChkGenOpt[4]->isChecked(), !before);
    QCOMPARE(mOpt->fraOtherOpt.Tag, QStringLiteral("1"));
    // Label32 is the caption of the idle box; after its click, chkIdle reads 0 in the form and is
    // unticked in the dialog.
    QTest::mouseClick(mDialog->Label32, Qt::LeftButton);
    QCOMPARE(mOpt->chkIdle.Value, 0);
    QVERIFY(!mDialog->chkIdle->isChecked());

    QTest::mouseClick(mDialog->cmdOk, Qt::LeftButton);
    // GenPlaysound stores the flipped state of box 4 as 0 or 1, so a box ticked before gives "0".
    QCOMPARE(option("GenPlaysound"), before ? QStringLiteral("0") : QStringLiteral("1"));
    QCOMPARE(option("IdleStatus"), QStringLiteral("0"));
}

void tst_OptionsDialog::filterButtonsCallTheEntryDialog_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<int>("selected"); // -1: none
    QTest::addColumn<QString>("expected");

    // Each request carries a mode and an index. Add always sends -1, while edit and Enter send the
    // current row. With no row selected, edit and Enter send nothing, but Enter in the empty group
    // list adds, as "Group -1".
    QTest::newRow("add") << "add" << -1 << "User -1";
    QTest::newRow("edit") << "edit" << 1 << "User 1";
    QTest::newRow("edit, none selected") << "edit" << -1 << "";
    QTest::newRow("enter edits") << "enter" << 0 << "User 0";
    QTest::newRow("enter, none selected") << "enter" << -1 << "";
    QTest::newRow("double click") << "double" << 1 << "User 1";
    QTest::newRow("group add") << "groupAdd" << -1 << "Group -1";
    QTest::newRow("enter in empty group list adds") << "groupEnter" << -1 << "Group -1";
}

void tst_OptionsDialog::filterButtonsCallTheEntryDialog()
{
    QFETCH(QString, use);
    QFETCH(int, selected);
    QFETCH(QString, expected);

    // Seeds the form's user list with two entries and redraws the dialog's tree from it.
    mOpt->lsvFilterUsers.Add("ANN@PC1", "False");
    mOpt->lsvFilterUsers.Add("BEN@PC2", "True");
    mDialog->RefreshFilterLists();
    QStringList calls;
    // In place of the entry dialog: only the request is counted.
    QObject::disconnect(mDialog, &frmUserOptDialog::ShowFilterUpdate, nullptr, nullptr);
    QObject::connect(mDialog, &frmUserOptDialog::ShowFilterUpdate, mDialog,
                     [&](const QString &mode, int entry) {
                         calls << QStringLiteral("%1 %2").arg(mode).arg(entry);
                     });
    open();
    mDialog->SelectTab(frmUserOptDialog::Filters);
    QTreeWidget *users = mDialog->lsvFilterUsers;
    QCOMPARE(users->topLevelItemCount(), 2);
    if (selected >= 0)
        users->setCurrentItem(users->topLevelItem(selected));
    else
        users->clearSelection();

    // The user list gets Return and the group list the keypad's Enter, so both keys are covered.
    // The double click is emitted as the tree's own signal, so no screen position is needed.
    if (use == "add")
        QTest::mouseClick(mDialog->cmdUsrAdd, Qt::LeftButton);
    else if (use == "edit")
        QTest::mouseClick(mDialog->cmdUsrEdit, Qt::LeftButton);
    else if (use == "enter")
        QTest::keyClick(users, Qt::Key_Return);
    else if (use == "double")
        emit users->itemDoubleClicked(users->topLevelItem(selected), 0);
    else if (use == "groupAdd")
        QTest::mouseClick(mDialog->cmdGrpAdd, Qt::LeftButton);
    else
        QTest::keyClick(mDialog->lsvFilterGrps, Qt::Key_Enter);

    QCOMPARE(calls, expected.isEmpty() ? QStringList() : QStringList{expected});
    // A double click on a user also enables Apply.
    QCOMPARE(mDialog->cmdApply->isEnabled(), use == "double");
}

void tst_OptionsDialog::filterDeleteAsksAndRewritesTheFile()
{
    mOpt->lsvFilterUsers.Add("ANN@PC1", "False");
    mOpt->lsvFilterUsers.Add("BEN@PC2", "True");
    mDialog->RefreshFilterLists();
    open();
    mDialog->SelectTab(frmUserOptDialog::Filters);
    QTreeWidget *users = mDialog->lsvFilterUsers;
    users->setCurrentItem(users->topLevelItem(0));

    // With the first question answered No, the Delete key removes nothing. The button's later
    // question is not scripted No, so the first row goes.
    mCopy->prompt().script(PromptService::Answer::No);
    QTest::keyClick(users, Qt::Key_Delete);
    QCOMPARE(users->topLevelItemCount(), 2);

    QTest::mouseClick(mDialog->cmdUsrDel, Qt::LeftButton);
    QCOMPARE(users->topLevelItemCount(), 1);
    QCOMPARE(users->topLevelItem(0)->text(0), QStringLiteral("BEN@PC2"));
    // After the deletion the filter file is rewritten with the remaining entry only, as name|value
    // ending in CRLF.
    QFile file(mCopy->ctx().paths.programFolder + "/VL001.dat");
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("BEN@PC2|True\r\n"));
}

void tst_OptionsDialog::presetListIsShadedOnActivation()
{
    // SetPresetPage hands the dialog a bare page and list, so shading can be checked without the
    // preset editor.
    auto *page = new QWidget;
    auto *list = new QTreeWidget(page);
    mDialog->SetPresetPage(page, list);
    open();
    // Polled, since the shading is applied when the window is activated, not when it is shown.
    QTRY_VERIFY(list->alternatingRowColors());
    QCOMPARE(list->palette().color(QPalette::Base), QColor(255, 254, 249));
    QCOMPARE(list->palette().color(QPalette::AlternateBase), QColor(230, 239, 247));

    // Turned off behind its back, it comes back with the next activation.
    list->setAlternatingRowColors(false);
    // Another window takes activation, so that the dialog is activated once more.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    mDialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mDialog));
    QTRY_VERIFY(list->alternatingRowColors());
}

void tst_OptionsDialog::entryDialogEditsTheListShownOnTheFiltersPage()
{
    // The preferences window carries the preset editor's own page.
    QVERIFY(mDialog->findChild<PresetMessagesPage *>());

    mOpt->lsvFilterUsers.Add("ANN@PC1", "False");
    mDialog->RefreshFilterLists();
    open();
    mDialog->SelectTab(frmUserOptDialog::Filters);
    // With no receiver cut off, emitting ShowFilterUpdate reaches the dialog's own handler, which
    // opens a frmFilterUpdate as its child.
    mDialog->ShowFilterUpdate("User", 0);
    auto *entry = mDialog->findChild<frmFilterUpdate *>();
    QVERIFY(entry);
    // Polled for up to five seconds, since the entry dialog may be shown only once events are
    // processed.
    QTRY_VERIFY_WITH_TIMEOUT(entry->isVisible(), 5000);
    // OK on user 0 keeps the list at one row. A following add request shows the entry dialog
    // again, and the list still has one row while it is open.
    entry->cmdOK_Click();
    mDialog->ShowFilterUpdate("User", -1);
    QVERIFY(mDialog->findChild<frmFilterUpdate *>()->isVisible());
    QCOMPARE(mDialog->lsvFilterUsers->topLevelItemCount(), 1);
}

VELMORA_TEST(tst_OptionsDialog)
#include "tst_OptionsDialog.moc"
