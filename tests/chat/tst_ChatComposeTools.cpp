/*
 * Drives the chat window's composing tools in Alice's copy against the bare peer Bob: style
 * toggles, the font dialog, the emoticon picker, preset messages by menu and hot key, file choices
 * by dialog and by drop, and notes. init starts a fresh copy and peer, logs Bob in and installs
 * ComposeWindows so that file sends land in fake send windows. Dialogs are swapped for
 * ScriptedDialogs, and what Bob got is read back from his CHT records, decoded from RTF. The pure
 * helpers PresetKeys::KeyName and FileSendChoice::From are checked from data tables.
 */
#include "ChatTestCopy.h"
#include "ComposeWindows.h"

#include "chat/ChatDialogs.h"
#include "chat/FileSendChoice.h"
#include "chat/PresetKeys.h"
#include "chat/frmEmotion.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfReader.h"
#include "widgets/ChatFont.h"

#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QTextDocument>
#include <QtTest>

// The chat window's composing tools, with Alice's copy (host 2) and a bare
// peer Bob@PC1 (host 5).
class tst_ChatComposeTools : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void presetKeyNames_data();
    void presetKeyNames();
    void presetHotKeyInsertsOrSends_data();
    void presetHotKeyInsertsOrSends();
    void toolsAndPresetsDoNothingOffline();
    void boldTogglesTheWholeBoxAndIsRemembered();
    void styleTurnsOffInAnEmptyBox_data();
    void styleTurnsOffInAnEmptyBox();
    void fontChoiceSurvivesANewWindow();
    void emptyBoxOffersTheKeptFont();
    void cancelledFontChangesNothing();
    void emoticonToolOpensAndClosesThePicker();
    void presetMenuPicksAPreset();
    void fileChoices_data();
    void fileChoices();
    void chosenFilesGoToSendWindows();
    void droppedFilesAndTextGoWhereTheyBelong();
    void notesAreShownAndSentWhateverThePeersState();

private:
    frmChat *openBob();
    QStringList bobTexts();
    void press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier);

    // Built in init and reset in cleanup around each test function, so every test starts from a
    // fresh copy and peer.
    std::unique_ptr<ChatTestCopy> mA;
    std::unique_ptr<BobPeer> mBob;
    std::unique_ptr<ComposeWindows> mWindows;
};

namespace {

// The registry key under which openBob finds Alice's window for user BOB on PC1.
const QString kComposeBob = QStringLiteral("BOB@PC1");

// Answers the dialogs at once with what the test put in.
class ScriptedDialogs : public ChatDialogs
{
public:
    // Records the font the window offers as a starting point and returns the scripted one; leaving
    // font unset answers as a cancelled dialog, which cancelledFontChangesNothing relies on.
    std::optional<ChatFont> chooseFont(const ChatFont &current, QWidget *) override
    {
        offered = current;
        return font;
    }
    QStringList chooseFiles(QWidget *) override { return files; }

    std::optional<ChatFont> font;
    ChatFont offered;
    QStringList files;
};

} // namespace

// Each step is verified, so no test runs on a copy that failed to start or that does not yet list
// Bob among its users.
void tst_ChatComposeTools::init()
{
    mBob = std::make_unique<BobPeer>();
    mA = std::make_unique<ChatTestCopy>(2, "alice", "Alice");
    QVERIFY(mA->started);
    QVERIFY(mBob->logIn(*mA));
    // Installed last, after the copy has started, so it replaces the chat subsystem as factory.
    mWindows = std::make_unique<ComposeWindows>(*mA);
}

void tst_ChatComposeTools::cleanup()
{
    // Reverse order of init: ComposeWindows holds a reference to the copy and restores its factory
    // on destruction, so it has to go before the copy.
    mWindows.reset();
    mA.reset();
    mBob.reset();
}

// Opens or reuses Alice's window for Bob through the registry, then shows it; returns null when
// nothing is registered under kComposeBob.
frmChat *tst_ChatComposeTools::openBob()
{
    WindowRegistry::OpenChatWindow(mA->ctx(), "BOB", "PC1", mBob->ip());
    frmChat *w = mA->window(kComposeBob);
    if (w)
        w->show();
    return w;
}

// Each CHT record carries its message as RTF in f1, so decoding to plain text lets tests compare
// content regardless of formatting, in the order Bob received it.
QStringList tst_ChatComposeTools::bobTexts()
{
    QStringList out;
    for (const MessageRecord &r : mBob->records("CHT")) {
        QTextDocument doc;
        RtfReader::read(doc, r.f1.toLatin1());
        out << doc.toPlainText();
    }
    return out;
}

