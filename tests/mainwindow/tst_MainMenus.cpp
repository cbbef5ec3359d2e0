#include "MainWindowCopy.h"
#include "MainWindowFakes.h"

#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/NotesRemindersLink.h"
#include "core/StatusMenu.h"
#include "core/UserDirectory.h"
#include "mainwindow/MainMenus.h"
#include "mainwindow/StatusMenuView.h"
#include "mainwindow/frmProperties.h"
#include "settings/frmUserOpt.h"

#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QUrlQuery>
#include <QWindow>
#include <QtTest>

namespace {

// The notes and reminders panes as the main window and the menus call them.
class RecordingNotes : public NotesRemindersLink
{
public:
    // QPointer reads null once its widget is destroyed, for instance with the frame the window
    // moved it into, and deleting null does nothing, so each pane is deleted at most once.
    ~RecordingNotes() override
    {
        delete notes.data();
        delete reminders.data();
    }
    // The window takes these panes into its notes and reminders frames; tabsAndPanes checks their
    // parents after the load.
    QWidget *notesPane() override { return notes; }
    QWidget *reminderPane() override { return reminders; }
    // Every relay only appends its name and arguments to calls, so a test can compare the exact
    // order in which the menus and the window reached the panes.
    void LoadNotes() override { calls << "LoadNotes"; }
    void OpenStartupNotes() override { calls << "OpenStartupNotes"; }
    void DoNoteOperations(int type) override { calls << QString("DoNoteOperations %1").arg(type); }
    void ArrangeNotes(int arrange) override { calls << QString("ArrangeNotes %1").arg(arrange); }
    void SendNotes() override { calls << "SendNotes"; }
    void LoadReminderFile() override { calls << "LoadReminderFile"; }
    void SaveReminderFile() override { calls << "SaveReminderFile"; }
    void LoadSpcReminders(const QDate &date) override
    {
        calls << "LoadSpcReminders " + date.toString(Qt::ISODate);
    }
    // The bool is formatted as an integer, so a non-executing call reads "DoReminderOperations 2
    // 0".
    void DoReminderOperations(int index, bool execute) override
    {
        calls << QString("DoReminderOperations %1 %2").arg(index).arg(execute);
    }
    void MarkCurrentTimeRow(bool scroll) override
    {
        calls << QString("MarkCurrentTimeRow %1").arg(scroll);
    }
    void StartReminderClock() override { calls << "StartReminderClock"; }
    // A fixed date keeps the text of the LoadSpcReminders entry the same on every run.
    QDate shownDate() const override { return QDate(2026, 3, 4); }

    // Both panes are made without a parent when the recorder is built, before any window exists to
    // hold them.
    QPointer<QWidget> notes = new QWidget;
    QPointer<QWidget> reminders = new QWidget;
    QStringList calls;
};

// A user of SALES logs in to the copy and gets his node.
QString logsIn(MainWindowCopy &copy, int host, const QString &name)
{
    // Returns the key of the new user's node, which the tests pass to tree().node and compare with
    // window texts.
    return copy.logsIn(host, name);
}

// Maps the short names used in the visibilityPerNodeKind table to the menu's actions; every name
// in a data row must be a key here.
QHash<QString, QAction *> itemsOf(MainMenus &m)
{
    return {{"MakeWinToTop", m.mnuMakeWinToTop},
            {"Sep1", m.mnuSep1},
            {"Sep7", m.mnuSep7},
            {"FilterGroups", m.mnuFilterGroups},
            {"Exit", m.mnuExit},
            {"Chat", m.mnuUsrChat},
            {"InsMsg", m.mnuUsrInsMsg},
            {"FileTransfer", m.mnuUsrFileTransfer},
            {"Sep8", m.mnuSep8},
            {"GrpChat", m.mnuUsrGrpChat},
            {"Sep9", m.mnuSep9},
            {"FilterUsers", m.mnuFilterUsers},
            {"SaveToOffline", m.mnuUsrSaveToOffline},
            {"RemFrmOffUsr", m.mnuUsrRemFrmOffUsr},
            {"Sep11", m.mnuSep11},
            {"Properties", m.mnuUsrProperties},
            {"Sep12", m.mnuSep12}};
}

} // namespace

