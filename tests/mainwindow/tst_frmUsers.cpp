/*
 * Drives the users window of a started program copy through Qt Test. Each test builds a
 * MainWindowCopy, which can take a setup callback that seeds settings or the tray hook before the
 * window loads. The tests then check the window's visibility, its geometry, the settings it saves,
 * the exit prompts and the windows opened from the tree. Each data-driven test pairs a _data table
 * with a body that fetches its columns, so every row runs against a fresh copy. Geometry is
 * compared in twips by multiplying pixels by 15.
 */
#include "MainWindowCopy.h"
#include "MainWindowFakes.h"

#include "chat/ChatSubsystem.h"
#include "chat/frmChat.h"
#include "core/InstantMessageWindow.h"
#include "core/MessageRecord.h"
#include "core/PluginLink.h"
#include "core/WindowRegistry.h"
#include "mainwindow/TrayIcon.h"
#include "platform/Cp1252.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"

#include "support/FakeWindowFactory.h"
#include "support/ScriptedPrompt.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <QTcpSocket>
#include <QtTest>

namespace {

// Gives the primary screen size in twips at 15 per pixel, the unit the stored Left, Top, Width and
// Height use. For example, a 1920 by 1080 screen gives 28800 by 16200.
QSize screenTwips()
{
    return QGuiApplication::primaryScreen()->geometry().size() * 15;
}

// Bob of SALES on PC5 logs in to the copy and gets his node.
QString bobLogsIn(MainWindowCopy &copy)
{
    return copy.logsIn(5, "bob");
}

// Pretends the desktop has a notification area, so a hidden start hides.
void withTray(AppContext &ctx)
{
    // The cast relies on the context's main window being a MainWindowSubsystem. Replacing
    // Available makes the tray report itself present, which the hidden-start rows need before the
    // window decides whether to show.
    auto &main = static_cast<MainWindowSubsystem &>(ctx.mainWindow());
    main.tray().Available = [] {
        return true;
    };
}

} // namespace

// The main window's life: where and whether it opens, how it closes, what it
// saves, the Exit checks, and opening, tips and drags on the tree.
class tst_frmUsers : public QObject
{
    Q_OBJECT
private slots:
    void commandLineShowsOrHides_data();
    void commandLineShowsOrHides();
    void storedPosition_data();
    void storedPosition();
    void closingHidesAndOnlyTheExitSaves();
    void unloadSavesNothingThatWasNotLoaded();
    void exitChecks_data();
    void exitChecks();
    void openingNodes();
    void openingAUserGivesTheTypingBoxTheSavedFont();
    void tipsArePlainTextAndDragsCarryTagAndKey();
    void windowPlacesItsControlsByTheLayout();
    void edgesResizeTheWindow_data();
    void edgesResizeTheWindow();
};

void tst_frmUsers::commandLineShowsOrHides_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("minimized");
    // Only an exact "/m" or "/outlook" with a tray hides the window. A different case, a leading
    // blank or an extra word leaves it shown. Without a tray even "/m" shows it. No row expects a
    // minimized window.
    QTest::newRow("none") << "" << true << true << false;
    QTest::newRow("/m") << "/m" << true << false << false;
    QTest::newRow("/outlook") << "/outlook" << true << false << false;
    QTest::newRow("/M other case") << "/M" << true << true << false;
    QTest::newRow("/m with more") << "/m /x" << true << true << false;
    QTest::newRow("blank before /m") << " /m" << true << true << false;
    QTest::newRow("/m without a tray stays reachable") << "/m" << false << true << false;
}

void tst_frmUsers::commandLineShowsOrHides()
{
    QFETCH(QString, commandLine);
    QFETCH(bool, tray);
    QFETCH(bool, visible);
    QFETCH(bool, minimized);
    TestCopy::Options options;
    options.commandLine = commandLine;
    // An empty std::function means no setup hook, so the tray stays as the copy finds it.
    MainWindowCopy copy(options, tray ? withTray : std::function<void(AppContext &)>());
    QVERIFY(copy.started());
    QCOMPARE(copy.window().isVisible(), visible);
    QCOMPARE(copy.window().isMinimized(), minimized);
    QCOMPARE(copy.window().windowTitle(), QString("Users List - Velmora"));
    // Hidden or not, the rest of the load ran.
    QVERIFY(copy.tree().IsNodeExist(copy.ownIp()));
    // Each row checks that the window's native id is stored under Previous, whether the window is
    // shown or hidden.
    QCOMPARE(copy.ctx().settings().GetSetting("Previous", "Previous"),
             QString::number(copy.window().winId()));
}

