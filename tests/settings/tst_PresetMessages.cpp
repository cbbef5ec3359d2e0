/*
 * Tests the preset message feature of the options form by driving frmUserOpt's editor handlers
 * with scripted steps, then comparing the list rows, the menu captions and the prompts shown with
 * expected lists. Each test gets a fresh SettingsTestCopy whose load() hands back the form that
 * mOpt points at. Other tests write and read the list's program file, check the notice and mark
 * left by a failed write, and type into PresetMessagesPage. They also trigger the actions that
 * FillPresetMenu builds.
 */
#include "settings/PresetMessagesPage.h"

#include "SettingsTestCopy.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

// Preset messages: the editor's add, update and delete, the list's file, and
// the menu every conversation window shows.
class tst_PresetMessages : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void editorKeepsListAndMenuInStep_data();
    void editorKeepsListAndMenuInStep();
    void fileRoundTripsAndStopsAtABadLine();
    void failedWriteIsReportedAndStaysMarked();
    void charactersThatBreakTheFileAreRefused();
    void menuHandsThePickedPresetOn();
    void pageShowsAndEditsTheList();

private:
    void run(const QStringList &steps);
    QStringList rows() const;
    QStringList captions() const;

    std::unique_ptr<SettingsTestCopy> mCopy;
    // Points at the form returned by mCopy->load(). A test that rewrites the program file loads
    // again and repoints it.
    frmUserOpt *mOpt = nullptr;
};

void tst_PresetMessages::init()
{
    mCopy = std::make_unique<SettingsTestCopy>();
    mOpt = &mCopy->load();
}

void tst_PresetMessages::cleanup()
{
    // mOpt points at the form that load() returned, so it is cleared before the copy it came from
    // is released.
    mOpt = nullptr;
    mCopy.reset();
}

// Steps: "type:text", "key:shortcut", "ime:Yes|No", "add", "edit:row", "del:row",
// "no" (the next question is answered No), "cancel".
void tst_PresetMessages::run(const QStringList &steps)
{
    for (const QString &step : steps) {
        // The verb is the text before the first colon and the argument is everything after it. For
        // example, "key:Ctrl+D" gives "key" and "Ctrl+D", and a step with no colon gives an empty
        // argument.
        const QString verb = step.section(QLatin1Char(':'), 0, 0);
        const QString arg = step.section(QLatin1Char(':'), 1);
        // "key" and "ime" turn their text into an index in the combo's list, and a text not in
        // that list gives -1. "no" only scripts the next answer, so it must come before the step
        // that asks the question.
        if (verb == QLatin1String("type"))
            mOpt->SetPreMsg(arg);
        else if (verb == QLatin1String("key"))
            mOpt->PickKey(int(mOpt->cboKeys.List.indexOf(arg)));
        else if (verb == QLatin1String("ime"))
            mOpt->PickIme(int(mOpt->cboIme.List.indexOf(arg)));
        else if (verb == QLatin1String("add"))
            mOpt->cmdPreAdd_Click();
        else if (verb == QLatin1String("edit")) {
            // The row is selected before the double click or delete handler runs, and those
            // handlers are called with that row current. A non-numeric argument becomes row 0.
            mOpt->lsvPreMsg.Select(arg.toInt());
            mOpt->lsvPreMsg_DblClick();
        } else if (verb == QLatin1String("del")) {
            mOpt->lsvPreMsg.Select(arg.toInt());
            mOpt->cmdPreDel_Click();
        } else if (verb == QLatin1String("no"))
            mCopy->prompt().script(PromptService::Answer::No);
        else if (verb == QLatin1String("cancel"))
            mOpt->cmdCancel_Click();
        else
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
    }
}

// Builds one string per list row, with fields joined by '|' in the order text, shortcut, instant,
// menu index, matching the data table's rows column.
QStringList tst_PresetMessages::rows() const
{
    QStringList out;
    for (qsizetype i = 0; i < mOpt->lsvPreMsg.count(); ++i) {
        const PresetList::ListItem &r = mOpt->lsvPreMsg.item(i);
        out << QStringList{r.Text, r.Shortcut, r.Instant, r.Index}.join(QLatin1Char('|'));
    }
    return out;
}

