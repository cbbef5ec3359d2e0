/*
 * Qt Test suite that drives a real group chat window opened for a fresh local copy, while send
 * windows stay fake so that outgoing file requests can be read back as strings. Each test gets a
 * new GroupTestCopy and Windows factory from init(), and cleanup() drops them again. Font and file
 * pickers are replaced by AnsweringDialogs so they answer synchronously. Drags and splitter moves
 * are built from synthesized Qt events. Frame positions are checked in twips, and the tests'
 * arithmetic converts at 15 twips per pixel, rounded.
 */
#include "GroupTestCopy.h"

#include "core/MessageRecord.h"
#include "core/Presence.h"
#include "groupchat/GroupDialogs.h"
#include "groupchat/frmGroupMenu.h"
#include "platform/richtext/RichTextBox.h"
#include "widgets/ChatPictures.h"

#include "support/FakeWindowFactory.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

// Named, since the test class below holds one of its types.
namespace GroupWindowTest {

// Dialogs that answer at once with what the test put in.
class AnsweringDialogs : public GroupDialogs
{
public:
    // Ignores the current font and the parent and calls answer before returning, so the window's
    // follow-up runs inside the click that opened the dialog; an empty font hands over
    // std::nullopt.
    void openFont(const ChatFont &, QWidget *,
                  std::function<void(std::optional<ChatFont>)> answer) override
    {
        answer(font);
    }
    // An empty files list answers with no files, which filesGoToEveryOtherMember uses as its
    // cancelled case.
    void openFiles(QWidget *, std::function<void(QStringList)> answer) override { answer(files); }
    // Set by the test before setDialogs, or later through a reference the test keeps after the
    // window takes ownership.
    std::optional<ChatFont> font;
    QStringList files;
};

// Real group windows, fake send windows.
class Windows : public FakeWindowFactory
{
public:
    // Holds a reference to groups, so the GroupTestCopy that owns them must outlive this factory.
    Windows(AppContext &ctx, GroupChatSubsystem &groups)
        : FakeWindowFactory(ctx)
        , mGroups(groups)
    {}
    // Group-chat requests go to the subsystem, so the tests get a real frmGroupChat rather than a
    // fake.
    GroupChatWindow *OpenGroupChat(const QString &msg) override
    {
        return mGroups.OpenGroupChat(msg);
    }
    // Turns each entry in sends into its request() string, keeping the order that sends holds, so
    // a whole run can be compared with one list.
    QStringList sent() const
    {
        QStringList r;
        for (const auto &w : sends)
            r << w->request();
        return r;
    }

private:
    GroupChatSubsystem &mGroups;
};

using L = GroupFrameLayout;

// A drag that enters the target and is dropped there.
void dropOn(QWidget *target, QMimeData &data)
{
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent e(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
}

} // namespace GroupWindowTest

using namespace GroupWindowTest;

// The group window's frame, tools, drops and its tree's commands.
class tst_GroupWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void loadsItsSizeAndSplitLine_data();
    void loadsItsSizeAndSplitLine();
    void keepsItsMinimumSize();
    void splittersFollowTheMouse();
    void styleToolsTurnTheWholeMessageOver();
    void filesGoToEveryOtherMember();
    void dropsSendFilesOrAppendText();
    void treeRightButtonOffersTheFittingRemove_data();
    void treeRightButtonOffersTheFittingRemove();
    void treeDropsInvite();
    void captionButtonsLightUpAndAct();
    void shots();

private:
    // Returns the key under which the announced user is known; the tests compare it with
    // invite-list keys and tree item keys.
    QString announce(int host, const QString &name, const QString &group)
    {
        return mA->announce(host, name, group);
    }
    // Opens through the context's window factory and casts to frmGroupChat, giving null for any
    // other type. It waits until the window is exposed so that geometry checks see a shown window.
    frmGroupChat *openWindow();
    // Left-button event at a widget-local point; press and move carry the left button as held, and
    // release carries none, as Qt reports buttons() after a release.
    static void mouse(QWidget *w, QEvent::Type type, const QPoint &at);

