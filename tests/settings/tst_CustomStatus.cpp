/*
 * Tests for the user's own status texts, run through the Custom entry at the bottom of the status
 * menu. Each test starts a fresh TestCopy wired to a RecordingMainWindow, runs ModCommon::Main and
 * opens SettingsWindows. Texts are typed into the dialog that Custom opens. Results are read three
 * ways: captions() turns the menu into one comma list, the main window's recorded calls show the
 * status line, and a RecordSink shows what a peer receives.
 */
#include "core/ProgramStart.h"
#include "core/StatusMenu.h"
#include "core/frmStart.h"
#include "settings/SettingsWindows.h"
#include "settings/frmStatus.h"

#include "support/RecordSink.h"
#include "support/RecordingMainWindow.h"
#include "support/ScriptedPrompt.h"
#include "support/TestCopy.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// Status texts of the user's own: the dialog that takes one, and what it does
// to the status menu, the status line and the other users.
class tst_CustomStatus : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void textsEnterTheMenu_data();
    void textsEnterTheMenu();
    void chosenTextIsAnnounced();
    void dialogButtons();
    void textsThatWouldSplitAreRefused();

private:
    StatusMenu &menu() { return *mCopy->ctx().mnuStatus; }
    QString captions() const;
    // Types a text into the dialog and presses OK.
    void enter(const QString &text);

    std::unique_ptr<TestCopy> mCopy;
    std::unique_ptr<RecordingMainWindow> mMain;
    std::unique_ptr<SettingsWindows> mWindows;
};

// Menu entries are numbered from 1 to count() inclusive, and a checked entry gets a trailing "*",
// e.g. "Online*,-,Idle,...". Every data row compares against this form.
QString tst_CustomStatus::captions() const
{
    const StatusMenu &status = *mCopy->ctx().mnuStatus;
    QStringList list;
    for (int i = 1; i <= status.count(); ++i)
        list << status.entry(i).Caption + (status.entry(i).Checked ? "*" : "");
    return list.join(QLatin1Char(','));
}

void tst_CustomStatus::init()
{
    mCopy = std::make_unique<TestCopy>();
    mMain = std::make_unique<RecordingMainWindow>();
    // The main window is attached before ModCommon::Main so that the calls made at start have a
    // window to go to.
    mCopy->ctx().setMainWindow(mMain.get());
    QVERIFY(ModCommon::Main(mCopy->ctx()));
    mWindows = std::make_unique<SettingsWindows>(mCopy->ctx());
    // The calls made during start are dropped here, so each test sees only its own calls.
    mMain->calls.clear();
}

// Teardown runs in reverse order of setup: the windows go first, then the start form is unloaded
// while the context still has its main window, and the window is detached before the copy is
// freed.
void tst_CustomStatus::cleanup()
{
    mWindows.reset();
    mCopy->ctx().startForm->Form_Unload();
    mCopy->ctx().setMainWindow(nullptr);
    mCopy.reset();
    mMain.reset();
}

void tst_CustomStatus::enter(const QString &text)
{
    // In every row Custom is the last menu entry, so selecting count() opens the status dialog.
    menu().SelectStatusEntry(menu().count()); // "Custom"
    frmStatus *dialog = mWindows->StatusDialog();
    QVERIFY(dialog && dialog->isVisible());
    // Typing several texts in a row relies on the dialog coming back with an empty box after each
    // OK.
    QVERIFY(dialog->txtstatus->text().isEmpty());
    QTest::keyClicks(dialog->txtstatus, text);
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
}

void tst_CustomStatus::textsEnterTheMenu_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("tag");

    // The eight built-in entries take tags 1 to 8: Online is 1, Busy is 7 and the closing
    // separator is 8. The first custom text is therefore tag 9. With five texts kept, the newest
    // is 8 + 5 = 13.
    const QString builtIn = "Online,-,Idle,Out,Lunch,Meeting,Busy,-";
    // Typed text is shown with a leading capital: "on leave" becomes "On leave".
    QTest::newRow("first") << QStringList{"on leave"} << builtIn + ",On leave*,-,Custom"
                           << "On leave" << 9;
    QTest::newRow("second") << QStringList{"a", "b"} << builtIn + ",A,B*,-,Custom"
                            << "B" << 10;
    // Only five texts are kept: after "a" to "f", "A" is dropped and "F" is checked at tag 13.
    QTest::newRow("sixth: the oldest goes")
        << QStringList{"a", "b", "c", "d", "e", "f"} << builtIn + ",B,C,D,E,F*,-,Custom"
        << "F" << 13;
    // A text that names a built-in state checks that state (Busy, tag 7) and adds no custom entry.
    QTest::newRow("a built-in state") << QStringList{"busy"}
                                      << "Online,-,Idle,Out,Lunch,Meeting,"
                                         "Busy*,-,Custom"
                                      << "Busy" << 7;
    // "online" checks the built-in Online at tag 1. The earlier "Away" stays in the list
    // unchecked.
    QTest::newRow("online is announced by name")
        << QStringList{"Away", "online"} << builtIn + ",Away,-,Custom"
        << "Online" << 1;
    // "AWAY" matches the earlier "away" without regard to case, so it checks the existing entry at
    // tag 9 and is not added a second time.
    QTest::newRow("an earlier text, other case")
        << QStringList{"away", "lost", "AWAY"} << builtIn + ",Away*,Lost,-,Custom"
        << "Away" << 9;
}