void tst_ChatComposeTools::press(QWidget *w, int key, Qt::KeyboardModifiers mods)
{
    // The key is kept as an int so that data tables can hold it, and is cast back to Qt::Key here.
    QTest::keyClick(w, Qt::Key(key), mods);
}

// An empty name means the key cannot serve as a preset key. Ctrl+B and Ctrl+C stay with editing,
// Ctrl+Shift with a letter is refused, F1 and Alt+F4 are kept for help and closing, and
// Ctrl+Alt+F3 is named with its modifiers dropped.
void tst_ChatComposeTools::presetKeyNames_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("mods");
    QTest::addColumn<QString>("name");
    // Modifiers are held as ints so combinations fit an int column; presetKeyNames turns them back
    // into Qt::KeyboardModifiers.
    const int ctrl = Qt::ControlModifier;
    const int shift = Qt::ShiftModifier;
    const int alt = Qt::AltModifier;
    QTest::newRow("ctrl+d") << int(Qt::Key_D) << ctrl << "Ctrl+D";
    QTest::newRow("ctrl+b edits") << int(Qt::Key_B) << ctrl << "";
    QTest::newRow("ctrl+c edits") << int(Qt::Key_C) << ctrl << "";
    QTest::newRow("ctrl+shift+d") << int(Qt::Key_D) << (ctrl | shift) << "";
    QTest::newRow("d alone") << int(Qt::Key_D) << 0 << "";
    QTest::newRow("ctrl+f5") << int(Qt::Key_F5) << ctrl << "Ctrl+F5";
    QTest::newRow("shift+f12") << int(Qt::Key_F12) << shift << "Shift+F12";
    QTest::newRow("f2 alone") << int(Qt::Key_F2) << 0 << "F2";
    QTest::newRow("ctrl+alt+f3") << int(Qt::Key_F3) << (ctrl | alt) << "F3";
    QTest::newRow("alt+f4 closes") << int(Qt::Key_F4) << alt << "";
    QTest::newRow("f1 is help") << int(Qt::Key_F1) << 0 << "";
    QTest::newRow("alt+backspace") << int(Qt::Key_Backspace) << alt << "Alt+Bksp";
    QTest::newRow("backspace") << int(Qt::Key_Backspace) << 0 << "";
}

void tst_ChatComposeTools::presetKeyNames()
{
    QFETCH(int, key);
    QFETCH(int, mods);
    QTEST(PresetKeys::KeyName(key, Qt::KeyboardModifiers(mods)), "name");
}

// The preset's third field decides between sending and inserting; only the exact text "Yes" sends,
// so "yes" in lower case inserts.
void tst_ChatComposeTools::presetHotKeyInsertsOrSends_data()
{
    QTest::addColumn<QString>("flag");
    QTest::addColumn<bool>("sent");
    QTest::newRow("No inserts") << "No" << false;
    QTest::newRow("Yes sends") << "Yes" << true;
    QTest::newRow("yes inserts") << "yes" << false;
}

void tst_ChatComposeTools::presetHotKeyInsertsOrSends()
{
    QFETCH(QString, flag);
    QFETCH(bool, sent);
    // The preset, bound to Ctrl+D with the flag under test, is registered before the window opens.
    UserOptForm(mA->ctx()).lsvPreMsg.Insert(0, {"hello", "Ctrl+D", flag, "1"});
    frmChat *w = openBob();
    QVERIFY(w && w->mbolConnect);
    w->rtfmesSend->setText("typed ");
    w->rtfmesSend->moveCursor(QTextCursor::End);
    press(w->rtfmesSend, Qt::Key_D, Qt::ControlModifier);
    // Inserting adds the preset after the typed text and leaves the received pane empty; flush
    // then shows that no CHT reached Bob, rather than relying on a pause.
    if (!sent) {
        QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("typed hello"));
        QVERIFY(w->rtfMesreceive->Text().isEmpty());
        QVERIFY(mBob->flush(*mA));
        QVERIFY(bobTexts().isEmpty());
        return;
    }
    // Sending leaves the typed text in the box, echoes the preset under Alice's display name and
    // delivers only the preset text to Bob.
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("typed "));
    QVERIFY(w->rtfMesreceive->Text().startsWith(QStringLiteral("Alice says\r\nhello")));
    QTRY_COMPARE_WITH_TIMEOUT(bobTexts(), QStringList{"hello"}, 5000);
}