    std::unique_ptr<GroupTestCopy> mA;
    std::unique_ptr<Windows> mWindows;
};

void tst_GroupWindow::init()
{
    // Rebuilt for every test so that settings and windows never carry over; a failed start fails
    // init(), and Qt Test then skips that test's body.
    mA = std::make_unique<GroupTestCopy>(30, "alice", "Alice", "SALES");
    QVERIFY(mA->started);
    // Built from the copy's context and groups, so it has to come after mA.
    mWindows = std::make_unique<Windows>(mA->ctx(), *mA->groups);
}

void tst_GroupWindow::cleanup()
{
    // The factory goes first because it holds a reference into mA's groups.
    mWindows.reset();
    mA.reset();
}

frmGroupChat *tst_GroupWindow::openWindow()
{
    auto *w = dynamic_cast<frmGroupChat *>(mA->ctx().windows().OpenGroupChat(QString()));
    if (w)
        (void)QTest::qWaitForWindowExposed(w);
    return w;
}

void tst_GroupWindow::mouse(QWidget *w, QEvent::Type type, const QPoint &at)
{
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                  Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

// Each row holds the stored width and height as strings (empty means unset), the expected bounds
// in twips, and the split line's top, where -1 means only "below 1800". In both rows with a fixed
// line it sits 1800 above the bottom: 4995 - 1800 = 3195 and 6000 - 1800 = 4200. For "stored",
// 8000 twips is 533.3 px, rounded to 533 px, which is 7995 twips.
void tst_GroupWindow::loadsItsSizeAndSplitLine_data()
{
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height");
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("line");
    // Sizes go to the nearest pixel: 5000 twips are 333 pixels, 4995 twips.
    QTest::newRow("nothing stored") << ""
                                    << "" << 4995 << 4995 << 3195;
    // The stored height's own split line, 1800, lies above the icons: it creeps down.
    QTest::newRow("too low") << ""
                             << "3000" << 4995 << 4995 << -1;
    QTest::newRow("stored") << "8000"
                            << "6000" << 7995 << 6000 << 4200;
}

void tst_GroupWindow::loadsItsSizeAndSplitLine()
{
    QFETCH(QString, width);
    QFETCH(QString, height);
    SettingsStore &s = mA->ctx().settings();
    // Settings are written before the window opens, because the window reads them while it is
    // being created.
    if (!width.isEmpty())
        s.SaveSetting("Settings", "ChatWidthGroup", width);
    if (!height.isEmpty())
        s.SaveSetting("Settings", "ChatHeightGroup", height);
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    QTEST(w->boundsTwips().W, "W");
    QTEST(w->boundsTwips().H, "H");
    QFETCH(int, line);
    // A negative line pins no position and only checks that the line ended up below 1800.
    if (line >= 0)
        QCOMPARE(w->frameLayout()[L::imgmdResize].T, line);
    else
        QVERIFY(w->frameLayout()[L::imgmdResize].T > 1800);
    QCOMPARE(w->windowTitle(), QString("Group Chat"));
    QVERIFY(w->windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(!w->ChkAllowEnter->isChecked());
    // A new window starts by inviting only the local user.
    QCOMPARE(w->gInviteList.keys(), QStringList{mA->ip()});
    QCOMPARE(w->rtfmesSend->SelFontName(), QString("Tahoma"));
    QVERIFY(w->rtfMesreceive->isReadOnly());
    // Laid out: the send box sits below the split line, the tree beside the conversation.
    QCOMPARE(w->rtfmesSend->y(), qRound((w->frameLayout()[L::imgmdResize].T + 80) / 15.0));
    QVERIFY(w->tvwGroupUsers->x() > w->rtfMesreceive->x() + w->rtfMesreceive->width());
}

void tst_GroupWindow::keepsItsMinimumSize()
{
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    // 6000 twips wide and 4000 high: back to 5000 high, to the nearest pixel.
    w->resize(400 - 5, 267 - 5);
    // QTRY waits for the event loop, because the clamp to the minimum size shows only after the
    // resize is processed.
    QTRY_COMPARE(w->boundsTwips().H, 4995);
    QCOMPARE(w->boundsTwips().W, 6000);
    // The right-hand image follows the new width: 6000 - 735 - 75 = 5190.
    QTRY_COMPARE(w->frameLayout()[L::imgRight1].L, 6000 - 735 - 75);

    // A double click on the title maximises; a second restores the same bounds.
    const TwipBounds before = w->boundsTwips();
    QTest::mouseDClick(w->lblTitle, Qt::LeftButton);
    // SizeTag changes at once, while the bounds are polled because the geometry settles later.
    QCOMPARE(w->frameLayout().SizeTag, QString("Maximized"));
    QTRY_VERIFY(w->boundsTwips().W > before.W);
    QTest::mouseDClick(w->lblTitle, Qt::LeftButton);
    QCOMPARE(w->frameLayout().SizeTag, QString("Normal"));
    QTRY_COMPARE(w->boundsTwips(), before);
}

void tst_GroupWindow::splittersFollowTheMouse()
{
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    const L &layout = w->frameLayout();
    QWidget *line = nullptr;
    // The bar is found by its vertical-resize cursor; if several widgets match, the last one found
    // wins.
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (c->cursor().shape() == Qt::SizeVerCursor)
            line = c;
    }
    QVERIFY(line);
    // Dragged far up: the bar stops at 2500, the release's layout leaves it at 2600.
    mouse(line, QEvent::MouseButtonPress, QPoint(5, 1));
    mouse(line, QEvent::MouseMove, QPoint(5, -1000));
    mouse(line, QEvent::MouseButtonRelease, QPoint(5, -1000));
    // layout is a reference, so this reads the frame as it stands after the release.
    QCOMPARE(layout[L::imgmdResize].T, 2600);
    // (2600 + 80) / 15 = 178.7, which rounds to 179 px.
    QCOMPARE(w->rtfmesSend->y(), qRound((2600 + 80) / 15.0));

    QWidget *side = nullptr;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (c->cursor().shape() == Qt::SizeHorCursor)
            side = c;
    }
    QVERIFY(side);
    mouse(side, QEvent::MouseButtonPress, QPoint(1, 5));
    // Dragged 2000 px left, far enough that the side splitter stops at its limit of 550 twips.
    mouse(side, QEvent::MouseMove, QPoint(-2000, 5));
    mouse(side, QEvent::MouseButtonRelease, QPoint(-2000, 5));
    QCOMPARE(layout[L::imgHSplit].L, 550);
    QCOMPARE(layout[L::rtfMesreceive].L + layout[L::rtfMesreceive].W, 550);
    // (550 - 210) / 15 = 22.7, which rounds to 23 px for the conversation box.
    QCOMPARE(w->rtfMesreceive->width(), qRound((550 - 210) / 15.0));
}