// Walks menu indices from 1 to HighestIndex and keeps only loaded entries, so the gap a deleted
// entry leaves is skipped. Index 0 is never read.
QStringList tst_PresetMessages::captions() const
{
    QStringList out;
    for (int i = 1; i <= mOpt->mnuPreMsg.HighestIndex(); ++i) {
        if (mOpt->mnuPreMsg.IsLoaded(i))
            out << QString::number(i) + QLatin1Char('=') + mOpt->mnuPreMsg.Caption(i);
    }
    return out;
}

void tst_PresetMessages::editorKeepsListAndMenuInStep_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows");     // text|shortcut|instant|menu index
    QTest::addColumn<QStringList>("captions"); // menu index=caption
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("mode"); // the Add button's caption afterwards
    QTest::addColumn<bool>("marked");  // the page waits for Apply

    // The add-mode row expects the shortcut spelled "Ctrl+d" in this notice, while the list itself
    // shows "Ctrl+D".
    const QString exists = QStringLiteral("Shortcut [%1] already exists!Please specify another "
                                          "shortcut.");
    // The first add has no ime step and stores Yes, while the second stores No. Menu indices start
    // at 1.
    QTest::newRow("two added") << QStringList{"type:Hi",    "key:F2", "add", "type:Bye",
                                              "key:Ctrl+D", "ime:No", "add"}
                               << QStringList{"Hi|F2|Yes|1", "Bye|Ctrl+D|No|2"}
                               << QStringList{"1=Hi (F2)", "2=Bye (Ctrl+D)"} << QStringList()
                               << "&Add" << true;
    // Blank text adds no row and shows no notice, yet the page is still marked for Apply.
    QTest::newRow("blanks only") << QStringList{"type:   ", "key:F2", "add"} << QStringList()
                                 << QStringList() << QStringList() << "&Add" << true;
    // A missing shortcut shows a notice and leaves the page unmarked.
    QTest::newRow("no shortcut") << QStringList{"type:Hi", "add"} << QStringList() << QStringList()
                                 << QStringList{"Please specify a shortcut!"} << "&Add" << false;
    QTest::newRow("shortcut taken, add mode")
        << QStringList{"type:Hi", "key:Ctrl+D", "add", "type:Yo", "key:Ctrl+D", "add"}
        << QStringList{"Hi|Ctrl+D|Yes|1"} << QStringList{"1=Hi (Ctrl+D)"}
        << QStringList{exists.arg("Ctrl+d")} << "&Add" << true;
    // edit:0 enters update mode, and the next add press rewrites that row in place. The row keeps
    // menu index 1 and the button returns to &Add.
    QTest::newRow("update keeps its shortcut")
        << QStringList{"type:Hi", "key:F2", "add", "edit:0", "type:Hello", "ime:No", "add"}
        << QStringList{"Hello|F2|No|1"} << QStringList{"1=Hello (F2)"} << QStringList() << "&Add"
        << true;
    // F2 already belongs to row 0, so the update is refused. Both rows stay as they were and the
    // button still reads &Update.
    QTest::newRow("update to another row's shortcut")
        << QStringList{"type:A", "key:F2", "add",    "type:B", "key:F3",
                       "add",    "edit:1", "key:F2", "add"}
        << QStringList{"A|F2|Yes|1", "B|F3|Yes|2"} << QStringList{"1=A (F2)", "2=B (F3)"}
        << QStringList{exists.arg("F2")} << "&Update" << true;
    QTest::newRow("update to a new shortcut keeps place and entry")
        << QStringList{"type:A", "key:F2", "add",    "type:B",  "key:F3", "add", "type:C",
                       "key:F4", "add",    "edit:1", "type:B2", "key:F5", "add"}
        << QStringList{"A|F2|Yes|1", "B2|F5|Yes|2", "C|F4|Yes|3"}
        << QStringList{"1=A (F2)", "2=B2 (F5)", "3=C (F4)"} << QStringList() << "&Add" << true;
    // After del:1 the list is A, C and edit:1 picks C, which keeps menu index 3. D then gets index
    // 4, not 3, so indices freed by a delete are not reused.
    QTest::newRow("after a delete a later row updates its own entry")
        << QStringList{"type:A",  "key:F2", "add",    "type:B", "key:F3", "add",
                       "type:C",  "key:F4", "add",    "del:1",  "edit:1", "type:C2",
                       "ime:Yes", "add",    "type:D", "key:F6", "add"}
        << QStringList{"A|F2|Yes|1", "C2|F4|Yes|3", "D|F6|Yes|4"}
        << QStringList{"1=A (F2)", "3=C2 (F4)", "4=D (F6)"} << QStringList{} << "&Add" << true;
    // Deleting a row while another is being updated leaves update mode, so
    // the next press adds rather than writing over whatever row now stands
    // at the old position. The emptied Instant box stores "False".
    QTest::newRow("update after delete")
        << QStringList{"type:A", "key:F2", "add",    "type:B", "key:F3", "add",
                       "edit:1", "del:0",  "type:X", "key:F6", "add"}
        << QStringList{"B|F3|Yes|2", "X|F6|False|3"} << QStringList{"2=B (F3)", "3=X (F6)"}
        << QStringList() << "&Add" << true;
    // The scripted No answers the delete question, so the row survives. The page is marked only
    // because of the earlier add.
    QTest::newRow("delete answered No")
        << QStringList{"type:A", "key:F2", "add", "no", "del:0"} << QStringList{"A|F2|Yes|1"}
        << QStringList{"1=A (F2)"} << QStringList() << "&Add" << true;
    // Cancel drops the typed "changed" text and returns the button to &Add.
    QTest::newRow("cancel leaves update mode")
        << QStringList{"type:A", "key:F2", "add", "edit:0", "type:changed", "cancel"}
        << QStringList{"A|F2|Yes|1"} << QStringList{"1=A (F2)"} << QStringList() << "&Add" << true;
}