// The main window's menus: what each situation shows, and where each command goes.
class tst_MainMenus : public QObject
{
    Q_OBJECT
private slots:
    void visibilityPerNodeKind_data();
    void visibilityPerNodeKind();
    void commandsReachTheirProcedures();
    void groupInvitationsSkipFilteredAndInactive();
    void fileTransferSendsTheChosenFiles();
    void statusMenuMarksAndAnnounces();
    void outboxGetsItsFieldsAsOneArgument();
    void helpAndSupportSayWhenNothingOpens();
    void flyOverFollowsThePointer();
    void tabsAndPanes();
    // Pictures of the main window with each menu open, for a person to look
    // at; only when VELMORA_SHOT_DIR names a folder (run on a real X server).
    void menusOnScreen();
};

// Each row names where the menu is asked for, the title the prepared menu must have, the items
// that must show and hide, and the expected mnuOpenTag.
void tst_MainMenus::visibilityPerNodeKind_data()
{
    QTest::addColumn<QString>("node"); // "tray", "beside", or a node key of the fixture
    QTest::addColumn<QString>("menu"); // the menu's title, "" for none
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("hidden");
    // "-" means the tag is not checked for that row.
    QTest::addColumn<QString>("openTag");
    QTest::newRow("tray icon") << "tray"
                               << "Velmora" << QStringList{"MakeWinToTop", "Sep1", "Sep7", "Exit"}
                               << QStringList{"FilterGroups"} << "0";
    // Compared with the tray row, Exit hides here because the tray menu offers it; the next row
    // removes the tray and Exit comes back.
    QTest::newRow("beside the nodes") << "beside"
                                      << "Velmora" << QStringList{"MakeWinToTop", "Sep1", "Sep7"}
                                      << QStringList{"Exit", "FilterGroups"} << "1";
    // With no notification area Exit has no other menu to live in.
    QTest::newRow("beside the nodes, no notification area")
        << "beside, no tray"
        << "Velmora" << QStringList{"MakeWinToTop", "Sep1", "Sep7", "Exit"}
        << QStringList{"FilterGroups"} << "1";
    QTest::newRow("group") << "SALES"
                           << "Velmora" << QStringList{"Sep7", "FilterGroups"}
                           << QStringList{"MakeWinToTop", "Sep1", "Exit"} << "1";
    // Bob is on line and not kept in the offline list, so "keep offline" and the separator above
    // it show.
    QTest::newRow("another user") << "bob"
                                  << "Users"
                                  << QStringList{"Chat",          "FileTransfer", "Sep8",
                                                 "GrpChat",       "Sep9",         "FilterUsers",
                                                 "SaveToOffline", "Sep11",        "Properties"}
                                  << QStringList{"InsMsg", "RemFrmOffUsr", "Sep12"} << "-";
    // Carol is already kept offline, so SaveToOffline hides, and Sep9 hides with it.
    QTest::newRow("another user already kept offline")
        << "carol"
        << "Users" << QStringList{"Chat",        "FileTransfer", "Sep8",      "GrpChat",
                                  "FilterUsers", "Sep11",        "Properties"}
        << QStringList{"InsMsg", "RemFrmOffUsr", "Sep12", "SaveToOffline", "Sep9"} << "-";
    // The copy's own node offers only group chat and properties; every command that needs another
    // user hides.
    QTest::newRow("own node") << "me"
                              << "Users" << QStringList{"GrpChat", "Sep11", "Properties"}
                              << QStringList{"Chat",          "InsMsg",       "FileTransfer",
                                             "Sep8",          "Sep9",         "FilterUsers",
                                             "SaveToOffline", "RemFrmOffUsr", "Sep12"}
                              << "-";
    // Erin is known only from the offline list: she gets the instant message instead of chat, and
    // can be removed from the list.
    QTest::newRow("offline user") << "ERIN@PC9"
                                  << "Users"
                                  << QStringList{"InsMsg", "FileTransfer", "Sep8",
                                                 "Sep9",   "FilterUsers",  "RemFrmOffUsr",
                                                 "Sep11",  "Properties"}
                                  << QStringList{"Chat", "GrpChat", "SaveToOffline", "Sep12"}
                                  << "-";
    // The offline group gives no menu at all, so the empty item lists check nothing.
    QTest::newRow("offline group") << "offline"
                                   << "" << QStringList() << QStringList() << "-";
}