void tst_GroupWindow::styleToolsTurnTheWholeMessageOver()
{
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    SettingsStore &s = mA->ctx().settings();
    w->rtfmesSend->setText("hello");
    // Tool 0 switches bold for the whole message and stores it under ChatFont/Bold; moving the
    // caret into the middle shows that the text was formatted, not just a selection.
    w->imgChatTools_Click(0);
    QCOMPARE(s.GetSetting("ChatFont", "Bold", ""), QString("True"));
    w->rtfmesSend->setSelStart(2);
    QVERIFY(w->rtfmesSend->SelBold());
    w->imgChatTools_Click(0);
    QCOMPARE(s.GetSetting("ChatFont", "Bold", ""), QString("False"));

    // The font dialog's choice applies to all of it and is kept.
    auto dialogs = std::make_unique<AnsweringDialogs>();
    ChatFont f;
    f.name = "Verdana";
    f.size = 12;
    f.italic = true;
    dialogs->font = f;
    // The window takes the dialogs over; tool 5 then opens the font picker, which answers at once.
    w->setDialogs(std::move(dialogs));
    w->imgChatTools_Click(5);
    QCOMPARE(s.GetSetting("ChatFont", "Name", ""), QString("Verdana"));
    QCOMPARE(s.GetSetting("ChatFont", "Italic", ""), QString("True"));
    // The modal flag is clear again once the dialog has answered.
    QVERIFY(!mA->ctx().startForm->mbolModalForm);
    w->rtfmesSend->setSelStart(3);
    QVERIFY(w->rtfmesSend->SelItalic());
}