// Only prompts that are not questions count as notices, so a delete confirmation never appears in
// "messages". The menu's availability must follow whether the list is empty.
void tst_PresetMessages::editorKeepsListAndMenuInStep()
{
    QFETCH(QStringList, steps);
    run(steps);
    QTEST(rows(), "rows");
    QTEST(captions(), "captions");
    QStringList notices;
    for (const ScriptedPrompt::Shown &s : mCopy->prompt().shown()) {
        if (!s.question)
            notices << s.text;
    }
    QTEST(notices, "messages");
    QTEST(mOpt->cmdPreAdd.Caption, "mode");
    QCOMPARE(mOpt->IsPresetMsgsAvl(), !rows().isEmpty());
    QTEST(mOpt->fraPreMsg.Tag == QLatin1String("1"), "marked");
}

void tst_PresetMessages::fileRoundTripsAndStopsAtABadLine()
{
    // Lines are text|shortcut|instant ended by CRLF, and é is stored as the single byte 0xE9.
    // Reading stops at the bad line, so the well-formed "never" line after it is not loaded.
    mCopy->writeProgramFile(QStringLiteral("VL003.dat"),
                            "Good morning|F2|Yes\r\nCaf\xe9|Ctrl+D|No\r\n\r\nbroken|F3\r\n"
                            "never|F4|Yes\r\n");
    // The form is loaded again so that it reads the file just written.
    mOpt = &mCopy->load();
    frmUserOpt &opt = *mOpt;
    QCOMPARE(rows(),
             (QStringList{"Good morning|F2|Yes|1", QStringLiteral("Caf\u00e9|Ctrl+D|No|2")}));
    QCOMPARE(captions(),
             (QStringList{"1=Good morning (F2)", QStringLiteral("2=Caf\u00e9 (Ctrl+D)")}));
    // The lookup gives "text|instant" for a loaded shortcut and an empty string for F3, which
    // appears only in a skipped line.
    QCOMPARE(opt.RetPresetMessage(QStringLiteral("F2")), QStringLiteral("Good morning|Yes"));
    QCOMPARE(opt.RetPresetMessage(QStringLiteral("F3")), QString());

    // Nothing is written while the page is unchanged.
    QVERIFY(opt.SavePresetMessages());
    // The unchanged page saves successfully without rewriting, since the skipped "broken" line is
    // still in the file.
    QVERIFY(mCopy->readProgramFile(QStringLiteral("VL003.dat")).contains("broken"));

    // Deleting row 0 and adding Later makes the save rewrite the whole file from the current rows
    // in list order. This also drops the lines that were skipped earlier, and the mark is cleared.
    run({"del:0", "type:Later", "key:Alt+Bksp", "ime:No", "add"});
    QVERIFY(opt.SavePresetMessages());
    QCOMPARE(opt.fraPreMsg.Tag, QString());
    QCOMPARE(mCopy->readProgramFile(QStringLiteral("VL003.dat")),
             QByteArray("Caf\xe9|Ctrl+D|No\r\nLater|Alt+Bksp|No\r\n"));

    // Deleting both remaining rows makes the save write an empty file rather than leave the old
    // one, and the menu reports nothing available.
    run({"del:0", "del:0"});
    QVERIFY(opt.SavePresetMessages());
    QCOMPARE(mCopy->readProgramFile(QStringLiteral("VL003.dat")), QByteArray());
    QVERIFY(!opt.IsPresetMsgsAvl());
}