void tst_ChatComposeTools::toolsAndPresetsDoNothingOffline()
{
    UserOptForm(mA->ctx()).lsvPreMsg.Insert(0, {"hello", "F7", "No", "1"});
    // The scripted file list is set so that any file choice made while offline would show up as a
    // send window.
    auto *dialogs = new ScriptedDialogs;
    dialogs->files = {mA->copy->root() + "/a.txt"};
    frmChat *w = openBob();
    w->setDialogs(std::unique_ptr<ChatDialogs>(dialogs));
    // Once marked offline, tools 0 and 4 (bold and the emoticon picker, as other tests show), tool
    // 10 and the F7 preset must change nothing.
    w->MakeOnline(false);
    w->rtfmesSend->setText("x");
    for (int tool : {0, 4, 10})
        w->imgChatTools_Click(tool);
    press(w->rtfmesSend, Qt::Key_F7);
    QVERIFY(!w->rtfmesSend->SelBold());
    QVERIFY(!mA->ctx().EmotionForm->isVisible());
    QVERIFY(mWindows->sends.isEmpty());
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("x"));
    // Shift+Enter still makes a new line.
    w->rtfmesSend->moveCursor(QTextCursor::End);
    press(w->rtfmesSend, Qt::Key_Return, Qt::ShiftModifier);
    // Shift+Return still inserts a line break, which Text() reports as CR LF.
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("x\r\n"));
}

// Ctrl+B with nothing selected bolds the whole box, keeps the caret at 4, bolds what is typed
// next, stores Bold=True and changes the tool's picture; clicking tool 0 then undoes every part of
// that.
void tst_ChatComposeTools::boldTogglesTheWholeBoxAndIsRemembered()
{
    frmChat *w = openBob();
    QLabel *bold = w->imgChatTools[0];
    // A snapshot of the tool's unpressed look; comparing grabs is how these tests see whether the
    // tool shows as pressed.
    const QImage up = bold->grab().toImage();
    w->rtfmesSend->setText("some words");
    w->rtfmesSend->setSelStart(4);
    press(w->rtfmesSend, Qt::Key_B, Qt::ControlModifier);
    // The caret stays where the user had it, and what he types there is bold too.
    QCOMPARE(w->rtfmesSend->SelStart(), 4);
    QCOMPARE(w->rtfmesSend->SelLength(), 0);
    // X goes in at the caret, position 4, which gives "someX words".
    QTest::keyClicks(w->rtfmesSend, "X");
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("someX words"));
    w->rtfmesSend->selectAll();
    QVERIFY(w->rtfmesSend->SelBold());
    QCOMPARE(mA->ctx().settings().GetSetting("ChatFont", "Bold", ""), QStringLiteral("True"));
    // The tool shows it stands pressed.
    QVERIFY(bold->grab().toImage() != up);

    w->rtfmesSend->setSelStart(2);
    w->imgChatTools_Click(0);
    QCOMPARE(w->rtfmesSend->SelStart(), 2);
    QCOMPARE(w->rtfmesSend->SelLength(), 0);
    w->rtfmesSend->selectAll();
    QVERIFY(!w->rtfmesSend->SelBold());
    QCOMPARE(mA->ctx().settings().GetSetting("ChatFont", "Bold", ""), QStringLiteral("False"));
    QCOMPARE(bold->grab().toImage(), up);
    // Ctrl+Shift+B is not bold.
    press(w->rtfmesSend, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(mA->ctx().settings().GetSetting("ChatFont", "Bold", ""), QStringLiteral("False"));
}

void tst_ChatComposeTools::styleTurnsOffInAnEmptyBox_data()
{
    QTest::addColumn<int>("tool");
    // Key 0 makes the row click the tool; setting names the ChatFont key expected to read False
    // once the style is off again.
    QTest::addColumn<int>("key"); // 0: the tool is clicked
    QTest::addColumn<QString>("setting");
    QTest::newRow("bold, clicked") << 0 << 0 << "Bold";
    QTest::newRow("bold, Ctrl+B") << 0 << int(Qt::Key_B) << "Bold";
    QTest::newRow("italic, Ctrl+I") << 1 << int(Qt::Key_I) << "Italic";
    QTest::newRow("underline, clicked") << 2 << 0 << "Underline";
}

