/*
 * Checks how the six folder rows of the options choose a store folder through FakePimPicker, for
 * which the test sets the folder it will hand back and then reads how often it was asked. A pick
 * is kept only when the folder holds the row's kind of item. In that case the row's text and tag
 * change, the frame tag becomes "1" and Apply is enabled. A refused or cancelled pick leaves all
 * of these as they were. The same rule is driven through a freestanding OutlookFoldersBlock,
 * through frmUserOpt's own click and cancel handlers, and through the block inside the preferences
 * dialog.
 */
#include "settings/OutlookFoldersBlock.h"
#include "settings/SettingsWindows.h"
#include "settings/frmUserOptDialog.h"

#include "SettingsTestCopy.h"
#include "support/FakePimPicker.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The six folders that received items go to, chosen with the store's picker.
class tst_FolderOptions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pickedFolderMustHoldTheRowsKind_data();
    void pickedFolderMustHoldTheRowsKind();
    void cancelBringsTheCommittedFolderBack();
    void preferencesFolderPageCarriesTheBlock();

private:
    std::unique_ptr<SettingsTestCopy> mCopy;
};

void tst_FolderOptions::init()
{
    mCopy = std::make_unique<SettingsTestCopy>();
    // load reads the stored settings into the options form, so each test starts from the stored
    // folders.
    mCopy->load();
}

void tst_FolderOptions::cleanup()
{
    mCopy.reset();
}

void tst_FolderOptions::pickedFolderMustHoldTheRowsKind_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("kind"); // of the folder the user picks; -1: cancelled
    QTest::addColumn<bool>("accepted");

    // Row 1 takes a mail folder and row 5 a task folder. A contacts folder on row 1 and a note
    // folder on row 3 are turned away. With kind -1 no pick is set, so the picker reports a
    // cancel.
    QTest::newRow("mail folder for Mails") << 1 << int(PimItemKind::Mail) << true;
    QTest::newRow("task folder for Tasks") << 5 << int(PimItemKind::Task) << true;
    QTest::newRow("contacts folder for Mails") << 1 << int(PimItemKind::Contact) << false;
    QTest::newRow("note folder for Journals") << 3 << int(PimItemKind::Note) << false;
    QTest::newRow("cancelled") << 0 << -1 << false;
}

void tst_FolderOptions::pickedFolderMustHoldTheRowsKind()
{
    QFETCH(int, row);
    QFETCH(int, kind);
    QFETCH(bool, accepted);

    frmUserOpt &opt = UserOptForm(mCopy->ctx());
    FakePimPicker &pim = mCopy->pim();
    if (kind >= 0)
        pim.nextPick = pim.makeFolder(QStringLiteral("Inbox/Projects"), PimItemKind(kind),
                                      QStringLiteral("Projects"));
    // A copy of the row taken before the click, to show that a refused pick leaves its text and
    // tag as they were.
    const TextBox before = opt.txtOlFolders[row];
    // Apply is cleared first, so its state afterwards comes from this pick alone.
    opt.cmdApply.Enabled = false;

    OutlookFoldersBlock page(mCopy->ctx());
    page.cmdBrowse[row]->click();

    QCOMPARE(pim.picks, 1);
    // A cancel is not a mismatch: only a folder of the wrong kind brings the notice.
    const bool mismatch = kind >= 0 && !accepted;
    QCOMPARE(mCopy->prompt().texts(),
             mismatch ? QStringList{"Please select any valid folder!"} : QStringList());
    if (accepted) {
        QCOMPARE(opt.txtOlFolders[row].Text, QStringLiteral("Projects"));
        // The tag holds what the picker returned, while the text and the block's line edit show
        // only the folder's name.
        QCOMPARE(opt.txtOlFolders[row].Tag, *pim.nextPick);
        QCOMPARE(page.txtOlFolders[row]->text(), QStringLiteral("Projects"));
    } else {
        QCOMPARE(opt.txtOlFolders[row].Text, before.Text);
        QCOMPARE(opt.txtOlFolders[row].Tag, before.Tag);
    }
    // The frame's tag turns "1" only on an accepted pick, together with Apply.
    QCOMPARE(opt.fraFolderOptions.Tag == QLatin1String("1"), accepted);
    QCOMPARE(opt.cmdApply.Enabled, accepted);
}

void tst_FolderOptions::cancelBringsTheCommittedFolderBack()
{
    frmUserOpt &opt = UserOptForm(mCopy->ctx());
    FakePimPicker &pim = mCopy->pim();
    QCOMPARE(opt.txtOlFolders[1].Text, QStringLiteral("Inbox"));
    pim.nextPick =
        pim.makeFolder(QStringLiteral("Inbox/Old"), PimItemKind::Mail, QStringLiteral("Old"));
    // A pick on row 1 changes the form's text at once, before anything is committed.
    opt.cmdBrowse_Click(1, nullptr);
    QCOMPARE(opt.txtOlFolders[1].Text, QStringLiteral("Old"));
    // Cancel brings back the committed Inbox and leaves the tag empty.
    opt.cmdCancel_Click();
    QCOMPARE(opt.txtOlFolders[1].Text, QStringLiteral("Inbox"));
    QCOMPARE(opt.txtOlFolders[1].Tag, QString());
}

void tst_FolderOptions::preferencesFolderPageCarriesTheBlock()
{
    FakePimPicker &pim = mCopy->pim();
    SettingsWindows windows(mCopy->ctx());
    frmUserOptDialog *dialog = windows.OptionsDialog();
    QVERIFY(dialog);
    windows.mnuSettings_Click();
    // The block is one of the dialog's own children, found by type.
    auto *block = dialog->findChild<OutlookFoldersBlock *>();
    QVERIFY(block);
    QCOMPARE(block->txtOlFolders[1]->text(), QStringLiteral("Inbox"));
    // Apply starts off on a freshly shown dialog.
    QVERIFY(!dialog->cmdApply->isEnabled());

    pim.nextPick =
        pim.makeFolder(QStringLiteral("Inbox/Old"), PimItemKind::Mail, QStringLiteral("Old"));
    block->cmdBrowse[1]->click();
    QCOMPARE(block->txtOlFolders[1]->text(), QStringLiteral("Old"));
    QVERIFY(dialog->cmdApply->isEnabled());

    // The dialog's Cancel reverts the block's row to the committed Inbox as well.
    dialog->cmdCancel->click();
    QCOMPARE(block->txtOlFolders[1]->text(), QStringLiteral("Inbox"));
}

VELMORA_TEST(tst_FolderOptions)
#include "tst_FolderOptions.moc"
