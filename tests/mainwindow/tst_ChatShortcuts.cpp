/*
 * Tests the chat hot-key file and what the keys do. Each data row writes a shortcut file, loads
 * it, saves it back, and compares the bytes. The other tests run a full MainWindowCopy and press
 * Ctrl+Shift+letter to see which conversation window opens. They also check that removing a user
 * rewrites the file.
 */
#include "MainWindowCopy.h"
#include "MainWindowFakes.h"

#include "core/MessageRecord.h"
#include "mainwindow/ChatShortcuts.h"
#include "mainwindow/ShortcutKeys.h"

#include "support/FakeChatWindow.h"
#include "support/TestNetwork.h"
#include "support/TestRegistry.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // On failure this QVERIFY returns only from this helper; the test records the failure and
    // carries on.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// The chat hot keys: their file, and what Ctrl+Shift+letter opens.
class tst_ChatShortcuts : public QObject
{
    Q_OBJECT
private slots:
    void fileLoadsAndRewrites_data();
    void fileLoadsAndRewrites();
    void hotKeyOpensTheConversation();
    void removingAnOfflineUserDropsOnlyHisLetter();
};

// Saving writes names, hosts and letters in upper case, each line ending in CRLF. In the third
// row, bob's "a" is the same letter as ann's "A", so only ann's line is kept.
void tst_ChatShortcuts::fileLoadsAndRewrites_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("rewritten");
    QTest::newRow("one line") << QByteArray("user7|pc3|b\r\n") << QByteArray("USER7|PC3|B\r\n");
    QTest::newRow("no final line end")
        << QByteArray("user7|pc3|b") << QByteArray("USER7|PC3|B\r\n");
    QTest::newRow("first line of a letter wins")
        << QByteArray("ann|pc1|A\r\nbob|pc2|a\r\ncarl|pc3|C\r\n")
        << QByteArray("ANN|PC1|A\r\nCARL|PC3|C\r\n");
    QTest::newRow("short and empty lines skipped")
        << QByteArray("ann|pc1\r\n\r\nbob|pc2|b\r\n|\r\n") << QByteArray("BOB|PC2|B\r\n");
    QTest::newRow("fields beyond the third ignored")
        << QByteArray("ann|pc1|a|extra|more\r\n") << QByteArray("ANN|PC1|A\r\n");
    QTest::newRow("8-bit names kept")
        << QByteArray("j\xf6rg|pc1|j\r\n") << QByteArray("J\xd6RG|PC1|J\r\n");
    QTest::newRow("names in another script kept")
        << QByteArray("&#1080;&#1074;&#1072;&#1085;|pc1|i\r\n")
        << QByteArray("&#1048;&#1042;&#1040;&#1053;|PC1|I\r\n");
    QTest::newRow("empty file") << QByteArray() << QByteArray();
}

void tst_ChatShortcuts::fileLoadsAndRewrites()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, rewritten);
    QTemporaryDir dir;
    const QString path = dir.filePath("ALICE@PC2.SHT");
    writeFile(path, file);
    ChatShortcuts shortcuts;
    shortcuts.Load(path);
    // Saving to the same path replaces what the row wrote, so the comparison sees only the
    // rewritten bytes.
    QVERIFY(shortcuts.Save(path));
    QCOMPARE(readAll(path), rewritten);

    // A missing file gives no records.
    shortcuts.Load(dir.filePath("missing.SHT"));
    // The same object is reused, so this also checks that the records loaded above do not survive.
    QCOMPARE(shortcuts.count(), 0);
}

void tst_ChatShortcuts::hotKeyOpensTheConversation()
{
    MainWindowCopy copy;
    Windows windows(copy.ctx());
    const QString bob = copy.logsIn(5, "bob");
    // Only bob is logged in; Erin on PC9 has a letter but no node.
    writeFile(ChatShortcuts::FileName(copy.ctx()), "BOB|PC5|B\r\nERIN|PC9|E\r\n");
    // The file lives in the user's documents folder and is named after the copy's own user and
    // host.
    QCOMPARE(ChatShortcuts::FileName(copy.ctx()),
             copy.ctx().CurrentUser->DocumentsFolder + "/ALICE@PC2.SHT");
    copy.main().LoadShortcuts();

    const auto press = [&copy](Qt::Key key) {
        QTest::keyClick(&copy.window(), key, Qt::ControlModifier | Qt::ShiftModifier);
    };
    copy.window().show();
    press(Qt::Key_Q); // nobody has Q
    QVERIFY(windows.chats.isEmpty());
    QVERIFY(windows.messages.isEmpty());

    // Bob is online, so his letter opens a chat window on his address and focuses its input.
    press(Qt::Key_B);
    QCOMPARE(windows.chats.size(), 1);
    FakeChatWindow *chat = windows.chats.at(0);
    QCOMPARE(chat->mUserip, bob);
    QVERIFY(chat->calls.contains("focusInput"));
    chat->showMinimized();
    // A second press restores and shows the existing chat rather than creating another.
    press(Qt::Key_B);
    QCOMPARE(windows.chats.size(), 1);
    QVERIFY(!chat->isMinimized());
    QVERIFY(chat->isVisible());

    // Erin is not on line: her message is left in the instant-message window.
    press(Qt::Key_E);
    QCOMPARE(windows.messages.size(), 1);
    // The instant-message window is addressed to the name and host from the file, in the form
    // shown.
    QCOMPARE(windows.messages.at(0)->mSelUser, QString("Erin@pc9"));

    // The key works from any window of the program, not only the main one.
    QTest::keyClick(chat, Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier);
    // The count stays at one: the same instant-message window is reused and shown again.
    QCOMPARE(windows.messages.size(), 1);
    QVERIFY(windows.messages.at(0)->isVisible());
}

void tst_ChatShortcuts::removingAnOfflineUserDropsOnlyHisLetter()
{
    MainWindowCopy copy;
    const QString path = ChatShortcuts::FileName(copy.ctx());
    writeFile(path, "BOB|PC5|B\r\nERIN|PC9|E\r\nbad line\r\n");
    copy.main().LoadShortcuts();

    // Nobody's letter: the file is not touched (its bad line stays).
    copy.main().RemoveShortcut("CARL@PC3");
    QCOMPARE(readAll(path), QByteArray("BOB|PC5|B\r\nERIN|PC9|E\r\nbad line\r\n"));

    // The argument is lower case yet matches ERIN|PC9. The file is then saved from the loaded
    // records, so the unparsable line disappears along with Erin's.
    copy.main().RemoveShortcut("erin@pc9");
    QCOMPARE(readAll(path), QByteArray("BOB|PC5|B\r\n"));
    QVERIFY(!copy.main().shortcutKeys().shortcuts().Find("E"));
}

VELMORA_TEST(tst_ChatShortcuts)
#include "tst_ChatShortcuts.moc"