void tst_frmUsers::storedPosition_data()
{
    QTest::addColumn<QStringList>("stored"); // Left, Top, Width, Height; "-" for none
    QTest::addColumn<QRect>("expected");     // twips
    const QSize screen = screenTwips();
    const int sw = screen.width();
    const int sh = screen.height();
    // With nothing stored the window opens at 105,105, sized 3600 by 6600 twips, which equals 240
    // by 440 pixels.
    QTest::newRow("nothing stored")
        << QStringList{"-", "-", "-", "-"} << QRect(105, 105, 3600, 6600);
    QTest::newRow("as stored") << QStringList{"300", "600", "4500", "7500"}
                               << QRect(300, 600, 4500, 7500);
    // A negative left or top is clamped to 0.
    QTest::newRow("left of the screen")
        << QStringList{"-200", "-15", "-", "-"} << QRect(0, 0, 3600, 6600);
    // A left equal to the screen width is pulled back to sw - 3600 so the whole width stays on
    // screen. One pixel less (sw - 15 twips) is kept as it is, as the next row shows.
    QTest::newRow("left at the screen's width")
        << QStringList{QString::number(sw), "-", "-", "-"} << QRect(sw - 3600, 105, 3600, 6600);
    QTest::newRow("left just short of it stays")
        << QStringList{QString::number(sw - 15), "-", "-", "-"} << QRect(sw - 15, 105, 3600, 6600);
    // The top is pulled up by the stored height of 7500, so the bottom edge meets the screen's
    // bottom.
    QTest::newRow("top beyond the screen")
        << QStringList{"-", QString::number(sh + 3000), "-", "7500"}
        << QRect(105, sh - 7500, 3600, 7500);
    // These rows hold text that is not a number, numbers past 32 bits, a zero or negative size,
    // and a size below the least one. Each comes out at the default 105,105 and 3600 by 6600.
    QTest::newRow("not numbers") << QStringList{"abc", "", "wide", "1O5"}
                                 << QRect(105, 105, 3600, 6600);
    QTest::newRow("beyond 32 bits")
        << QStringList{"1e12", "-99999999999", "4294967296", "-"} << QRect(105, 105, 3600, 6600);
    QTest::newRow("no size a window can have")
        << QStringList{"-", "-", "0", "-7500"} << QRect(105, 105, 3600, 6600);
    // Surrounding blanks are ignored. 299.6 twips is about 19.97 pixels, which rounds to 20 pixels
    // and reads back as 300.
    QTest::newRow("fractions round to whole pixels")
        << QStringList{" 299.6 ", "600.4", "4500", "7500"} << QRect(300, 600, 4500, 7500);
    QTest::newRow("smaller than the least size")
        << QStringList{"-", "-", "1500", "3000"} << QRect(105, 105, 3600, 6600);
}

void tst_frmUsers::storedPosition()
{
    QFETCH(QStringList, stored);
    QFETCH(QRect, expected);
    const char *keys[] = {"Left", "Top", "Width", "Height"};
    // Settings are written in the setup hook so they exist before the window's load reads them. A
    // "-" leaves the key absent.
    MainWindowCopy copy({}, [&](AppContext &ctx) {
        for (int i = 0; i < 4; ++i) {
            if (stored.at(i) != QLatin1String("-"))
                ctx.settings().SaveSetting("UserForm", keys[i], stored.at(i));
        }
    });
    QVERIFY(copy.started());
    const QRect g = copy.window().geometry();
    // Pixel geometry is scaled by 15 so the comparison is in twips, like the table.
    QCOMPARE(QRect(g.left() * 15, g.top() * 15, g.width() * 15, g.height() * 15), expected);
    // A bad entry never stops the load.
    QVERIFY(copy.window().isVisible());
    QVERIFY(copy.tree().IsNodeExist(copy.ownIp()));
}