void tst_PresetMessages::failedWriteIsReportedAndStaysMarked()
{
    // A folder in the file's place makes every write fail.
    QVERIFY(QDir().mkpath(mCopy->programFile(QStringLiteral("VL003.dat"))));
    // The save fails because of the folder, keeps the mark and shows exactly one critical prompt.
    run({"type:Hi", "key:F2", "add"});
    QVERIFY(!mOpt->SavePresetMessages());
    QCOMPARE(mOpt->fraPreMsg.Tag, QStringLiteral("1"));
    QCOMPARE(mCopy->prompt().shown().size(), 1);
    QCOMPARE(mCopy->prompt().shown().at(0).icon, PromptService::Icon::Critical);

    // Once the folder is removed, the same pending change saves without being entered again.
    QVERIFY(QDir(mCopy->programFile(QStringLiteral("VL003.dat"))).removeRecursively());
    QVERIFY(mOpt->SavePresetMessages());
    QCOMPARE(mCopy->readProgramFile(QStringLiteral("VL003.dat")), QByteArray("Hi|F2|Yes\r\n"));
}

void tst_PresetMessages::charactersThatBreakTheFileAreRefused()
{
    // The key press handler returns false for '|'. Whole texts containing '|' or a newline are
    // refused, leaving the box empty.
    QVERIFY(!mOpt->txtPreMsg_KeyPress(QLatin1Char('|')));
    mOpt->SetPreMsg(QStringLiteral("a|b"));
    mOpt->SetPreMsg(QStringLiteral("two\nlines"));
    QCOMPARE(mOpt->txtPreMsg.Text, QString());

    PresetMessagesPage page(mCopy->ctx());
    // In the real widget only the '|' keystroke is dropped, which leaves two spaces. The text then
    // reaches the form and marks the page.
    QTest::keyClicks(page.txtPreMsg, QStringLiteral("see | you"));
    QCOMPARE(page.txtPreMsg->text(), QStringLiteral("see  you"));
    QCOMPARE(mOpt->txtPreMsg.Text, QStringLiteral("see  you"));
    QCOMPARE(mOpt->fraPreMsg.Tag, QStringLiteral("1"));
}