void tst_ChatComposeTools::styleTurnsOffInAnEmptyBox()
{
    QFETCH(int, tool);
    QFETCH(int, key);
    QFETCH(QString, setting);
    frmChat *w = openBob();
    // imgChatTools is indexed with size_t, so the tool number is converted.
    QLabel *button = w->imgChatTools[size_t(tool)];
    const QImage up = button->grab().toImage();
    const auto toggle = [&] {
        if (key)
            press(w->rtfmesSend, key, Qt::ControlModifier);
        else
            w->imgChatTools_Click(tool);
    };
    // Bold counts as a weight at or above QFont::Bold; the other two tools read the italic or
    // underline flag of the format.
    const auto styled = [tool](const QTextCharFormat &f) {
        return tool == 0   ? f.fontWeight() >= QFont::Bold
               : tool == 1 ? f.fontItalic()
                           : f.fontUnderline();
    };
    // The style of the last message Bob got, read from the record itself.
    const auto lastSentStyled = [&] {
        const QList<MessageRecord> got = mBob->records("CHT");
        QTextDocument doc;
        RtfReader::read(doc, got.last().f1.toLatin1());
        QTextCursor c(&doc);
        // charFormat gives the format of the character before the cursor, so position 1 reads the
        // style of the first sent character.
        c.setPosition(1);
        return styled(c.charFormat());
    };
    // Types the text, sends it with Return, waits until Bob holds count CHT records and checks the
    // last one decoded to the text.
    const auto send = [&](const QString &text, int count) {
        QTest::keyClicks(w->rtfmesSend, text);
        press(w->rtfmesSend, Qt::Key_Return);
        QTRY_COMPARE_WITH_TIMEOUT(mBob->records("CHT").size(), count, 5000);
        QCOMPARE(bobTexts().last(), text);
    };

    // The style is toggled with nothing typed, which is the case under test.
    w->rtfmesSend->clear();
    toggle();
    QVERIFY(button->grab().toImage() != up);
    send("styled", 1);
    QVERIFY(lastSentStyled());
    // Sent: the box is empty and still writes in the style, as the tool shows.
    QVERIFY(w->rtfmesSend->document()->isEmpty());
    QVERIFY(button->grab().toImage() != up);

    // Turning the style off in the empty box must restore the tool's look, store False and send
    // the next message plain.
    toggle();
    QCOMPARE(button->grab().toImage(), up);
    QCOMPARE(mA->ctx().settings().GetSetting("ChatFont", setting, ""), QStringLiteral("False"));
    send("plain", 2);
    QVERIFY(!lastSentStyled());
    QCOMPARE(button->grab().toImage(), up);
}

void tst_ChatComposeTools::fontChoiceSurvivesANewWindow()
{
    auto *dialogs = new ScriptedDialogs;
    ChatFont chosen;
    chosen.name = QStringLiteral("Courier New");
    chosen.size = 10.5;
    chosen.italic = true;
    chosen.strikeThru = true;
    chosen.color = QColor(0, 128, 255);
    dialogs->font = chosen;
    frmChat *w = openBob();
    w->setDialogs(std::unique_ptr<ChatDialogs>(dialogs));
    w->rtfmesSend->setText("abc");
    // Tool 6 opens the font dialog, and the scripted choice is applied to the box and saved.
    w->imgChatTools_Click(6);
    w->rtfmesSend->selectAll();
    QCOMPARE(w->rtfmesSend->SelFontSize(), 10.5);
    QVERIFY(w->rtfmesSend->SelStrikeThru());
    // Colour is stored as red + 256·green + 65536·blue: for (0, 128, 255) that is 0 + 32768 +
    // 16711680 = 16744448.
    QCOMPARE(mA->ctx().settings().GetSetting("ChatFont", "Color", ""),
             QString::number(0 + 256 * 128 + 65536 * 255));
    // Closing removes the window from the registry, so the next openBob builds a new one.
    w->close();
    QTRY_VERIFY(!mA->window(kComposeBob));

    // A new window (as after a restart) types in the chosen font.
    frmChat *again = openBob();
    // The new window differs from the closed one, so its font can only come from what was kept in
    // settings.
    QVERIFY(again && again != w);
    QCOMPARE(again->rtfmesSend->SelFontName(), QStringLiteral("Courier New"));
    QCOMPARE(again->rtfmesSend->SelFontSize(), 10.5);
    QVERIFY(again->rtfmesSend->SelItalic());
    QCOMPARE(again->rtfmesSend->SelColor(), QColor(0, 128, 255));
}

