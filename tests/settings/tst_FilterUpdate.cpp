/*
 * Tests for the dialog that adds or edits one filter-list entry. SettingsTestCopy writes both list
 * files and loads the options form, whose lists UserOptForm(ctx) returns. OpenToAdd and OpenToEdit
 * open the dialog in User or Group mode. On OK the dialog either stores the entry, rewrites that
 * list's file and refreshes once, then goes away; or it shows a message and stays open with the
 * lists untouched.
 */
#include "settings/frmFilterUpdate.h"

#include "SettingsTestCopy.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The dialog that adds or changes one entry of a filter list.
class tst_FilterUpdate : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void okStoresWritesAndRefreshes_data();
    void okStoresWritesAndRefreshes();
    void openingAnUnlistedEntryAppendsIt();
    void typingCompletesFromTheList();

private:
    std::unique_ptr<SettingsTestCopy> mCopy;
};

void tst_FilterUpdate::init()
{
    mCopy = std::make_unique<SettingsTestCopy>();
    // Every test starts with ANN allowed, BOB refused, and SALES allowed.
    mCopy->writeProgramFile(QStringLiteral("VL001.dat"), "ANN@PC1|False\r\nBOB@PC2|True\r\n");
    mCopy->writeProgramFile(QStringLiteral("VL002.dat"), "SALES|False\r\n");
    mCopy->load();
}

void tst_FilterUpdate::cleanup()
{
    mCopy.reset();
}

void tst_FilterUpdate::okStoresWritesAndRefreshes_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("opened"); // the entry an edit starts from
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("refuse");
    QTest::addColumn<QByteArray>("file"); // the list's file afterwards
    QTest::addColumn<QString>("message"); // "" when none is shown

    const QByteArray users = "ANN@PC1|False\r\nBOB@PC2|True\r\n";
    const QString userError = QStringLiteral("Error in Input! Please fill correct details.");
    // Names are stored in capitals. A new user keeps a trailing blank ("CAT@PC3 "), while a group
    // and an edited user are trimmed.
    QTest::newRow("add user keeps a trailing blank")
        << "Add"
        << "User"
        << ""
        << "cat@pc3 " << true << users + "CAT@PC3 |True\r\n"
        << "";
    // A user name must hold "@". The message then adds the example on a second line.
    QTest::newRow("add user without @")
        << "Add"
        << "User"
        << ""
        << "cat" << false << users
        << userError + QStringLiteral("\r\n          (Ex: Username@Hostname)");
    // Adding a name already listed only sets its flag, in the same place.
    QTest::newRow("add listed user sets its flag only")
        << "Add"
        << "User"
        << ""
        << "ann@pc1" << true << QByteArray("ANN@PC1|True\r\nBOB@PC2|True\r\n") << "";
    QTest::newRow("add user holding a bar")
        << "Add"
        << "User"
        << ""
        << "a|b@pc" << false << users
        << userError + QStringLiteral("\r\n          (Ex: Username@Hostname)");
    QTest::newRow("edit user trims and switches the flag")
        << "Edit"
        << "User"
        << "BOB@PC2"
        << " bob@pc2 " << false << QByteArray("ANN@PC1|False\r\nBOB@PC2|False\r\n") << "";
    // Renaming removes the old entry and appends the new name at the end.
    QTest::newRow("edit user renamed replaces the entry")
        << "Edit"
        << "User"
        << "ANN@PC1"
        << "eve@pc9" << false << QByteArray("BOB@PC2|True\r\nEVE@PC9|False\r\n") << "";
    // Renaming onto a name already listed leaves one entry for that name, with the new flag.
    QTest::newRow("edit user renamed to a listed one")
        << "Edit"
        << "User"
        << "ANN@PC1"
        << "bob@pc2" << false << QByteArray("BOB@PC2|False\r\n") << "";
    // Blanks only are refused. When editing a user, the message has no example line.
    QTest::newRow("edit user of blanks") << "Edit"
                                         << "User"
                                         << "ANN@PC1"
                                         << "   " << false << users << userError;
    QTest::newRow("add group") << "Add"
                               << "Group"
                               << ""
                               << " dev " << true << QByteArray("SALES|False\r\nDEV|True\r\n")
                               << "";
    QTest::newRow("add group of blanks")
        << "Add"
        << "Group"
        << ""
        << "   " << false << QByteArray("SALES|False\r\n") << userError;
    QTest::newRow("edit group renamed")
        << "Edit"
        << "Group"
        << "SALES"
        << "Marketing" << true << QByteArray("MARKETING|True\r\n") << "";
    // Editing a group to blanks shows a message without the final full stop.
    QTest::newRow("edit group of blanks")
        << "Edit"
        << "Group"
        << "SALES"
        << " " << true << QByteArray("SALES|False\r\n")
        << QStringLiteral("Error in Input! Please fill correct details");
}