void tst_PresetMessages::menuHandsThePickedPresetOn()
{
    int shown = 0;
    mOpt->ShowPresetPage = [&shown] {
        ++shown;
    };
    QStringList picked;
    const auto process = [&picked](const QString &key, const QString &message) {
        picked << key + QLatin1Char('=') + message;
    };

    // With no presets the menu holds only a hidden separator and the Settings entry.
    QMenu empty;
    mOpt->FillPresetMenu(empty, process);
    QCOMPARE(empty.actions().size(), 2); // the hidden separator and "&Settings"
    QVERIFY(!empty.actions().at(0)->isVisible());

    // The first preset's '&' is doubled in the action text so Qt shows it literally. Triggering an
    // action passes the shortcut and "text|instant" to the callback.
    run({"type:Tea & cake (later)", "key:F2", "ime:No", "add", "type:Bye", "key:F3", "add"});
    QMenu menu;
    mOpt->FillPresetMenu(menu, process);
    const QList<QAction *> actions = menu.actions();
    QCOMPARE(actions.size(), 4);
    QCOMPARE(actions.at(0)->text(), QStringLiteral("Tea && cake (later) (F2)"));
    QVERIFY(actions.at(2)->isSeparator() && actions.at(2)->isVisible());
    actions.at(0)->trigger();
    actions.at(1)->trigger();
    QCOMPARE(picked, (QStringList{"F2=Tea & cake (later)|No", "F3=Bye|Yes"}));

    // The last action opens the preset page once and disables Apply, which is set beforehand so
    // the change can be seen.
    mOpt->cmdApply.Enabled = true;
    actions.at(3)->trigger();
    QCOMPARE(shown, 1);
    QVERIFY(!mOpt->cmdApply.Enabled);
}

void tst_PresetMessages::pageShowsAndEditsTheList()
{
    PresetMessagesPage page(mCopy->ctx());
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The page's shortcut combo lists 51 entries, and one Key_Down press from its starting state
    // picks Ctrl+D.
    QCOMPARE(page.cboKeys->count(), 51);
    QCOMPARE(page.cmdPreAdd->text(), QStringLiteral("&Add"));

    QTest::keyClicks(page.txtPreMsg, QStringLiteral("Hello"));
    page.cboKeys->setFocus();
    QTest::keyClick(page.cboKeys, Qt::Key_Down); // the first shortcut, Ctrl+D
    // The row appears with its text and shortcut, and the message box is emptied for the next
    // entry.
    page.cmdPreAdd->click();
    QCOMPARE(page.lsvPreMsg->topLevelItemCount(), 1);
    QCOMPARE(page.lsvPreMsg->topLevelItem(0)->text(0), QStringLiteral("Hello"));
    QCOMPARE(page.lsvPreMsg->topLevelItem(0)->text(1), QStringLiteral("Ctrl+D"));
    QCOMPARE(page.txtPreMsg->text(), QString());

    QTreeWidgetItem *row = page.lsvPreMsg->topLevelItem(0);
    page.lsvPreMsg->setCurrentItem(row);
    // A double click enters update mode and loads the row back into the text box and the combo.
    emit page.lsvPreMsg->itemDoubleClicked(row, 0);
    QCOMPARE(page.cmdPreAdd->text(), QStringLiteral("&Update"));
    QCOMPARE(page.txtPreMsg->text(), QStringLiteral("Hello"));
    QCOMPARE(page.cboKeys->currentText(), QStringLiteral("Ctrl+D"));

    page.lsvPreMsg->topLevelItem(0)->setSelected(true);
    // Deleting the row being edited also leaves update mode.
    page.cmdPreDel->click();
    QCOMPARE(page.lsvPreMsg->topLevelItemCount(), 0);
    QCOMPARE(page.cmdPreAdd->text(), QStringLiteral("&Add"));
    QVERIFY(!mOpt->IsPresetMsgsAvl());
}

VELMORA_TEST(tst_PresetMessages)
#include "tst_PresetMessages.moc"