void tst_ChatComposeTools::emptyBoxOffersTheKeptFont()
{
    // Bold on an empty box, then the font tool: the dialog starts from the
    // kept font, not from the desktop's default family.
    mA->ctx().settings().SaveSetting("ChatFont", "Name", "Tahoma");
    auto *dialogs = new ScriptedDialogs;
    frmChat *w = openBob();
    w->setDialogs(std::unique_ptr<ChatDialogs>(dialogs));
    w->rtfmesSend->clear();
    // Bold is clicked first on the empty box; the dialog opened next must still offer the Tahoma
    // name saved beforehand, with bold set.
    w->imgChatTools_Click(0);
    w->imgChatTools_Click(6);
    QCOMPARE(dialogs->offered.name, QStringLiteral("Tahoma"));
    QVERIFY(dialogs->offered.bold);
}

void tst_ChatComposeTools::cancelledFontChangesNothing()
{
    // With font left unset the scripted dialog answers as cancelled, so the box's RTF must stay as
    // it was.
    auto *dialogs = new ScriptedDialogs;
    frmChat *w = openBob();
    w->setDialogs(std::unique_ptr<ChatDialogs>(dialogs));
    w->rtfmesSend->setText("abc");
    const QString before = w->rtfmesSend->TextRTF();
    w->imgChatTools_Click(6);
    QCOMPARE(dialogs->offered.name, w->rtfmesSend->SelFontName());
    QCOMPARE(w->rtfmesSend->TextRTF(), before);
    // The "unset" default shows that no Name key was written at all.
    QCOMPARE(mA->ctx().settings().GetSetting("ChatFont", "Name", "unset"), QStringLiteral("unset"));
}

void tst_ChatComposeTools::emoticonToolOpensAndClosesThePicker()
{
    frmChat *w = openBob();
    frmEmotion *picker = mA->ctx().EmotionForm;
    // Tool 4 toggles the shared EmotionForm. The first click shows it aimed at this window's send
    // box, with its bottom edge directly above the row holding the tool. The second click hides it
    // without inserting anything.
    w->imgChatTools_Click(4);
    QVERIFY(picker->isVisible());
    QCOMPARE(picker->target(), w->rtfmesSend);
    QCOMPARE(picker->geometry().bottom() + 1,
             w->imgChatTools[4]->parentWidget()->mapToGlobal(QPoint(0, 0)).y());
    w->imgChatTools_Click(4);
    QVERIFY(!picker->isVisible());
    QVERIFY(w->rtfmesSend->Text().isEmpty());
}

void tst_ChatComposeTools::presetMenuPicksAPreset()
{
    frmChat *w = openBob();
    // Tool 5 pops up the preset menu; with no presets only "&Settings" is visible, and its
    // separator is hidden.
    w->imgChatTools_Click(5);
    QTRY_VERIFY(w->presetMenu() && w->presetMenu()->isVisible());
    // No presets: only "&Settings", without its separator.
    QStringList shown;
    for (QAction *a : w->presetMenu()->actions()) {
        if (a->isVisible())
            shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    QCOMPARE(shown, QStringList{"&Settings"});
    w->presetMenu()->close();

    // The preset goes into both the options list and the options menu, captioned by
    // PresetMenu::CaptionFor, before the menu is opened again; its first action then inserts the
    // text.
    UserOptForm(mA->ctx()).lsvPreMsg.Insert(0, {"see you", "Ctrl+G", "No", "1"});
    UserOptForm(mA->ctx()).mnuPreMsg.Load(1, PresetMenu::CaptionFor("see you", "Ctrl+G"));
    w->imgChatTools_Click(5);
    QTRY_VERIFY(w->presetMenu() && w->presetMenu()->isVisible());
    w->presetMenu()->actions().first()->trigger();
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("see you"));
}

// Requests take the form File^name^folder, with an empty folder for a file at the root. A name
// containing ^ is refused and listed, while ^ in the folder is kept.
void tst_ChatComposeTools::fileChoices_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QStringList>("refused");
    QTest::addColumn<bool>("tooLong");
    QTest::newRow("three in one folder")
        << QStringList{"/d/a.txt", "/d/b.txt", "/d/c d.txt"}
        << QStringList{"File^a.txt^/d", "File^b.txt^/d", "File^c d.txt^/d"} << QStringList{}
        << false;
    QTest::newRow("root") << QStringList{"/a.txt"} << QStringList{"File^a.txt^"} << QStringList{}
                          << false;
    QTest::newRow("caret refused")
        << QStringList{"/d/x^y.txt", "/d/^/ok.txt"} << QStringList{"File^ok.txt^/d/^"}
        << QStringList{"x^y.txt"} << false;
    // There are 200 paths of 87 to 89 characters each; together they give tooLong, with no
    // requests and no refusals.
    QStringList many;
    for (int i = 0; i < 200; ++i)
        many << QStringLiteral("/data/") + QString(80, QLatin1Char('n')) + QString::number(i);
    QTest::newRow("too many") << many << QStringList{} << QStringList{} << true;
}

