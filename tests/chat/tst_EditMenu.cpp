/*
 * Tests EditMenu on four RichTextBoxes, one per role, with the send box given to the menu as its
 * edit box. Prepare is called with a box before any command: it returns whether the menu pops up
 * and sets which items are shown and enabled. The Click handlers then act on that box, except
 * paste, which always goes to the send box. LastMessageRange is checked on its own as the text
 * search behind copying the last message. The presets row writes a preset file and loads user
 * options so the presets submenu has entries.
 */
#include "chat/ReplaceRTFPictures.h"
#include "core/AppContext.h"
#include "core/clsUser.h"
#include "platform/richtext/RichTextBox.h"
#include "settings/frmUserOpt.h"
#include "widgets/EditMenu.h"

#include "support/TestCopy.h"
#include "support/TestRegistry.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QtTest>

namespace {

// A conversation window's two boxes with the menu installed on them.
struct Boxes
{
    // The menu takes the send box as the target of every paste, even when another box was
    // prepared, as clipboardCommands shows.
    explicit Boxes(AppContext &ctx)
        : menu(ctx, &send)
    {
        menu.Install(&receive, EditMenu::Role::Preview);
        menu.Install(&send, EditMenu::Role::Source);
        menu.Install(&history, EditMenu::Role::History);
        menu.Install(&offline, EditMenu::Role::Offline);
    }
    // Declared before menu, so the boxes exist when the menu is built with &send and installs on
    // them, and outlive it when destroyed.
    RichTextBox receive, send, history, offline;
    EditMenu menu;
};

// Separators appear as "-", so the expected list shows where they fall.
QStringList presetCaptions(QMenu &presets)
{
    QStringList captions;
    for (QAction *a : presets.actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return captions;
}

} // namespace

// The edit menu of the conversation boxes: which items each box shows, and
// what the commands do to the boxes and the clipboard.
class tst_EditMenu : public QObject
{
    Q_OBJECT
private slots:
    void lastMessageIsWhatFollowsTheLastHeader_data();
    void lastMessageIsWhatFollowsTheLastHeader();
    void itemsFollowTheBox_data();
    void itemsFollowTheBox();
    void copyLastMessageKeepsPicturesAsCodes();
    void clipboardCommands();
    void presetsReachTheWindow();

private:
    // One context shared by every row, which is why presetsReachTheWindow resets UserOpt at its
    // end.
    TestCopy mCopy;
};

void tst_EditMenu::lastMessageIsWhatFollowsTheLastHeader_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // "<none>" when nothing is found
    QTest::newRow("no header") << "hello\r\nthere"
                               << "<none>";
    QTest::newRow("one message") << "Bob says\r\nhello"
                                 << "hello";
    // Everything after the newest header up to the end of the text, including later lines.
    QTest::newRow("several, to the end") << "Bob says\r\nfirst\r\nAlice says\r\nsecond\r\nline two"
                                         << "second\r\nline two";
    QTest::newRow("any letter case") << "Bob SAYS\r\nhi"
                                     << "hi";
    // "he says" is followed by a line break, so it counts as the last header and only "ok" is
    // taken.
    QTest::newRow("a message ending in says") << "Bob says\r\nhe says\r\nok"
                                              << "ok";
    // Without a line break after "says" there is no header.
    QTest::newRow("says without a line break") << "Bob says hi"
                                               << "<none>";
}

void tst_EditMenu::lastMessageIsWhatFollowsTheLastHeader()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // Only read when the search reports a match.
    int start = -1;
    int length = -1;
    const bool found = EditMenu::LastMessageRange(text, start, length);
    QCOMPARE(found ? text.mid(start, length) : QString("<none>"), message);
}