void tst_MainMenus::visibilityPerNodeKind()
{
    QFETCH(QString, node);
    QFETCH(QString, menu);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, hidden);
    QFETCH(QString, openTag);
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    // Hosts 5 and 6 give the offline-list keys "BOB@PC5" and "CAROL@PC6" that the next lines edit.
    const QString bob = logsIn(copy, 5, "bob");
    const QString carol = logsIn(copy, 6, "carol");
    // Bob is not kept as an offline user; Carol is.
    ctx.lvwLastUsers.remove("BOB@PC5");
    // Erin never logs in, so after the refill she exists only as an offline node under the key
    // "ERIN@PC9".
    ctx.lvwLastUsers.set("CAROL@PC6", LastUserEntry{"FEMALE", "CAROL", "SALES"});
    ctx.lvwLastUsers.set("ERIN@PC9", LastUserEntry{"FEMALE", "ERIN", "SALES"});
    // The refill reads the edited list, so the tree gains Erin's node and the offline group.
    copy.tree().FillUserlist();
    // Row names map to node keys here; keys.value(node, node) lets "SALES" and "ERIN@PC9" act as
    // their own keys.
    const QHash<QString, QString> keys{{"bob", bob},
                                       {"carol", carol},
                                       {"me", copy.ownIp()},
                                       {"offline", copy.ownIp() + "OFFLINE"}};
    MainMenus &menus = copy.main().menus();
    const QHash<QString, QAction *> items = itemsOf(menus);
    frmUsers &window = copy.window();
    tvwUsers &tree = window.TreeControl();
    // The suffix sets the tray flag and is then removed, so "beside, no tray" takes the same
    // branch as "beside".
    const bool tray = !node.endsWith(", no tray");
    node.remove(", no tray");
    // The lambda copies the flag, so it still answers correctly after this scope's locals change.
    window.TrayReachable = [tray] {
        return tray;
    };

    // Every item starts the other way round, as an earlier pop-up may leave it.
    for (const QString &name : shown)
        items[name]->setVisible(false);
    for (const QString &name : hidden)
        items[name]->setVisible(true);
    // A tag no row expects, so a preparation that leaves mnuOpenTag alone fails the rows that
    // check it.
    menus.mnuOpenTag = "x";

    QMenu *prepared = nullptr;
    if (node == "tray") {
        prepared = menus.PrepareTrayMenu();
    } else if (node == "beside") {
        // Bob stays selected while the press lands below the last node; the QVERIFY makes sure
        // that point really holds no item.
        tree.setCurrentItem(copy.tree().node(bob));
        const QPoint below(5, tree.viewport()->height() - 2);
        QVERIFY(!tree.itemAt(below));
        prepared = window.TreeMenuFor(below, true);
    } else {
        QTreeWidgetItem *item = copy.tree().node(keys.value(node, node));
        QVERIFY(item);
        // Bob is selected before the press, so the later compare shows the press moved the
        // selection to the pressed node.
        tree.setCurrentItem(copy.tree().node(bob));
        // A press on the node selects it first.
        prepared = window.TreeMenuFor(tree.visualItemRect(item).center(), true);
        QCOMPARE(tree.currentItem(), item);
    }
    // A null menu gives an empty title, which matches the offline-group row.
    QCOMPARE(prepared ? prepared->title() : QString(), menu);
    for (const QString &name : shown)
        QVERIFY2(items[name]->isVisible(), qPrintable(name));
    for (const QString &name : hidden)
        QVERIFY2(!items[name]->isVisible(), qPrintable(name));
    if (openTag != "-")
        QCOMPARE(menus.mnuOpenTag, openTag);
    // Double-click behaviour: the user menu defaults to Properties, every other menu to Open.
    if (prepared)
        QCOMPARE(prepared->defaultAction(),
                 menu == "Users" ? menus.mnuUsrProperties : menus.mnuOpen);

    // The context-menu key pops up the selected node's menu wherever the pointer is.
    if (node != "tray" && node != "beside" && node != "offline") {
        QCOMPARE(window.TreeMenuFor(QPoint(-50, -50), false), prepared);
        tree.clearSelection();
        QCOMPARE(window.TreeMenuFor(QPoint(-50, -50), false), nullptr);
    }
}