void tst_ChatComposeTools::fileChoices()
{
    QFETCH(QStringList, paths);
    const FileSendChoice choice = FileSendChoice::From(paths);
    QTEST(choice.requests, "requests");
    QTEST(choice.refused, "refused");
    QTEST(choice.tooLong, "tooLong");
}

void tst_ChatComposeTools::chosenFilesGoToSendWindows()
{
    // Of the three scripted paths, b^.txt is refused and the other two each get a fake send
    // window.
    auto *dialogs = new ScriptedDialogs;
    dialogs->files = {"/d/a.txt", "/d/b^.txt", "/d/c.txt"};
    frmChat *w = openBob();
    w->setDialogs(std::unique_ptr<ChatDialogs>(dialogs));
    auto &prompt = mA->copy->prompt();
    prompt.clear();
    w->DoFileTransfer();
    // Each request reads user, IP, File^name^folder, then File; the refused name is reported in a
    // single "Select files" prompt.
    QTRY_COMPARE(mWindows->requests(), (QStringList{"BOB " + mBob->ip() + " File^a.txt^/d File",
                                                    "BOB " + mBob->ip() + " File^c.txt^/d File"}));
    QCOMPARE(prompt.shown().size(), 1);
    QVERIFY(prompt.shown().first().text.contains("b^.txt"));
    QCOMPARE(prompt.shown().first().title, QStringLiteral("Select files"));
}

void tst_ChatComposeTools::droppedFilesAndTextGoWhereTheyBelong()
{
    frmChat *w = openBob();
    w->rtfmesSend->setText("typed");
    w->rtfmesSend->setSelStart(0);
    // The enter event is sent before the drop itself, as in a real drag.
    const auto drop = [](QWidget *target, QMimeData *data) {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    QMimeData text;
    text.setText(" and dropped");
    // Text dropped on the received pane lands after "typed" in the send box, though the caret was
    // at 0, and the received pane stays empty.
    drop(w->rtfMesreceive->viewport(), &text);
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("typed and dropped"));
    QVERIFY(w->rtfMesreceive->Text().isEmpty());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/d/one.txt"), QUrl::fromLocalFile("/e/two.txt")});
    // Files dropped on the send box give one request per file, each with its own folder.
    drop(w->rtfmesSend->viewport(), &files);
    QCOMPARE(mWindows->requests(), (QStringList{"BOB " + mBob->ip() + " File^one.txt^/d File",
                                                "BOB " + mBob->ip() + " File^two.txt^/e File"}));

    // Once the window is offline a drop adds no request, so the count stays at 2.
    w->MakeOnline(false);
    drop(w->rtfmesSend->viewport(), &files);
    QCOMPARE(mWindows->requests().size(), 2);
}

void tst_ChatComposeTools::notesAreShownAndSentWhateverThePeersState()
{
    frmChat *w = openBob();
    ChatWindow *chat = w;
    // AssignNotes is called through the ChatWindow interface; the note is echoed under Alice's
    // name and sent to Bob.
    chat->AssignNotes("buy milk");
    QVERIFY(w->rtfMesreceive->Text().startsWith(QStringLiteral("Alice says\r\nbuy milk")));
    QTRY_COMPARE_WITH_TIMEOUT(bobTexts(), QStringList{"buy milk"}, 5000);

    // With the window marked off line the note still shows and goes out.
    auto &prompt = mA->copy->prompt();
    prompt.clear();
    // Marked offline, the window still shows and sends a note, and no prompt is raised.
    w->MakeOnline(false);
    chat->AssignNotes("call back");
    QVERIFY(w->rtfMesreceive->Text().contains(QStringLiteral("Alice says\r\ncall back")));
    QVERIFY(prompt.shown().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(bobTexts(), (QStringList{"buy milk", "call back"}), 5000);
}

VELMORA_TEST(tst_ChatComposeTools)
#include "tst_ChatComposeTools.moc"