void tst_EditMenu::itemsFollowTheBox_data()
{
    QTest::addColumn<int>("box"); // 0 receive, 1 send, 2 history, 3 offline
    QTest::addColumn<bool>("hooks");
    // cut paste delete sep4 last find presets
    QTest::addColumn<QString>("shown");
    // One digit per item in the order of items below, 1 meaning visible; "1111001" is the send box
    // with cut, paste, delete, separator and presets shown.
    QTest::newRow("conversation") << 0 << true << "0000100";
    QTest::newRow("edit box of a chat") << 1 << true << "1111001";
    QTest::newRow("edit box without presets (instant message)") << 1 << false << "1110000";
    QTest::newRow("history with its search") << 2 << true << "0000010";
    QTest::newRow("history without it") << 2 << false << "0000000";
    QTest::newRow("offline viewer") << 3 << true << "0000000";
}

void tst_EditMenu::itemsFollowTheBox()
{
    QFETCH(int, box);
    QFETCH(bool, hooks);
    QFETCH(QString, shown);
    Boxes b(mCopy.ctx());
    // Connects the preset and find signals; without a receiver, the data shows presets and find
    // staying hidden.
    if (hooks) {
        QObject::connect(&b.menu, &EditMenu::ProcessPresetMsg, &b.menu,
                         [](const QString &, const QString &) {});
        QObject::connect(&b.menu, &EditMenu::Find, &b.menu, [] {});
    }
    RichTextBox *boxes[] = {&b.receive, &b.send, &b.history, &b.offline};
    RichTextBox *target = boxes[box];
    // A read-only box without text pops nothing up; the edit box always does.
    QCOMPARE(b.menu.Prepare(target), box == 1);
    target->setText("Bob says\r\nhi");
    // An earlier pop-up elsewhere leaves no trace.
    b.offline.setText("x");
    // Another box with text is prepared first (offline, or send when offline is the target), so
    // the target's result cannot come from state left by the same box.
    b.menu.Prepare(box == 3 ? &b.send : &b.offline);
    QVERIFY(b.menu.Prepare(target));
    const QAction *items[] = {b.menu.mnuCut,      b.menu.mnuPaste,     b.menu.mnuDelete,
                              b.menu.mnuSep4,     b.menu.mnuCpyLstMsg, b.menu.mnuFind,
                              b.menu.mnuPresetMsg};
    QString actual;
    for (const QAction *a : items)
        actual += a->isVisible() ? '1' : '0';
    QCOMPARE(actual, shown);
    // Select all is shown for every box.
    QVERIFY(b.menu.mnuSelectAll->isVisible());
    // Copy (and cut, delete) wait for a selection.
    QVERIFY(!b.menu.mnuCopy->isEnabled());
    target->setSelStart(0);
    target->setSelLength(3);
    QVERIFY(b.menu.Prepare(target));
    // With three characters selected, copy becomes enabled.
    QVERIFY(b.menu.mnuCopy->isEnabled());
}

void tst_EditMenu::copyLastMessageKeepsPicturesAsCodes()
{
    Boxes b(mCopy.ctx());
    b.receive.setText("Bob says\r\nfirst\r\nAlice says\r\nlook :-) here");
    ReplaceRTFPictures(*b.receive.document());
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText("before");

    QVERIFY(b.menu.Prepare(&b.receive));
    b.menu.mnuCpyLstMsg_Click();
    // The clipboard gets ":-)" back as text although the box holds a picture.
    QCOMPARE(clipboard->text(), QString("look :-) here"));
    // The message is selected in the box: the picture counts as one place.
    QCOMPARE(b.receive.SelLength(), 11);
    QCOMPARE(b.receive.SelStart(), int(b.receive.Text().size()) - 11);

    // Without a header line nothing changes.
    b.receive.setText("no header here");
    QVERIFY(b.menu.Prepare(&b.receive));
    b.menu.mnuCpyLstMsg_Click();
    QCOMPARE(clipboard->text(), QString("look :-) here"));
    // The clipboard keeps the last copy and the selection is cleared.
    QCOMPARE(b.receive.SelLength(), 0);
}