void tst_MainMenus::commandsReachTheirProcedures()
{
    // The recorder is installed by the setup hook while the copy is built. The guard, declared
    // after the copy, runs first, so the context stops referring to the recorder before it is
    // deleted.
    auto *notes = new RecordingNotes;
    MainWindowCopy copy({}, [notes](AppContext &ctx) { ctx.setNotesReminders(notes); });
    const auto unhook = qScopeGuard([&] {
        copy.ctx().setNotesReminders(nullptr);
        delete notes;
    });
    AppContext &ctx = copy.ctx();
    // Collects the windows the commands open: group chats, chats, messages, chat titles and a
    // count of history windows.
    Windows windows(ctx);
    const QString bob = logsIn(copy, 5, "bob");
    ctx.lvwLastUsers.set("ERIN@PC9", LastUserEntry{"FEMALE", "ERIN", "SALES"});
    copy.tree().FillUserlist();
    MainMenus &menus = copy.main().menus();
    tvwUsers &tree = copy.window().TreeControl();
    const auto select = [&](const QString &key) {
        tree.setCurrentItem(copy.tree().node(key));
    };

    // Group chat from beside the nodes: a new, empty conversation.
    menus.PrepareTreeMenu(nullptr);
    menus.mnuGroupChat->trigger();
    QCOMPARE(windows.groups.size(), 1);
    QVERIFY(windows.groups.at(0)->calls.isEmpty());
    // From a group node: the group named by the node's text before its count.
    select("SALES");
    // The group's only other member is Bob, so the new conversation invites just him and not this
    // copy.
    menus.PrepareTreeMenu(copy.tree().node("SALES"));
    menus.mnuGroupChat->trigger();
    QCOMPARE(windows.groups.size(), 2);
    QCOMPARE(windows.groups.at(1)->calls, QStringList{"invite " + bob});
    // Open on a group does the same; on a user, his chat.
    menus.mnuOpen->trigger();
    QCOMPARE(windows.groups.at(2)->calls, QStringList{"invite " + bob});
    select(bob);
    menus.PrepareTreeMenu(copy.tree().node(bob));
    // Open on a user opens his chat; the recorded title is his display name with his host.
    menus.mnuOpen->trigger();
    QCOMPARE(windows.titles, QStringList{"Bob@pc5"});
    menus.mnuUsrGrpChat->trigger();
    QCOMPARE(windows.groups.at(3)->calls, QStringList{"invite " + bob});
    menus.mnuUsrChat->trigger();
    QCOMPARE(windows.chats.size(), 1);
    QVERIFY(windows.chats.at(0)->isVisible());

    // An offline user gets the instant-message window.
    select("ERIN@PC9");
    menus.mnuUsrInsMsg->trigger();
    menus.mnuUsrFileTransfer->trigger();
    QCOMPARE(windows.messages.size(), 1);
    QVERIFY(windows.messages.at(0)->withFiles);

    // Open from the tray shows the hidden main window.
    copy.window().hide();
    menus.PrepareTrayMenu();
    menus.mnuOpen->trigger();
    QVERIFY(copy.window().isVisible());

    // Both log commands open a history window, counted together.
    menus.mnuViewLog->trigger();
    menus.mnuUsrLog->trigger();
    QCOMPARE(windows.histories, 2);

    select(bob);
    menus.mnuUsrProperties->trigger();
    QVERIFY(copy.main().propertiesWindow()->isVisible());
    // The properties window shows the node key, which is the user's host address.
    QCOMPARE(copy.main().propertiesWindow()->lblHostIp->text(), bob);

    // Launcher calls are recorded in order: first the support mail, with the support address as
    // path and the subject as a query item, then the received-files folder under the user's
    // documents folder.
    RecordingLauncher &launcher = copy.copy().launcher();
    menus.mnuSupport->trigger();
    menus.mnuOpenRecFiles->trigger();
    QCOMPARE(launcher.opened.size(), 2);
    const QUrl mail = launcher.opened.at(0);
    QCOMPARE(mail.scheme(), QString("mailto"));
    QCOMPARE(mail.path(), MainMenus::SupportAddress());
    QCOMPARE(QUrlQuery(mail).queryItemValue("subject", QUrl::FullyDecoded),
             QString("Velmora - Bug report / Suggestions"));
    QCOMPARE(launcher.opened.at(1),
             QUrl::fromLocalFile(ctx.CurrentUser->DocumentsFolder + "/Received files"));

    // The notes and reminders menus relay to their panes.
    notes->calls.clear();
    for (QAction *a :
         {menus.mnuNewReminder, menus.mnuOpenReminder, menus.mnuDeleteReminder,
          menus.mnuRefReminders, menus.mnuNewNote, menus.mnuOpenNote, menus.mnuDeleteNote,
          menus.mnuRefNotes, menus.mnuSendNotes, menus.mnuArrangeNotes, menus.mnuArrangeNotes})
        a->trigger();
    // Reminder commands pass indices 0 to 2 without executing, and refresh reloads the shown date.
    // Note commands pass 0 to 2, refresh reloads the notes, and the two arrange triggers pass 0
    // and then 2.
    QCOMPARE(notes->calls,
             (QStringList{"DoReminderOperations 0 0", "DoReminderOperations 1 0",
                          "DoReminderOperations 2 0", "LoadSpcReminders 2026-03-04",
                          "DoNoteOperations 0", "DoNoteOperations 1", "DoNoteOperations 2",
                          "LoadNotes", "SendNotes", "ArrangeNotes 0", "ArrangeNotes 2"}));
    // After its second trigger the arrange item ends checked.
    QVERIFY(menus.mnuArrangeNotes->isChecked());
}