void tst_GroupWindow::filesGoToEveryOtherMember()
{
    const QString bob = announce(31, "bob", "SALES");
    const QString carol = announce(32, "carol", "PLANNING");
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    w->AddGroupUser(bob);
    w->AddGroupUser(carol);
    auto dialogs = std::make_unique<AnsweringDialogs>();
    // Three files in two folders, so each request carries its own folder.
    dialogs->files = QStringList{"/d/a.txt", "/d/b.txt", "/e/c.txt"};
    // The reference is taken before the move, so the later cases can change what the window's
    // dialogs answer.
    AnsweringDialogs &answers = *dialogs;
    w->setDialogs(std::move(dialogs));
    w->imgChatTools_Click(7);
    // A request is the member's name in upper case, the member's key, then File^name^folder File.
    const auto request = [](const QString &user, const QString &host, const QString &file,
                            const QString &folder) {
        return user + " " + host + " File^" + file + "^" + folder + " File";
    };
    // Files are sent one at a time, each to Bob and then to Carol; the local user gets none.
    QCOMPARE(mWindows->sent(), (QStringList{
                                   request("BOB", bob, "a.txt", "/d"),
                                   request("CAROL", carol, "a.txt", "/d"),
                                   request("BOB", bob, "b.txt", "/d"),
                                   request("CAROL", carol, "b.txt", "/d"),
                                   request("BOB", bob, "c.txt", "/e"),
                                   request("CAROL", carol, "c.txt", "/e"),
                               }));
    QVERIFY(!mA->ctx().startForm->mbolModalForm);

    // Past the names' limit nothing goes and the user is told.
    answers.files = QStringList(200, "/d/" + QString(100, 'x'));
    w->imgChatTools_Click(7);
    QCOMPARE(mWindows->sends.size(), 6);
    QVERIFY(
        mA->copy->prompt().texts().contains("Selected files exits the maximum transfer limit!"));
    // Cancelled: nothing.
    answers.files.clear();
    w->imgChatTools_Click(7);
    QCOMPARE(mWindows->sends.size(), 6);
}

void tst_GroupWindow::dropsSendFilesOrAppendText()
{
    const QString bob = announce(31, "bob", "SALES");
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    w->AddGroupUser(bob);
    w->rtfmesSend->setText("typed ");
    // The caret is at 0, yet the dropped text ends up after "typed ", so text drops are appended
    // rather than inserted at the caret.
    w->rtfmesSend->setSelStart(0);
    const auto drop = [](QWidget *target, QMimeData &data) {
        dropOn(target, data);
    };
    QMimeData text;
    text.setText("dropped");
    // Text dropped on the conversation goes into the send box, and the conversation stays empty.
    drop(w->rtfMesreceive->viewport(), text);
    QCOMPARE(w->rtfmesSend->Text(), QString("typed dropped"));
    QVERIFY(w->rtfMesreceive->Text().isEmpty());

    QMimeData files;
    // Bob is the only other member, so two files give two requests, the second one for b.txt.
    files.setUrls({QUrl::fromLocalFile("/d/a.txt"), QUrl::fromLocalFile("/d/b.txt")});
    drop(w->rtfMesreceive->viewport(), files);
    QCOMPARE(mWindows->sent().size(), 2);
    QVERIFY(mWindows->sent().at(1).contains("File^b.txt^/d"));
}