void tst_frmUsers::closingHidesAndOnlyTheExitSaves()
{
    MainWindowCopy copy({}, withTray);
    SettingsStore &settings = copy.ctx().settings();
    settings.SaveSetting("Settings", "MINNODES", "SALES|");
    QPointer<frmUsers> window = &copy.window();
    // Both close() and Alt+F4 only hide the window. The QPointer proves it still exists, and
    // neither writes the geometry or MINNODES.
    window->close();
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    QTest::keyClick(&window->TreeControl(), Qt::Key_F4, Qt::AltModifier);
    QVERIFY(window);
    QVERIFY(!settings.find("UserForm", "Left"));
    QCOMPARE(settings.GetSetting("Settings", "MINNODES"), QString("SALES|"));

    // 20,30,250,450 pixels should be saved as 300,450,3750,6750 twips.
    window->setGeometry(20, 30, 250, 450);
    window->Tree().ExpandAllNodes("collapse");
    window->CloseProgram();
    // CloseProgram destroys the window, which clears the QPointer, and only then are the settings
    // written.
    QVERIFY(!window);
    QCOMPARE(settings.GetSetting("UserForm", "Left"), QString("300"));
    QCOMPARE(settings.GetSetting("UserForm", "Top"), QString("450"));
    QCOMPARE(settings.GetSetting("UserForm", "Width"), QString("3750"));
    QCOMPARE(settings.GetSetting("UserForm", "Height"), QString("6750"));
    // MINNODES is rewritten from the tree's state after ExpandAllNodes("collapse"), replacing the
    // SALES| seeded above.
    QCOMPARE(settings.GetSetting("Settings", "MINNODES"), QString("OTHERS|"));
}

void tst_frmUsers::unloadSavesNothingThatWasNotLoaded()
{
    MainWindowCopy copy;
    SettingsStore &settings = copy.ctx().settings();
    settings.SaveSetting("Settings", "MINNODES", "SALES|");
    settings.DeleteSetting("UserForm", "Left");
    // A window whose load never ran: the real unload must not write an empty
    // tree's groups, or a place it never read, over the good ones.
    frmUsers window(copy.ctx(), copy.main().skin());
    window.Tag = "C";
    // Form_Unload is expected to return true even though the window was never loaded.
    QVERIFY(window.Form_Unload());
    QCOMPARE(settings.GetSetting("Settings", "MINNODES"), QString("SALES|"));
    QVERIFY(!settings.find("UserForm", "Left"));
}

void tst_frmUsers::exitChecks_data()
{
    QTest::addColumn<bool>("plugIn");
    // A client on the add-in's port: 0 none, 1 one that says nothing, 2 one
    // that asks for the user list, as the add-in does. Without one,
    // "connected" is the link's state as it is handed to the window.
    QTest::addColumn<int>("client");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<bool>("exits");
    const QString refusal = "This Application is in use by Velmora-Plugin for Microsoft Outlook!\n"
                            "You cannot Exit unless MS-Outlook is closed.";
    const QString question = "Are you sure to exit from Velmora?";
    const int yes = int(PromptService::Answer::Yes);
    const int no = int(PromptService::Answer::No);
    // Only a client that has asked for the user list blocks the exit. The refusal is then shown
    // without the confirmation question, even though confirm is on.
    QTest::newRow("add-in connected: refused, nothing asked")
        << true << 2 << true << true << yes << QStringList{refusal} << false;
    // A socket that connects but stays silent does not count as the add-in.
    QTest::newRow("a client that never asks: exits")
        << true << 1 << false << false << yes << QStringList() << true;
    QTest::newRow("add-in option on, not connected")
        << true << 0 << false << false << yes << QStringList() << true;
    // PluginConnected alone does nothing unless the add-in option is on.
    QTest::newRow("connected without the option")
        << false << 0 << true << false << yes << QStringList() << true;
    QTest::newRow("confirmed: yes")
        << false << 0 << false << true << yes << QStringList{question} << true;
    QTest::newRow("confirmed: no")
        << false << 0 << false << true << no << QStringList{question} << false;
    QTest::newRow("no confirmation asked")
        << false << 0 << false << false << yes << QStringList() << true;
}