void tst_MainMenus::groupInvitationsSkipFilteredAndInactive()
{
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    Windows windows(ctx);
    const QString bob = logsIn(copy, 5, "bob");
    const QString carol = logsIn(copy, 6, "carol");
    const QString dave = logsIn(copy, 7, "dave");
    // Dave is made inactive and Carol is entered in the filtered-users option, so Bob is the one
    // user left to invite.
    ctx.Users.value(dave)->Active = false;
    UserOptForm(ctx).lsvFilterUsers.Add("CAROL@PC6", "False");
    copy.tree().FillUserlist();
    // As the core marks a filtered user when he announces himself.
    ctx.Users.value(carol)->setFilterUser(true);

    // The title picture invites every active, unfiltered user but this copy.
    copy.main().menus().InviteAllGroupUsers();
    QCOMPARE(windows.groups.size(), 1);
    QCOMPARE(windows.groups.at(0)->calls, QStringList{"invite " + bob});

    // The group-chat action on a user node invites him unless he is filtered.
    copy.window().TreeControl().setCurrentItem(copy.tree().node(carol));
    // Index 3 of the fly-over bar is group chat. Carol is filtered, so a window opens with no
    // invitation.
    copy.window().imgFlyOver_Click(3);
    QCOMPARE(windows.groups.size(), 2);
    QVERIFY(windows.groups.at(1)->calls.isEmpty());
    // With nothing selected it does nothing at all.
    copy.window().TreeControl().clearSelection();
    // Without a selection no second window is counted.
    copy.window().imgFlyOver_Click(3);
    QCOMPARE(windows.groups.size(), 2);
}

void tst_MainMenus::fileTransferSendsTheChosenFiles()
{
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    Windows windows(ctx);
    const QString bob = logsIn(copy, 5, "bob");
    copy.tree().FillUserlist();
    MainMenus &menus = copy.main().menus();
    copy.window().TreeControl().setCurrentItem(copy.tree().node(bob));
    // For an on-line user the menu hands the transfer to the chat window instead of opening its
    // own send window.
    menus.mnuUsrFileTransfer->trigger();
    // The chat window opens and its own file tool takes over; no dialog or
    // send window of the menu's own.
    QCOMPARE(windows.chats.size(), 1);
    QVERIFY(windows.chats.at(0)->isVisible());
    // The chat window's status line is cleared, and its file transfer is the last thing it is
    // asked to do.
    QVERIFY(windows.chats.at(0)->calls.contains("clearStatusLine"));
    QCOMPARE(windows.chats.at(0)->calls.last(), QString("DoFileTransfer"));
    QVERIFY(windows.sends.isEmpty());
}