void tst_GroupWindow::treeRightButtonOffersTheFittingRemove_data()
{
    // node names the tree item to right-click, and offered is the single Remove entry expected;
    // empty means no menu opens at all.
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("offered");
    QTest::newRow("own node") << "me"
                              << "";
    QTest::newRow("own department, only me") << "PLANNING"
                                             << "";
    QTest::newRow("member") << "carol"
                            << "Remove user";
    QTest::newRow("department") << "SALES"
                                << "Remove group";
}

void tst_GroupWindow::treeRightButtonOffersTheFittingRemove()
{
    QFETCH(QString, node);
    QFETCH(QString, offered);
    // Alice alone in PLANNING; Bob of SALES and Carol of ACCOUNTS are members.
    mA->ctx().CurrentUser->GroupName = "PLANNING";
    const QString bob = announce(31, "bob", "SALES");
    const QString carol = announce(32, "carol", "ACCOUNTS");
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    w->AddGroupUser(bob);
    w->AddGroupUser(carol);
    // The own node is keyed by the local address, Carol by her announced key, and departments by
    // their names.
    const QString key = node == "me" ? mA->ip() : node == "carol" ? carol : node;
    QTreeWidgetItem *item = nullptr;
    for (QTreeWidgetItemIterator it(w->tvwGroupUsers); *it; ++it) {
        if ((*it)->data(0, frmGroupChat::KeyRole).toString() == key)
            item = *it;
    }
    QVERIFY(item);
    w->tvwGroupUsers->setCurrentItem(item);
    // QTest clicks the viewport's centre, while the menu depends on the item made current just
    // before.
    QTest::mouseClick(w->tvwGroupUsers->viewport(), Qt::RightButton);
    frmGroupMenu &menus = mA->groups->menus();
    if (offered.isEmpty()) {
        // With nothing to offer, the window opens no menu.
        QVERIFY(!w->openMenu());
        return;
    }
    QTRY_VERIFY(menus.mnuRemove->isVisible());
    QStringList shown;
    for (QAction *a : menus.mnuRemove->actions()) {
        if (a->isVisible())
            shown << a->text();
    }
    QCOMPARE(shown, QStringList{offered});
    // The menus record this window as their handle, so a chosen entry acts on it.
    QCOMPARE(menus.mHandle.data(), static_cast<QWidget *>(w));
    // Closed so that the next row does not find the popup already open.
    menus.mnuRemove->close();
}

void tst_GroupWindow::treeDropsInvite()
{
    const QString bob = announce(31, "bob", "SALES");
    const QString carol = announce(32, "carol", "PLANNING");
    const QString dave = announce(33, "dave", "PLANNING");
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    const auto drop = [w](const QString &text) {
        QMimeData data;
        data.setText(text);
        dropOn(w->tvwGroupUsers->viewport(), data);
    };
    // A malformed "OF;" drop and a "U;" drop with an extra field are both ignored, so only the
    // local user stays invited.
    drop("OF;BOB@PC31");
    drop("U;" + bob + ";x");
    QCOMPARE(w->gInviteList.keys(), QStringList{mA->ip()});
    drop("U;" + bob);
    QCOMPARE(w->gInviteList.keys(), (QStringList{mA->ip(), bob}));
    // "G;PLANNING" invites every announced member of PLANNING, here Carol and Dave.
    drop("G;PLANNING");
    QCOMPARE(w->gInviteList.keys(), (QStringList{mA->ip(), bob, carol, dave}));

    // "Invite user" ticks the members, the local user among them.
    w->imgGroup_Click(1);
    frmGroupMenu &menus = mA->groups->menus();
    QTRY_VERIFY(menus.mnuOnlineUser->isVisible());
    QVERIFY(menus.mnuUserName.value(1)->isChecked());
    QVERIFY(menus.mnuUserName.value(2)->isChecked());
    menus.mnuOnlineUser->close();
}

