/*
 * Saves pictures of the notes pane, the start-up note windows, a single note and the recipient
 * picker into the folder named by VELMORA_SHOTS, and skips when that variable is empty. It fills a
 * fixture with four notes, marks two of them as start-up notes with a saved window position,
 * registers three users and gives the context a user tree of two groups. A NotesSubsystem then
 * shows each window in turn, grabs it and hides it.
 */
#include "support/TestRegistry.h"

#include "NotesFixture.h"

#include "support/FakeWindowFactory.h"
#include "support/TestNetwork.h"

#include "core/MainWindowLink.h"
#include "reminders/NotesPane.h"
#include "reminders/NotesSubsystem.h"
#include "reminders/frmList.h"
#include "reminders/frmNote.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTreeWidget>
#include <QtTest>

namespace {
// A MainWindowLink whose user tree is whatever the test stores in nodes.
class ShotTree : public MainWindowLink
{
public:
    QList<TreeNode> UserTreeNodes() const override { return nodes; }
    QList<TreeNode> nodes;
};
} // namespace

class tst_NoteShots : public QObject
{
    Q_OBJECT
private slots:
    void shots();
};

void tst_NoteShots::shots()
{
    const QString dir = qEnvironmentVariable("VELMORA_SHOTS");
    if (dir.isEmpty())
        QSKIP("no shots asked for");
    NotesFixture f;
    const QString a = f.note("1700000001.nte", "Groceries", "milk\r\nbread\r\neggs");
    const QString b = f.note("1700000002.nte", "Meeting at 3", "Room 4, bring the slides");
    f.note("1700000003.nte", "", "Call the printer service about the jam");
    f.note("1700000004.nte", "Ideas", "");
    // Only a and b are start-up notes, so two windows open further down.
    f.ctx().settings().SaveSetting("Notes", "Startup", "|" + a + "|" + b + "|");
    f.ctx().settings().SaveSetting("Notes", "Left", "3000");
    f.ctx().settings().SaveSetting("Notes", "Top", "1500");
    ShotTree tree;
    // Registers a user at a test network address with a host name built from the same number, and
    // returns the address, which serves as the user's key.
    auto addUser = [&](int host, const char *name) {
        auto u = std::make_shared<clsUser>();
        u->HostIp = TestNetwork::address(host);
        u->setUsername(QString::fromLatin1(name));
        u->setHostname(QStringLiteral("PC%1").arg(host));
        f.ctx().Users.add(u->HostIp, u);
        return u->HostIp;
    };
    const QString alice = addUser(2, "alice"), bob = addUser(3, "bob"), carol = addUser(4, "carol");
    // Each group row, marked G, is followed by user rows, marked U, whose last field names that
    // group's key.
    tree.nodes = {{"G", "SALES", "Sales (2)", ""},
                  {"U", bob, "Bob", "SALES"},
                  {"U", alice, "Alice", "SALES"},
                  {"G", "DEV", "Development (1)", ""},
                  {"U", carol, "Carol", "DEV"}};
    f.ctx().setMainWindow(&tree);
    NotesSubsystem notes(f.ctx());
    notes.LoadNotes();
    QWidget *pane = notes.notesPane();
    pane->resize(260, 320);
    pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(pane));
    // Selecting the second item shows a selected row in the pane picture.
    notes.pane()->list()->item(1)->setSelected(true);
    QVERIFY(pane->grab().save(dir + "/pane.png"));
    pane->hide();

    notes.OpenStartupNotes();
    const QList<frmNote *> opened = notes.pane()->startupNotes();
    QCOMPARE(opened.size(), 2);
    for (frmNote *n : opened)
        QVERIFY(QTest::qWaitForWindowExposed(n));
    // Grabs a fixed region of the primary screen, retried until the save succeeds.
    QTRY_VERIFY(QGuiApplication::primaryScreen()
                    ->grabWindow(0, 150, 50, 600, 450)
                    .save(dir + "/startup-notes.png"));
    QVERIFY(opened.last()->grab().save(dir + "/note.png"));
    for (frmNote *n : opened)
        n->hide();

    notes.SendNotes();
    frmList *list = notes.picker();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    // Ticks the picker entry for bob on host 3 so the picture shows a checked recipient.
    list->tree()->findItems("Bob@pc3", Qt::MatchRecursive).first()->setCheckState(0, Qt::Checked);
    QVERIFY(list->grab().save(dir + "/picker.png"));
    // Detaches the local tree from the context before the tree is destroyed at the end of the
    // slot.
    f.ctx().setMainWindow(nullptr);
}

VELMORA_TEST(tst_NoteShots)
#include "tst_NoteShots.moc"