void tst_MainMenus::statusMenuMarksAndAnnounces()
{
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    frmUsers &window = copy.window();
    QPoint at;
    // StatusMenuAt fills at with the place where the menu pops up; the same point is reused for
    // the reopened menus.
    QMenu *menu = window.StatusMenuAt(at);
    QVERIFY(menu);
    QStringList captions;
    for (QAction *a : menu->actions())
        captions << (a->isSeparator() ? "-" : a->text() + (a->isChecked() ? "*" : ""));
    QCOMPARE(captions.first(), QString("Online*"));
    QVERIFY(captions.contains("Busy"));
    QCOMPARE(captions.last(), QString("Custom"));

    // Busy: shown, checked, announced to every user, this copy included,
    // which takes it when its own record comes back.
    menu->actions().at(captions.indexOf("Busy"))->trigger();
    QCOMPARE(window.StatusLabel(), QString("Busy"));
    QTRY_COMPARE(ctx.CurrentUser->UserStatus, QString("Busy"));
    menu = window.StatusMenuAt(at);
    QStringList checked;
    for (QAction *a : menu->actions()) {
        if (a->isChecked())
            checked << a->text();
    }
    QCOMPARE(checked, QStringList{"Busy"});

    // A text of the user's own with "&" shows the "&", not an access key.
    QVERIFY(ctx.mnuStatus->AddToCustomList("R&D"));
    menu = window.StatusMenuAt(at);
    QStringList texts;
    for (QAction *a : menu->actions())
        texts << a->text().toUpper();
    QVERIFY(texts.contains("R&&D"));
}