// Pictures of a real window for a person to look at, when asked for.
void tst_GroupWindow::captionButtonsLightUpAndAct()
{
    // QPointer because closing may delete the window; the last check accepts either deletion or a
    // hidden window.
    QPointer<frmGroupChat> w = openWindow();
    QVERIFY(w);
    // Compares what the label shows with the picture rendered at the label's own size.
    const auto shows = [](const QLabel *button, const char *key) {
        return button->pixmap().toImage() ==
               ChatPictures::GetPicture(QString::fromLatin1(key), button->size()).toImage();
    };
    QVERIFY(shows(w->imgClose, "CLOSE"));
    mouse(w->imgClose, QEvent::MouseMove, QPoint(2, 2));
    QVERIFY(shows(w->imgClose, "CLOSEOVER"));
    mouse(w->imgMinimize, QEvent::MouseMove, QPoint(2, 2));
    QVERIFY(shows(w->imgMinimize, "MINOVER"));
    // The strip around the buttons puts both back to plain.
    mouse(w->imgRight[1], QEvent::MouseMove, QPoint(2, 2));
    QVERIFY(shows(w->imgClose, "CLOSE"));
    QVERIFY(shows(w->imgMinimize, "MIN"));

    // The caption buttons act on mouse release, so no press is sent.
    mouse(w->imgMinimize, QEvent::MouseButtonRelease, QPoint(2, 2));
    QTRY_VERIFY(w->isMinimized());
    w->showNormal();
    mouse(w->imgClose, QEvent::MouseButtonRelease, QPoint(2, 2));
    QTRY_VERIFY(w.isNull() || !w->isVisible());
}

void tst_GroupWindow::shots()
{
    // Skipped unless the environment names a directory for the pictures.
    const QString dir = qEnvironmentVariable("VELMORA_SHOTS");
    if (dir.isEmpty())
        QSKIP("no shots asked for");
    const QString bob = announce(31, "bob", "SALES");
    announce(32, "carol", "PLANNING");
    announce(33, "dave", "PLANNING");
    frmGroupChat *w = openWindow();
    QVERIFY(w);
    w->move(40, 40);
    w->AddGroupUser(bob);
    w->rtfmesSend->setText("Typing a message");
    // Drawn here and now: the screen may not have caught up yet.
    QVERIFY(w->grab().save(dir + "/group-default.png"));
    w->imgGroup_Click(0);
    frmGroupMenu &menus = mA->groups->menus();
    QTRY_VERIFY(menus.mnuOnlineGroup->isVisible());
    QVERIFY(menus.mnuOnlineGroup->grab().save(dir + "/group-menu.png"));
    menus.mnuOnlineGroup->close();
    w->imgGroup_Click(1);
    QTRY_VERIFY(menus.mnuOnlineUser->isVisible());
    QVERIFY(menus.mnuOnlineUser->grab().save(dir + "/user-menu.png"));
    menus.mnuOnlineUser->close();
    QWidget *line = nullptr;
    for (QWidget *c : w->findChildren<QWidget *>()) {
        if (c->cursor().shape() == Qt::SizeVerCursor)
            line = c;
    }
    mouse(line, QEvent::MouseButtonPress, QPoint(5, 1));
    // Moved up only 60 px, so the split picture shows a modest move rather than the limit.
    mouse(line, QEvent::MouseMove, QPoint(5, -60));
    mouse(line, QEvent::MouseButtonRelease, QPoint(5, -60));
    QVERIFY(w->grab().save(dir + "/group-split.png"));
    // Called directly to maximise without needing a double click.
    w->TitleDoubleClick();
    QVERIFY(w->grab().save(dir + "/group-maximized.png"));
}

VELMORA_TEST(tst_GroupWindow)
#include "tst_GroupWindow.moc"