void tst_frmUsers::exitChecks()
{
    QFETCH(bool, plugIn);
    QFETCH(int, client);
    QFETCH(bool, connected);
    QFETCH(bool, confirm);
    QFETCH(int, answer);
    QFETCH(QStringList, shown);
    QFETCH(bool, exits);
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    // The add-in option and the first general option, the exit confirmation in the table, are set
    // on the options form before closing.
    UserOptForm(ctx).chkPlugIn.Value = plugIn ? 1 : 0;
    UserOptForm(ctx).ChkGenOpt[0].Value = confirm ? 1 : 0;
    QTcpSocket addin;
    if (client > 0) {
        // StartPlugin(false) opens the listener on PluginLink::kPort. The test waits up to 5 s for
        // the whole greeting, encoded in code page 1252, before sending anything.
        ctx.wnsPlugIn->StartPlugin(false);
        addin.connectToHost(copy.copy().address(), PluginLink::kPort);
        const QByteArray greeting = Cp1252::fromUnicode(PluginLink::Greeting());
        QTRY_VERIFY_WITH_TIMEOUT(addin.bytesAvailable() >= greeting.size(), 5000);
        QCOMPARE(addin.readAll(), greeting);
        if (client == 2) {
            MessageRecord ult;
            // An ULT record is the add-in's request for the user list. Waiting for any reply makes
            // sure the program has handled it before CloseProgram runs.
            ult.f0 = QStringLiteral("ULT");
            addin.write(Cp1252::fromUnicode(BuildMessage(ult)));
            QTRY_VERIFY_WITH_TIMEOUT(addin.bytesAvailable() > 0, 5000);
        }
    } else {
        // Without a socket, the link state is set directly on the context.
        ctx.PluginConnected = connected;
    }
    // Prompts raised during setup are cleared so only the texts shown by CloseProgram are
    // compared. The single scripted answer replies to the exit question.
    copy.copy().prompt().clear();
    copy.copy().prompt().script(PromptService::Answer(answer));
    QSignalSpy ended(ctx.startForm.get(), &frmStart::programEnded);
    copy.window().CloseProgram();
    QCOMPARE(copy.copy().prompt().texts(), shown);
    // On exit, programEnded fires once and the main subsystem drops its users window. When the
    // exit is refused or declined, the close button tag is reset to "0".
    QCOMPARE(ended.count(), exits ? 1 : 0);
    QCOMPARE(copy.main().usersWindow() == nullptr, exits);
    if (!exits)
        QCOMPARE(copy.window().CloseButtonTag(), QString("0"));
}

void tst_frmUsers::openingNodes()
{
    MainWindowCopy copy;
    // Windows records the chat and message windows the fake factory opens, together with their
    // titles.
    Windows windows(copy.ctx());
    AppContext &ctx = copy.ctx();
    const QString bob = bobLogsIn(copy);
    // Erin is only in the last-users list, not logged in, so FillUserlist adds her under the key
    // ERIN@PC9.
    ctx.lvwLastUsers.set("ERIN@PC9", LastUserEntry{"FEMALE", "ERIN", "SALES"});
    copy.tree().FillUserlist();
    tvwUsers &tree = copy.window().TreeControl();

    // The own node, a group node and the own offline node open nothing by Enter or by double
    // click.
    const QStringList doNothing{copy.ownIp(), "SALES", copy.ownIp() + "OFFLINE"};
    for (const QString &key : doNothing) {
        tree.setCurrentItem(copy.tree().node(key));
        QTest::keyClick(&tree, Qt::Key_Return);
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {},
                           tree.visualItemRect(copy.tree().node(key)).center());
    }
    QVERIFY(windows.chats.isEmpty());
    QVERIFY(windows.messages.isEmpty());

    // Enter on a logged-in user opens one chat, titled with name and host as "Bob@pc5".
    tree.setCurrentItem(copy.tree().node(bob));
    QTest::keyClick(&tree, Qt::Key_Return);
    QCOMPARE(windows.titles, QStringList{"Bob@pc5"});
    FakeChatWindow *chat = windows.chats.at(0);
    chat->showMinimized();
    // Ctrl+U on the same user reuses the existing chat: no second window opens, the minimized one
    // is restored and its input gets the focus.
    QTest::keyClick(&tree, Qt::Key_U, Qt::ControlModifier);
    QCOMPARE(windows.chats.size(), 1);
    QVERIFY(!chat->isMinimized());
    QVERIFY(chat->calls.contains("focusInput"));

    // A double click on a user known only from the last-users list opens a message window instead
    // of a chat, addressed to Erin@pc9.
    tree.setCurrentItem(copy.tree().node("ERIN@PC9"));
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {},
                       tree.visualItemRect(copy.tree().node("ERIN@PC9")).center());
    QCOMPARE(windows.messages.size(), 1);
    QCOMPARE(windows.messages.at(0)->mSelUser, QString("Erin@pc9"));
}

