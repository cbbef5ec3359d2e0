/*
 * Tests for the user picker that the notes subsystem opens both for sending notes and for choosing
 * reminder recipients. PickerFixture registers three online users (alice as the current user), a
 * main window whose tree also holds an offline group, a fake window factory and a NotesSubsystem
 * in the context. Each test opens the picker through SendNotes or PickReminderUsers, ticks nodes,
 * presses OK and checks what reached the editor, the chat or group windows, the prompt or the
 * settings. shape() flattens the picker's tree into text lines so a whole tree compares in one
 * QCOMPARE.
 */
#include "support/TestRegistry.h"

#include "NotesFixture.h"

#include "support/FakeWindowFactory.h"
#include "support/TestNetwork.h"

#include "core/MainWindowLink.h"
#include "reminders/NotesPane.h"
#include "reminders/NotesSubsystem.h"
#include "reminders/RecipientsTarget.h"
#include "reminders/frmList.h"

#include <QListWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

namespace {

// A main window whose tree holds two departments and an offline group.
class TreeMainWindow : public MainWindowLink
{
public:
    // The picker builds its copy from whatever list the fixture assigns here.
    QList<TreeNode> UserTreeNodes() const override { return nodes; }
    QList<TreeNode> nodes;
};

// The reminder editor's "send to" box.
class FakeEditor : public QWidget, public RecipientsTarget
{
public:
    QWidget *widget() override { return this; }
    // Names and keys are joined with " / " so one comparison checks both strings and their order.
    void SetRecipients(const QString &names, const QString &keys) override
    {
        got = names + " / " + keys;
    }
    QString got;
};

struct PickerFixture : NotesFixture
{
    TreeMainWindow tree;
    FakeWindowFactory windows{ctx()};
    NotesSubsystem notes{ctx()};
    QString alice = TestNetwork::address(2);
    QString bob = TestNetwork::address(3);
    QString carol = TestNetwork::address(4);