void tst_CustomStatus::textsEnterTheMenu()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, menu);
    QFETCH(QString, shown);
    QFETCH(int, tag);

    for (const QString &text : texts)
        enter(text);
    // The shared builtIn string carries no star, so the Online row gets its "*" added here.
    QString expected = menu;
    // "Online" is the only entry checked by the last text in that row.
    if (shown == "Online")
        expected.replace("Online,", "Online*,");
    QCOMPARE(captions(), expected);
    QCOMPARE(this->menu().checkedIndex(), tag);
    // The status line is the last thing set, and it carries the shown caption, not the typed text.
    QCOMPARE(mMain->calls.last(), "SetStatusLabel " + shown);
    QVERIFY(!mWindows->StatusDialog()->isVisible());
}

void tst_CustomStatus::chosenTextIsAnnounced()
{
    // Bob is registered at the same test address the sink listens on, so the announcement to other
    // users reaches the sink.
    RecordSink peer(TestNetwork::hostAddress(3));
    auto bob = std::make_shared<clsUser>();
    bob->HostIp = TestNetwork::address(3);
    mCopy->ctx().Users.add(bob->HostIp, bob);
    enter("in the lab");
    // A negative index means no CST record arrived.
    const int i = peer.waitForCommand("CST");
    QVERIFY(i >= 0);
    // Field f1 carries the capitalized caption, not the text as typed.
    QCOMPARE(peer.received.at(i).record.f1, QStringLiteral("In the lab"));
}

void tst_CustomStatus::dialogButtons()
{
    const QString before = captions();
    menu().SelectStatusEntry(menu().count());
    frmStatus *dialog = mWindows->StatusDialog();
    QVERIFY(dialog->isModal() || dialog->windowModality() == Qt::ApplicationModal);
    // The box takes at most 20 characters.
    QCOMPARE(dialog->txtstatus->maxLength(), 20);

    // An empty box is refused with a message; the dialog stays.
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    QCOMPARE(mCopy->prompt().texts(), QStringList{"User defined status not be blank."});
    QCOMPARE(mCopy->prompt().shown().first().title, QStringLiteral("Velmora - User status"));
    QVERIFY(dialog->isVisible());

    // Spaces only close it and change nothing.
    QTest::keyClicks(dialog->txtstatus, "   ");
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(captions(), before);

    // Cancel empties the box; the close box only hides, keeping the text.
    menu().SelectStatusEntry(menu().count());
    QTest::keyClicks(dialog->txtstatus, "gone");
    QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    QVERIFY(!dialog->isVisible());
    QVERIFY(dialog->txtstatus->text().isEmpty());
    dialog->show();
    QTest::keyClicks(dialog->txtstatus, "gone");
    // close() returns false because the close is refused. The dialog is hidden instead, and its
    // text is kept.
    QVERIFY(!dialog->close());
    QVERIFY(!dialog->isVisible());
    QCOMPARE(dialog->txtstatus->text(), QStringLiteral("gone"));
    QCOMPARE(captions(), before);
    // The settings windows keep handing out the same dialog object after it is hidden.
    QCOMPARE(mWindows->StatusDialog(), dialog);
    // None of the refused, blank or cancelled attempts reached the status line.
    QVERIFY(mMain->calls.filter("SetStatusLabel").isEmpty());
}

void tst_CustomStatus::textsThatWouldSplitAreRefused()
{
    // The saved texts are one comma-separated line: a comma is not taken
    // where it is typed, and not from code either.
    menu().SelectStatusEntry(menu().count());
    frmStatus *dialog = mWindows->StatusDialog();
    QTest::keyClicks(dialog->txtstatus, "out, back at 3");
    // The comma is dropped as it is typed; the space after it stays.
    QCOMPARE(dialog->txtstatus->text(), QStringLiteral("out back at 3"));
    const QString before = captions();
    // AddToCustomList returns false for a comma or a line break and leaves the menu as it was.
    QVERIFY(!menu().AddToCustomList("out, back"));
    QVERIFY(!menu().AddToCustomList("two\nlines"));
    QCOMPARE(captions(), before);
}

VELMORA_TEST(tst_CustomStatus)
#include "tst_CustomStatus.moc"