void tst_EditMenu::clipboardCommands()
{
    Boxes b(mCopy.ctx());
    QClipboard *clipboard = QGuiApplication::clipboard();
    b.send.setText("hello world");

    // Copy with nothing selected keeps what the clipboard holds.
    clipboard->setText("kept");
    QVERIFY(b.menu.Prepare(&b.send));
    b.menu.mnuCopy_Click();
    QCOMPARE(clipboard->text(), QString("kept"));

    // Paste replaces the selection with the trimmed text, less its last line break.
    clipboard->setText("  there\r\n");
    // Positions 6 to 11 cover "world"; "  there\r\n" is trimmed to "there", giving "hello there".
    b.send.setSelStart(6);
    b.send.setSelLength(5);
    b.menu.mnuPaste_Click();
    QCOMPARE(b.send.Text(), QString("hello there"));

    // Only text is pasted.
    auto *picture = new QMimeData;
    picture->setImageData(QImage(4, 4, QImage::Format_RGB32));
    // The clipboard takes ownership of the QMimeData.
    clipboard->setMimeData(picture);
    b.menu.mnuPaste_Click();
    QCOMPARE(b.send.Text(), QString("hello there"));

    // Cut takes the selection onto the clipboard; delete just removes it.
    b.send.setSelStart(0);
    b.send.setSelLength(6);
    b.menu.mnuCut_Click();
    QCOMPARE(b.send.Text(), QString("there"));
    QCOMPARE(clipboard->text(), QString("hello "));
    b.menu.mnuSelectAll_Click();
    // Select all covers the five characters of "there".
    QCOMPARE(b.send.SelLength(), 5);
    b.menu.mnuDelete_Click();
    QCOMPARE(b.send.Text(), QString());

    // From the conversation box, select all and copy act on it; paste still
    // goes to the edit box.
    b.receive.setText("Bob says\r\nhi");
    QVERIFY(b.menu.Prepare(&b.receive));
    b.menu.mnuSelectAll_Click();
    QCOMPARE(b.receive.SelLength(), int(b.receive.Text().size()));
    b.menu.mnuCopy_Click();
    QVERIFY(clipboard->text().startsWith("Bob says"));
    QVERIFY(clipboard->text().endsWith("hi"));
    // Paste after preparing the receive box goes to the send box; the receive box keeps its text.
    b.menu.mnuPaste_Click();
    QVERIFY(b.send.Text().endsWith("hi"));
    QCOMPARE(b.receive.Text(), QString("Bob says\r\nhi"));
}

void tst_EditMenu::presetsReachTheWindow()
{
    AppContext &ctx = mCopy.ctx();
    QDir().mkpath(ctx.paths.programFolder);
    // Each CRLF line holds a caption, a shortcut and a third field, separated by '|'.
    QFile file(ctx.paths.programFolder + "/VL003.dat");
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Back (soon)|F5|Yes\r\nLunch|Ctrl+L|No\r\n");
    file.close();
    // A user is created only if none is set; options are then built and loaded so they read the
    // file.
    if (!ctx.CurrentUser)
        ctx.CurrentUser = std::make_shared<clsUser>();
    ctx.UserOpt = std::make_unique<frmUserOpt>(ctx);
    UserOptForm(ctx).Form_Load();

    Boxes b(ctx);
    QStringList processed;
    QObject::connect(
        &b.menu, &EditMenu::ProcessPresetMsg, &b.menu,
        [&](const QString &key, const QString &message) { processed << key + "/" + message; });
    QVERIFY(b.menu.Prepare(&b.send));
    QMenu *presets = b.menu.mnuPresetMsg->menu();
    QCOMPARE(presetCaptions(*presets),
             (QStringList{"Back (soon) (F5)", "Lunch (Ctrl+L)", "-", "&Settings"}));
    presets->actions().at(0)->trigger();
    presets->actions().at(1)->trigger();
    // The handler receives an empty key and "caption|third field" for each preset.
    QCOMPARE(processed, (QStringList{"/Back (soon)|Yes", "/Lunch|No"}));
    // Reset so the shared context carries no options into later rows.
    ctx.UserOpt.reset();
}

VELMORA_TEST(tst_EditMenu)
#include "tst_EditMenu.moc"