void tst_frmUsers::openingAUserGivesTheTypingBoxTheSavedFont()
{
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    ChatSubsystem chats(ctx);
    // The real ChatSubsystem replaces the fake factory so a real frmChat opens. The guard is
    // declared after chats, so it clears the factory before chats is destroyed.
    ctx.setWindowFactory(&chats);
    const auto unhook = qScopeGuard([&] { ctx.setWindowFactory(nullptr); });
    // The saved chat font, Courier bold, is written before Bob logs in and the chat opens.
    ctx.settings().SaveSetting("ChatFont", "Name", "Courier");
    ctx.settings().SaveSetting("ChatFont", "Bold", "True");
    const QString bob = bobLogsIn(copy);
    tvwUsers &tree = copy.window().TreeControl();
    tree.setCurrentItem(copy.tree().node(bob));
    QTest::keyClick(&tree, Qt::Key_Return);
    // Chats are registered under the upper-case key BOB@PC5.
    auto *chat = qobject_cast<frmChat *>(WindowRegistry::Find(ctx.ChatWindows, "BOB@PC5"));
    QVERIFY(chat);

    // A draft left in another font: opening the user again starts afresh in
    // the saved one.
    chat->rtfmesSend->setSelFontName("Tahoma");
    chat->rtfmesSend->setSelBold(false);
    chat->rtfmesSend->setText("draft");
    // Pressing Enter again finds the same window, empties the draft and reapplies Courier bold to
    // the typing box.
    QTest::keyClick(&tree, Qt::Key_Return);
    QCOMPARE(WindowRegistry::Find(ctx.ChatWindows, "BOB@PC5"), chat);
    QCOMPARE(chat->rtfmesSend->Text(), QString());
    QCOMPARE(chat->rtfmesSend->SelFontName(), QString("Courier"));
    QVERIFY(chat->rtfmesSend->SelBold());
}

void tst_frmUsers::tipsArePlainTextAndDragsCarryTagAndKey()
{
    MainWindowCopy copy;
    AppContext &ctx = copy.ctx();
    auto user = std::make_shared<clsUser>();
    // The names carry HTML tags to check that tooltips show them as text rather than as markup.
    user->setUsername("<b>bob</b>");
    user->setHostname("pc5");
    user->setNickName("<i>Bob</i>");
    user->HostIp = TestNetwork::address(5);
    user->GroupName = "SALES";
    user->UserGender = "MALE";
    user->Active = true;
    ctx.Users.add(user->HostIp, user);
    copy.tree().FillUserlist();
    tvwUsers &tree = copy.window().TreeControl();
    QTreeWidgetItem *node = copy.tree().node(user->HostIp);
    QCOMPARE(node->text(0), QString("<i>bob</i>"));

    // Sends a plain mouse move to the viewport, after which the tree's tooltip is read for
    // whatever lies under that point.
    auto moveTo = [&](const QPoint &pos) {
        QMouseEvent move(QEvent::MouseMove, pos, tree.viewport()->mapToGlobal(pos), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tree.viewport(), &move);
    };
    moveTo(tree.visualItemRect(node).center());
    // The tooltip escapes the tags in the user name and shows the host as Pc5.
    QVERIFY2(tree.toolTip().contains("&lt;b&gt;bob&lt;/b&gt;@Pc5"), qPrintable(tree.toolTip()));
    QVERIFY(!tree.toolTip().contains("<b>"));
    // A point near the bottom of the viewport, below every node, gives a tooltip containing
    // >Users<.
    moveTo(QPoint(5, tree.viewport()->height() - 3));
    QVERIFY(tree.toolTip().contains(">Users<"));
    moveTo(tree.visualItemRect(copy.tree().node("SALES")).center());
    // A group's tooltip shows its name and a count, here 0 for SALES.
    QVERIFY(tree.toolTip().contains(" Sales (0)"));

    // DragText is empty with no current item, "U;" plus the host IP for a user, and "G;" plus the
    // group key for a group.
    tree.clearSelection();
    tree.setCurrentItem(nullptr);
    QCOMPARE(tree.DragText(), QString());
    tree.setCurrentItem(node);
    QCOMPARE(tree.DragText(), "U;" + user->HostIp);
    tree.setCurrentItem(copy.tree().node("SALES"));
    QCOMPARE(tree.DragText(), QString("G;SALES"));
}