    PickerFixture()
    {
        addUser(alice, "alice", 2);
        // Alice is the current user, so checking her node is the "send to myself" case.
        ctx().CurrentUser = ctx().Users.value(alice);
        addUser(bob, "bob", 3);
        addUser(carol, "carol", 4);
        // Each node is type, key, text, parent key. Bob comes before Alice here, yet the expected
        // shapes list Alice first and show user@host text, and Dave's offline node never appears.
        tree.nodes = {{"G", "SALES", "Sales (2)", ""}, {"U", bob, "Bob", "SALES"},
                      {"U", alice, "Alice", "SALES"},  {"G", "DEV", "Dev (1)", ""},
                      {"U", carol, "Carol", "DEV"},    {"OF", "x", "[Offline users]", ""},
                      {"O", "DAVE@PC9", "Dave", "x"}};
        ctx().setMainWindow(&tree);
        ctx().setNotesReminders(&notes);
    }
    // Clears the pointers set in the constructor so the context does not keep them once these
    // members are destroyed.
    ~PickerFixture()
    {
        ctx().setNotesReminders(nullptr);
        ctx().setMainWindow(nullptr);
    }
    void addUser(const QString &ip, const char *name, int host)
    {
        auto u = std::make_shared<clsUser>();
        u->HostIp = ip;
        u->setUsername(QString::fromLatin1(name));
        u->setHostname(QStringLiteral("PC%1").arg(host));
        ctx().Users.add(ip, u);
    }
    // Searches every level for an exact text match; value(0) yields null when nothing matches.
    QTreeWidgetItem *node(const QString &text)
    {
        return notes.picker()
            ->tree()
            ->findItems(text, Qt::MatchExactly | Qt::MatchRecursive)
            .value(0);
    }
    void check(const QString &text, bool on = true)
    {
        node(text)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // The picker's tree, one node a line, children indented.
    QStringList shape()
    {
        QStringList lines;
        // The iterator walks in display order, parents before their children. Only children get
        // the two-space indent, and a checked node gains " [x]", e.g. "  Bob@pc3 [x]".
        for (QTreeWidgetItemIterator it(notes.picker()->tree()); *it; ++it)
            lines << ((*it)->parent() ? "  " : "") + (*it)->text(0) +
                         ((*it)->checkState(0) == Qt::Checked ? " [x]" : "");
        return lines;
    }
    void selectNote(const QString &path)
    {
        notes.pane()->LoadNotes();
        QListWidget *list = notes.pane()->list();
        // Selects only the item whose UserRole data equals path, so an empty path leaves nothing
        // selected.
        for (int i = 0; i < list->count(); ++i)
            list->item(i)->setSelected(list->item(i)->data(Qt::UserRole).toString() == path);
    }
};

} // namespace

// The user picker: its copy of the user tree, the checks, the tooltips, and
// what its OK does in each mode.
class tst_UserPicker : public QObject
{
    Q_OBJECT
private slots:
    void copiesTheOnlineUsersOnce();
    void groupChecksPushDown();
    void remindSelectionAndChoice();
    void closedEditorGetsNothing();
    void tooltipsDescribeTheNode();
    void sendToOneUserGoesThroughHisChatWindow();
    void sendToSeveralInvitesAllButMe();
    void sendToMyselfIsRefusedAndThePickerStays();
    void sendWithoutANoteSaysSo();
    void normalWindowKeepsItsPlace();
};

void tst_UserPicker::copiesTheOnlineUsersOnce()
{
    PickerFixture f;
    f.notes.SendNotes();
    // A second call must not add the users again; the shape below lists each of them once.
    f.notes.SendNotes();
    QCOMPARE(f.notes.picker()->windowTitle(),
             QStringLiteral("Select users - Send Notes - Velmora"));
    QCOMPARE(f.shape(),
             (QStringList{"Sales (2)", "  Alice@pc2", "  Bob@pc3", "Dev (1)", "  Carol@pc4"}));
    QVERIFY(f.node("Sales (2)")->font(0).bold());
}

void tst_UserPicker::groupChecksPushDown()
{
    PickerFixture f;
    f.notes.SendNotes();
    // Checking a group checks its children. Unchecking it on the next step clears them again, so
    // only Carol stays checked.
    f.check("Sales (2)");
    QCOMPARE(f.shape(), (QStringList{"Sales (2) [x]", "  Alice@pc2 [x]", "  Bob@pc3 [x]", "Dev (1)",
                                     "  Carol@pc4"}));
    f.check("Sales (2)", false);
    f.check("Carol@pc4");
    QCOMPARE(f.shape(),
             (QStringList{"Sales (2)", "  Alice@pc2", "  Bob@pc3", "Dev (1)", "  Carol@pc4 [x]"}));
}

void tst_UserPicker::remindSelectionAndChoice()
{
    PickerFixture f;
    FakeEditor editor;
    // The preselection is split on ";". "bob@pc3" ticks the Bob@pc3 node despite the different
    // case, and "Nobody" matches no node.
    f.notes.PickReminderUsers(&editor, QStringLiteral("bob@pc3;Nobody"));
    QCOMPARE(f.notes.picker()->windowTitle(), QStringLiteral("Select users - Reminders - Velmora"));
    QCOMPARE(f.shape(),
             (QStringList{"Sales (2)", "  Alice@pc2", "  Bob@pc3 [x]", "Dev (1)", "  Carol@pc4"}));
    f.check("Carol@pc4");
    f.notes.picker()->cmdOK_Click();
    // Names and keys come in tree order, each list joined by ";", with the keys being the users'
    // addresses.
    QCOMPARE(editor.got, "Bob@pc3;Carol@pc4 / " + f.bob + ";" + f.carol);
    QTRY_VERIFY(!f.notes.picker());
}

void tst_UserPicker::closedEditorGetsNothing()
{
    PickerFixture f;
    auto *editor = new FakeEditor;
    f.notes.PickReminderUsers(editor, QString());
    // The editor is gone before OK is pressed. The picker must still close without calling it.
    delete editor;
    f.check("Bob@pc3");
    f.notes.picker()->cmdOK_Click(); // must not reach the editor that is gone
    QTRY_VERIFY(!f.notes.picker());
}

void tst_UserPicker::tooltipsDescribeTheNode()
{
    PickerFixture f;
    f.notes.SendNotes();
    frmList *list = f.notes.picker();
    QTreeWidget *tree = list->tree();
    tree->resize(300, 300);
    const auto at = [&](const QString &text) {
        return tree->visualItemRect(f.node(text)).center();
    };
    // A point below every item falls back to the generic "Users" tooltip.
    QCOMPARE(list->ToolTipAt(QPoint(5, 290)), QStringLiteral("Users"));
    QCOMPARE(list->ToolTipAt(at("Dev (1)")), QStringLiteral("Dev (1)"));
    QCOMPARE(list->ToolTipAt(at("Bob@pc3")), QStringLiteral("Bob@Pc3"));
    // Once Carol is no longer in Users, her node's tooltip marks her as offline.
    f.ctx().Users.remove(f.carol);
    QCOMPARE(list->ToolTipAt(at("Carol@pc4")), QStringLiteral("Carol@pc4 - Offline user"));
}

void tst_UserPicker::sendToOneUserGoesThroughHisChatWindow()
{
    PickerFixture f;
    const QString path = f.note("1.nte", "T", "Hello\r\nBob");
    f.selectNote(path);
    f.notes.SendNotes();
    f.check("Bob@pc3");
    f.notes.picker()->cmdOK_Click();
    QCOMPARE(f.windows.chats.size(), 1);
    const QStringList calls = f.windows.chats.first()->calls;
    // Only the calls from clearStatusLine onward are compared; whatever the chat window received
    // before is ignored.
    QCOMPARE(calls.mid(calls.indexOf("clearStatusLine")),
             (QStringList{"clearStatusLine", "AssignNotes Hello\r\nBob"}));
    QVERIFY(f.windows.chats.first()->isVisible());
    QTRY_VERIFY(!f.notes.picker());
}

void tst_UserPicker::sendToSeveralInvitesAllButMe()
{
    PickerFixture f;
    const QString path = f.note("1.nte", "T", "For all");
    f.selectNote(path);
    f.notes.SendNotes();
    f.check("Sales (2)");
    f.notes.picker()->cmdOK_Click();
    // One invitation with an empty argument opens a group window. Only Bob is invited, since Alice
    // is the current user, but the notes name both.
    QCOMPARE(f.windows.invitations, QStringList{QString()});
    QCOMPARE(f.windows.groups.first()->calls,
             (QStringList{"invite " + f.bob, "notes For all to " + f.alice + ";" + f.bob}));
    QVERIFY(f.windows.chats.isEmpty());
}

void tst_UserPicker::sendToMyselfIsRefusedAndThePickerStays()
{
    PickerFixture f;
    f.selectNote(f.note("1.nte", "T", "x"));
    f.notes.SendNotes();
    f.check("Alice@pc2");
    f.notes.picker()->cmdOK_Click();
    // The refusal leaves the picker open with Alice still checked and no chat window created.
    QCOMPARE(f.copy.prompt().texts(), QStringList{"you could not send notes to yourself!"});
    QVERIFY(f.notes.picker() && f.notes.picker()->isVisible());
    QCOMPARE(f.shape().at(1), QStringLiteral("  Alice@pc2 [x]"));
    QVERIFY(f.windows.chats.isEmpty());
}

void tst_UserPicker::sendWithoutANoteSaysSo()
{
    PickerFixture f;
    f.selectNote(QString());
    f.notes.SendNotes();
    f.check("Bob@pc3");
    f.notes.picker()->cmdOK_Click();
    // No note is selected, so OK reports the empty details and the picker still closes.
    QCOMPARE(f.copy.prompt().texts(), QStringList{"There is no details in the selected Note."});
    QCOMPARE(f.copy.prompt().shown().first().title, QStringLiteral("Velmora"));
    QVERIFY(f.windows.chats.isEmpty());
    QTRY_VERIFY(!f.notes.picker());
}

void tst_UserPicker::normalWindowKeepsItsPlace()
{
    PickerFixture f;
    f.notes.SendNotes();
    f.notes.picker()->setGeometry(40, 60, 300, 400);
    f.notes.picker()->close();
    SettingsStore &s = f.ctx().settings();
    // Saved size is pixels times 15: 300 × 15 = 4500 and 400 × 15 = 6000. Reopening divides back
    // to 300 × 400.
    QCOMPARE(s.GetSetting("List", "Width"), QStringLiteral("4500"));
    QCOMPARE(s.GetSetting("List", "Height"), QStringLiteral("6000"));

    f.notes.SendNotes();
    QCOMPARE(f.notes.picker()->size(), QSize(300, 400));
    f.notes.picker()->resize(100, 100);
    // Resizing to 100 pixels is held at a minimum width of at least 3200 / 15, about 213 pixels.
    QVERIFY(f.notes.picker()->width() >= 3200 / 15);
    f.notes.picker()->showMaximized();
    f.notes.picker()->close();
    // Closing while maximized keeps the last normal size rather than the maximized one.
    QCOMPARE(s.GetSetting("List", "Width"), QStringLiteral("4500"));
}

VELMORA_TEST(tst_UserPicker)
#include "tst_UserPicker.moc"