void tst_FilterUpdate::okStoresWritesAndRefreshes()
{
    QFETCH(QString, operation);
    QFETCH(QString, mode);
    QFETCH(QString, opened);
    QFETCH(QString, typed);
    QFETCH(bool, refuse);
    QFETCH(QByteArray, file);
    QFETCH(QString, message);

    AppContext &ctx = mCopy->ctx();
    const bool user = mode == QLatin1String("User");
    // The list reference is used to find the entry an edit starts from and, on refusal, to compare
    // memory with the file.
    FilterList &list = user ? UserOptForm(ctx).lsvFilterUsers : UserOptForm(ctx).lsvFilterGrps;
    frmFilterUpdate *dialog =
        operation == QLatin1String("Add")
            ? frmFilterUpdate::OpenToAdd(ctx, mode)
            : frmFilterUpdate::OpenToEdit(ctx, mode, list.item(list.Find(opened)));
    QCOMPARE(dialog->windowTitle(), user ? QStringLiteral("Filter Users - Velmora")
                                         : QStringLiteral("Filter Groups - Velmora"));
    QComboBox *combo = user ? dialog->cboUsers : dialog->cboGroups;
    combo->setEditText(typed);
    (user ? dialog->chkIncomMsg : dialog->chkGrpIncomeMsg)->setChecked(refuse);
    // The QPointer becomes null once the dialog is destroyed.
    QPointer<frmFilterUpdate> alive(dialog);
    dialog->cmdOK->click();

    const QString fileName = user ? QStringLiteral("VL001.dat") : QStringLiteral("VL002.dat");
    QCOMPARE(mCopy->readProgramFile(fileName), file);
    if (message.isEmpty()) {
        QCOMPARE(mCopy->prompt().texts(), QStringList());
        QCOMPARE(mCopy->refreshes, 1);
        // QTRY_VERIFY keeps the event loop running until the dialog is gone, since that happens
        // after the click returns.
        QTRY_VERIFY(!alive);
    } else {
        QCOMPARE(mCopy->prompt().texts(), QStringList{message});
        QCOMPARE(mCopy->refreshes, 0);
        QVERIFY(alive && alive->isVisible());
        // On refusal the typed text stays in the box for correcting.
        QCOMPARE(combo->currentText(), typed);
        // The lists in memory are untouched as well.
        QString entries;
        for (qsizetype i = 0; i < list.count(); ++i)
            entries += list.item(i).Text + QLatin1Char('|') + list.item(i).SubItem + "\r\n";
        // Rebuilding the file's form from memory shows that the list was not changed either.
        QCOMPARE(entries.toLatin1(), file);
        alive->close();
    }
}

void tst_FilterUpdate::openingAnUnlistedEntryAppendsIt()
{
    AppContext &ctx = mCopy->ctx();
    // SALES and ANN@PC1 are the only known group and user, so "MY TEAM" and the case of "ann@pc1"
    // are tested against them.
    ctx.GroupCounts.set(QStringLiteral("SALES"), 2);
    ctx.lvwLastUsers.set(QStringLiteral("ANN@PC1"), LastUserEntry{});
    frmFilterUpdate *dialog = frmFilterUpdate::OpenToEdit(ctx, QStringLiteral("Group"),
                                                          FilterList::ListItem{"MY TEAM", "True"});
    // The entry is shown with a leading capital and the rest in lower case.
    QCOMPARE(dialog->cboGroups->currentText(), QStringLiteral("My team"));
    QVERIFY(dialog->chkGrpIncomeMsg->isChecked());
    // Group mode shows only the group panel.
    QVERIFY(dialog->picGroup->isVisibleTo(dialog) && !dialog->picUser->isVisibleTo(dialog));

    // A second Add prepares the same open dialog for the other list.
    QCOMPARE(frmFilterUpdate::OpenToEdit(ctx, QStringLiteral("User"),
                                         FilterList::ListItem{"ann@pc1", "False"}),
             dialog);
    QCOMPARE(dialog->cboUsers->currentText(), QStringLiteral("Ann@pc1"));
    // ann@pc1 matches the known ANN@PC1, so the box still holds one item and nothing is appended.
    QCOMPARE(dialog->cboUsers->count(), 1);
    dialog->close();
}

void tst_FilterUpdate::typingCompletesFromTheList()
{
    AppContext &ctx = mCopy->ctx();
    ctx.lvwLastUsers.set(QStringLiteral("ANN@PC1"), LastUserEntry{});
    ctx.lvwLastUsers.set(QStringLiteral("ANTON@PC4"), LastUserEntry{});
    frmFilterUpdate *dialog = frmFilterUpdate::OpenToAdd(ctx, QStringLiteral("User"));
    QLineEdit *edit = dialog->cboUsers->lineEdit();
    // Keys reach the box that has the focus, which hands them to its line edit.
    QTest::keyClicks(dialog->cboUsers, QStringLiteral("ant"));
    // "ant" matches ANTON@PC4 rather than ANN@PC1. The completion is shown in display case, with
    // the added part selected.
    QCOMPARE(edit->text(), QStringLiteral("Anton@pc4"));
    QCOMPARE(edit->selectedText(), QStringLiteral("on@pc4"));
    QTest::keyClick(dialog->cboUsers, Qt::Key_Space);
    // The space replaces the selected completion, leaving what was typed plus the space.
    QCOMPARE(edit->text(), QStringLiteral("Ant "));
    dialog->close();
}

VELMORA_TEST(tst_FilterUpdate)
#include "tst_FilterUpdate.moc"