void tst_frmUsers::windowPlacesItsControlsByTheLayout()
{
    MainWindowCopy copy;
    frmUsers &window = copy.window();
    // At each size, the tree's layout width is the window width in twips less 855. For 240 pixels
    // that is 3600 - 855 = 2745. The tree sits 14 pixels from the left and ends 74 pixels above
    // the bottom. QTRY waits for the resize events to be handled.
    for (const QSize &size : {QSize(240, 440), QSize(420, 700)}) {
        window.resize(size);
        QTRY_COMPARE(window.CurrentLayout().tvwUsers.width(), size.width() * 15 - 855);
        const QRect tree = window.TreeControl().geometry();
        QCOMPARE(tree.left(), 14);
        QCOMPARE(tree.bottom() + 1, size.height() - 74);
    }
    // Below the least size the window snaps back to it.
    window.resize(100, 100);
    // 240 by 440 pixels is the same least size as the 3600 by 6600 twips default.
    QTRY_COMPARE(window.size(), QSize(240, 440));
}

void tst_frmUsers::edgesResizeTheWindow_data()
{
    // A point of the window (a negative coordinate counts back from the right
    // or bottom edge, -1 being the last pixel), the button pressed there, and
    // the edges the desktop is asked to move.
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("edges");
    const int left = Qt::LeftButton;
    const int none = 0;
    // The top grip is rows 0 to 3, the left grip columns 0 to 3, and the right grip the last four
    // columns. One pixel further in is no edge, and a corner asks for both of its edges at once.
    QTest::newRow("top left corner") << QPoint(0, 0) << left << int(Qt::TopEdge | Qt::LeftEdge);
    QTest::newRow("top, on the title strip") << QPoint(120, 3) << left << int(Qt::TopEdge);
    QTest::newRow("below the top grip drags") << QPoint(120, 4) << left << none;
    QTest::newRow("top right corner") << QPoint(-1, 0) << left << int(Qt::TopEdge | Qt::RightEdge);
    QTest::newRow("right, beside the side pieces") << QPoint(-1, 220) << left << int(Qt::RightEdge);
    QTest::newRow("right grip's inner pixel") << QPoint(-4, 220) << left << int(Qt::RightEdge);
    QTest::newRow("inside the right grip") << QPoint(-5, 220) << left << none;
    QTest::newRow("left, on a side piece") << QPoint(0, 220) << left << int(Qt::LeftEdge);
    QTest::newRow("left grip's inner pixel") << QPoint(3, 220) << left << int(Qt::LeftEdge);
    QTest::newRow("inside the left grip") << QPoint(4, 220) << left << none;
    QTest::newRow("left, on the bottom piece") << QPoint(1, -20) << left << int(Qt::LeftEdge);
    QTest::newRow("bottom") << QPoint(120, -1) << left << int(Qt::BottomEdge);
    QTest::newRow("bottom left corner")
        << QPoint(0, -1) << left << int(Qt::BottomEdge | Qt::LeftEdge);
    QTest::newRow("bottom right corner")
        << QPoint(-1, -1) << left << int(Qt::BottomEdge | Qt::RightEdge);
    QTest::newRow("on the tree") << QPoint(120, 200) << left << none;
    // Only the left button starts a resize.
    QTest::newRow("right button on a corner") << QPoint(0, 0) << int(Qt::RightButton) << none;
}

void tst_frmUsers::edgesResizeTheWindow()
{
    QFETCH(QPoint, at);
    QFETCH(int, button);
    QFETCH(int, edges);
    MainWindowCopy copy;
    frmUsers &window = copy.window();
    QList<Qt::Edges> asked;
    // SystemResize is replaced so the requested edges are recorded instead of being handed to the
    // desktop.
    window.SystemResize = [&](Qt::Edges e) {
        asked << e;
        return true;
    };
    // A negative coordinate counts from the far edge, so -1 on a 240-wide window gives x = 239.
    const QPoint p(at.x() < 0 ? window.width() + at.x() : at.x(),
                   at.y() < 0 ? window.height() + at.y() : at.y());
    // The press goes where the pointer is: to whichever piece lies there.
    QWidget *target = window.childAt(p) ? window.childAt(p) : &window;
    const QPoint local = target->mapFrom(&window, p);
    QMouseEvent press(QEvent::MouseButtonPress, local, target->mapToGlobal(local),
                      Qt::MouseButton(button), Qt::MouseButton(button), Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // A press asks at most once, and a point outside every grip asks nothing.
    QCOMPARE(asked, edges ? QList<Qt::Edges>{Qt::Edges(edges)} : QList<Qt::Edges>());
}

VELMORA_TEST(tst_frmUsers)
#include "tst_frmUsers.moc"