void tst_MainMenus::outboxGetsItsFieldsAsOneArgument()
{
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    RecordingLauncher &launcher = copy.copy().launcher();
    const QString program = ctx.paths.shippedFolder + "/outbox";
    // With the program removed, icon 2 of the fly-over bar starts nothing and the prompt tells the
    // user instead.
    QFile::remove(program);
    copy.window().imgFlyOver_Click(2);
    QVERIFY(launcher.started.isEmpty());
    QCOMPARE(copy.copy().prompt().texts().last(),
             QString("Outbox exe not found. Reinstall application"));

    // An empty file at the program's path is enough to be started, because the launcher only
    // records the call.
    QDir().mkpath(ctx.paths.shippedFolder);
    QFile file(program);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Ctrl+O on the tree starts the same program. Its fields go as one argument joined by "||":
    // the fixed prefix, the documents folder and the user's proper-cased display name.
    QTest::keyClick(&copy.window().TreeControl(), Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(launcher.started.size(), 1);
    QCOMPARE(launcher.started.at(0).program, program);
    QCOMPARE(launcher.started.at(0).arguments,
             QStringList{"Velmo||" + ctx.CurrentUser->DocumentsFolder + "||" +
                         ModCommon::ProperCase(
                             UserDirectory::GetUserDisplayName(ctx, ctx.CurrentUser->HostIp))});
}

void tst_MainMenus::helpAndSupportSayWhenNothingOpens()
{
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    RecordingLauncher &launcher = copy.copy().launcher();
    ScriptedPrompt &prompt = copy.copy().prompt();
    MainMenus &menus = copy.main().menus();
    ctx.HelpFile = ctx.paths.shippedFolder + "/VelmoraHelp.chm";
    // The help file is removed so the first trigger finds nothing to open.
    QFile::remove(ctx.HelpFile);

    // No help file shipped: nothing to open, and the user is told so.
    prompt.clear();
    menus.mnuShowHelp->trigger();
    QVERIFY(launcher.opened.isEmpty());
    QCOMPARE(prompt.shown().size(), 1);
    QVERIFY(prompt.texts().last().contains("is not installed"));

    // The file is there but nothing on the desktop opens it; nor a mail program.
    QDir().mkpath(ctx.paths.shippedFolder);
    QFile help(ctx.HelpFile);
    QVERIFY(help.open(QIODevice::WriteOnly));
    help.close();
    // With opens false the launcher still records each attempt, so opened grows while the prompt
    // explains the failure.
    launcher.opens = false;
    menus.mnuShowHelp->trigger();
    QCOMPARE(launcher.opened.size(), 1);
    QVERIFY(prompt.texts().last().startsWith("No program could open the help file"));
    menus.mnuSupport->trigger();
    QCOMPARE(launcher.opened.size(), 2);
    // For support the message gives the address to write to by hand; this is the third prompt
    // after the earlier two.
    QVERIFY(prompt.texts().last().contains(MainMenus::SupportAddress()));
    QCOMPARE(prompt.shown().size(), 3);

    // Opened: no message.
    launcher.opens = true;
    menus.mnuShowHelp->trigger();
    menus.mnuSupport->trigger();
    QCOMPARE(prompt.shown().size(), 3);
}

void tst_MainMenus::flyOverFollowsThePointer()
{
    MainWindowCopy copy;
    frmUsers &window = copy.window();
    const FrameLayout &l = window.CurrentLayout();
    // Layout values are in twips at 15 per pixel; an offset of (17, 232) twips becomes (1, 15)
    // pixels.
    const auto pixels = [](const QPoint &twips) {
        return QPoint(qRound(twips.x() / 15.0), qRound(twips.y() / 15.0));
    };
    // The chat picture is drawn in green where the grey icon was.
    const auto greenAt = [&window](const QRect &area) {
        const QImage shot = window.grab(area).toImage();
        int green = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                green += shot.pixelColor(x, y) == QColor(0x2f, 0x8f, 0x3a);
        return green;
    };
    const QRect chatPicture(pixels(l.lblFlyOver[0].topLeft() + QPoint(17, 232)), QSize(24, 24));
    QCOMPARE(greenAt(chatPicture), 0);
    // Hovering icon 1 moves picture 1 to its place and starts the watch timer; tag n uses
    // lblFlyOver[n-1].
    window.lblFlyOver_MouseMove(1);
    QCOMPARE(window.FlyOverTag(), QString("1"));
    QCOMPARE(window.FlyOverPicture(1)->pos(), chatPicture.topLeft());
    QVERIFY2(greenAt(chatPicture) > 40, qPrintable(QString::number(greenAt(chatPicture))));
    QVERIFY(window.tmrFlyWatch.isActive());
    // Hovering icon 4 moves picture 1 off screen, at a negative x, before placing picture 4.
    window.lblFlyOver_MouseMove(4);
    QCOMPARE(window.FlyOverTag(), QString("4"));
    QVERIFY(window.FlyOverPicture(1)->x() < 0);
    QCOMPARE(window.FlyOverPicture(4)->pos(), pixels(l.lblFlyOver[3].topLeft() + QPoint(40, 205)));

    // Inside the bar the picture stays; on the help spot below it goes.
    window.FlyWatchAt(pixels(l.lblFlyOver[2].center()));
    QCOMPARE(window.FlyOverTag(), QString("4"));
    window.FlyWatchAt(pixels(l.lblFlyHelp.center()));
    QCOMPARE(window.FlyOverTag(), QString());
    QVERIFY(window.FlyOverPicture(4)->x() < 0);
    QVERIFY(!window.tmrFlyWatch.isActive());
}

void tst_MainMenus::tabsAndPanes()
{
    auto *notes = new RecordingNotes;
    // The copy lives in a unique_ptr so the guard can destroy it before the recorder. This
    // destroys the frames holding the panes, and the recorder's QPointers then read null.
    auto copy = std::make_unique<MainWindowCopy>(
        TestCopy::Options{}, [notes](AppContext &ctx) { ctx.setNotesReminders(notes); });
    const auto unhook = qScopeGuard([&] {
        copy.reset();
        delete notes;
    });
    // The load reads the reminders and starts their clock; the panes behind
    // the other tabs are filled once the window is on screen.
    QCOMPARE(notes->calls, (QStringList{"LoadReminderFile", "StartReminderClock"}));
    QTRY_COMPARE(notes->calls,
                 (QStringList{"LoadReminderFile", "StartReminderClock",
                              "LoadSpcReminders 2026-03-04", "LoadNotes", "OpenStartupNotes"}));
    frmUsers &window = copy->window();
    QCOMPARE(notes->notes->parentWidget(), window.NotesFrame());
    QCOMPARE(notes->reminders->parentWidget(), window.RemindersFrame());
    QCOMPARE(window.SelectedTab(), 1);
    QVERIFY(window.NotesFrame()->isHidden());
    QVERIFY(window.RemindersFrame()->isHidden());

    // Selecting the reminders tab twice gives one MarkCurrentTimeRow call, without scrolling.
    notes->calls.clear();
    window.SelectTab(2);
    window.SelectTab(2);
    QCOMPARE(notes->calls, QStringList{"MarkCurrentTimeRow 0"});
    QVERIFY(!window.RemindersFrame()->isHidden());
    QVERIFY(window.TreeControl().isHidden());
    // Tab 3 shows the notes frame and hides the reminders frame.
    window.SelectTab(3);
    QVERIFY(!window.NotesFrame()->isHidden());
    QVERIFY(window.RemindersFrame()->isHidden());
    // The close button returns to the users.
    window.imgClose_Click();
    QCOMPARE(window.SelectedTab(), 1);
    QVERIFY(!window.TreeControl().isHidden());
    QVERIFY(window.NotesFrame()->isHidden());

    // Hiding saves nothing; the real unload writes the reminders.
    QVERIFY(!notes->calls.contains("SaveReminderFile"));
    copy->main().UnloadUsersWindow();
    QVERIFY(notes->calls.contains("SaveReminderFile"));
    // Taken back here, so the guard's reset of the copy no longer reaches the recorder.
    copy->ctx().setNotesReminders(nullptr);
}

void tst_MainMenus::menusOnScreen()
{
    // Without the folder the test is skipped, so normal runs need no display that can be grabbed.
    const QString folder = qEnvironmentVariable("VELMORA_SHOT_DIR");
    if (folder.isEmpty())
        QSKIP("VELMORA_SHOT_DIR is not set");
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    const QString bob = logsIn(copy, 5, "bob");
    ctx.lvwLastUsers.set("ERIN@PC9", LastUserEntry{"FEMALE", "ERIN", "SALES"});
    copy.tree().FillUserlist();
    frmUsers &window = copy.window();
    // A fixed place and size keep the pictures comparable from run to run.
    window.move(40, 40);
    window.resize(300, 480);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    tvwUsers &tree = window.TreeControl();
    MainMenus &menus = copy.main().menus();

    // Each picture waits until the pop-up is exposed and covers its point, then grabs the whole
    // screen. It also waits for the pop-up to go, so a menu reopened later is not caught in its
    // old place.
    const auto shoot = [&](QMenu *menu, const QPoint &at, const QString &name) {
        QVERIFY(menu);
        menu->popup(at);
        QVERIFY(QTest::qWaitForWindowExposed(menu));
        // The pop-up is drawn once it has its place on the screen.
        QTRY_VERIFY(menu->windowHandle()->isExposed() && menu->geometry().contains(at));
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        QVERIFY(screen.save(folder + "/" + name + ".png"));
        menu->hide();
        // A menu popped up again must not be caught in its old place.
        QTRY_VERIFY(!menu->windowHandle()->isExposed());
    };
    // Node centres are in viewport coordinates, which TreeMenuFor takes; global maps them for
    // popup.
    const auto nodeAt = [&](const QString &key) {
        return tree.visualItemRect(copy.tree().node(key)).center();
    };
    const auto global = [&](const QPoint &p) {
        return tree.viewport()->mapToGlobal(p);
    };
    shoot(window.TreeMenuFor(nodeAt(bob), true), global(nodeAt(bob)), "user-menu");
    shoot(window.TreeMenuFor(nodeAt("ERIN@PC9"), true), global(nodeAt("ERIN@PC9")),
          "offline-user-menu");
    shoot(window.TreeMenuFor(nodeAt("SALES"), true), global(nodeAt("SALES")), "group-menu");
    const QPoint below(5, tree.viewport()->height() - 5);
    // A point near the bottom of the viewport falls beside the nodes and gives the main menu.
    shoot(window.TreeMenuFor(below, true), global(below), "main-menu");
    QPoint at;
    QMenu *status = window.StatusMenuAt(at);
    shoot(status, at, "status-menu");
    QMenu *help = window.HelpMenuAt(at);
    shoot(help, at, "help-menu");
    // A fly-over picture is shown first, so it appears in the following pictures.
    window.lblFlyOver_MouseMove(3);
    window.SelectTab(3);
    // The notes and reminders menus pop up over their frames, each after its tab is selected so
    // the frame shows.
    shoot(menus.mnuNotes, window.NotesFrame()->mapToGlobal(QPoint(20, 20)), "notes-menu");
    window.SelectTab(2);
    shoot(menus.mnuReminders, window.RemindersFrame()->mapToGlobal(QPoint(20, 20)),
          "reminders-menu");
}

VELMORA_TEST(tst_MainMenus)
#include "tst_MainMenus.moc"
