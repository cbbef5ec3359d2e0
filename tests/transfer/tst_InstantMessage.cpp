/*
 * Drives the instant-message window and the helpers behind it. Data rows check the plain text
 * helpers: recipient parsing, the attachment display and the posted heading. TransferTestCopy
 * instances then act as sender and receiver on a test network. A message for a user who is off
 * line is written by OfflineQueue into a folder named by his key under the data folder. That
 * folder holds instant.mes, one File@D@ copy per attachment and a "last address" file. A second
 * copy logging on as that user must then show the message in its offline viewer and receive the
 * files through Accept. ScriptedPrompt answers the questions and the recording launcher catches
 * help requests.
 */
#include "chat/ChatDialogs.h"
#include "chat/ChatLogFile.h"
#include "core/MainWindowLink.h"
#include "core/OfflineQueue.h"
#include "core/WindowRegistry.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfReader.h"
#include "transfer/InstantMessageText.h"
#include "transfer/frmInstantMessage.h"
#include "widgets/EditMenu.h"
#include "widgets/SkinPictures.h"

#include "TransferTestCopy.h"
#include "support/FakeWindowFactory.h"
#include "support/LockHolder.h"
#include "support/PipeRescue.h"
#include "support/RecordSink.h"
#include "support/RecordingLauncher.h"
#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

// A message to one user with files: sent at once when he is on line, else
// queued in his folder and delivered when he comes on line.
class tst_InstantMessage : public QObject
{
    Q_OBJECT
private slots:
    // Each _data slot feeds rows to the slot of the same name that follows it, and QtTest runs
    // that slot once per row with the row's values fetched by QFETCH.
    void recipientTexts_data();
    void recipientTexts();
    void fileListTexts_data();
    void fileListTexts();
    void postedHeading_data();
    void postedHeading();
    void queuedEntriesReadBackInOrder();
    void copiesReplaceOlderOnesAndReportFailures();
    void sendRefusals_data();
    void sendRefusals();
    void unknownRecipientIsQueuedOnlyWhenConfirmed();
    void editMenuLeavesOutConversationItems();
    void queuedMessageAndFilesReachTheUserWhenHeComesOnLine();
    void laterMessageKeepsTheAddressOfWhatWaits();
    void heldDayLogHoldsNeitherTheSendNorTheEntry();
    void onLineMessageGoesOutAsChatText();
    void fileThatCannotBeCopiedIsLeftOut();
    void pipeAndDeviceAreNotQueued();
    void helpPictureAndF1OpenTheHelp();
    void chosenFontKeepsItsColour();
};

namespace {

// Shows the window through the registry, then looks it up by the upper-cased key, because callers
// pass keys in either case ("bob@pc3", "BOB@PC3"). The result is null when no frmInstantMessage is
// registered under that key, which each caller catches with QVERIFY before using it.
frmInstantMessage *openFor(AppContext &ctx, const QString &key)
{
    WindowRegistry::ShowInstantMessageWindow(ctx, key, false);
    return dynamic_cast<frmInstantMessage *>(
        WindowRegistry::FindInstantMessageWindow(ctx, key.toUpper()));
}

// Puts text where a user would type it, in the recipient combo's edit text and the message box, so
// cmdSend_Click reads the same fields as on a real send.
void type(frmInstantMessage &w, const QString &recipient, const QString &message)
{
    w.cboUser->setEditText(recipient);
    w.rtfmesSend->setText(message);
}

// The queue as a reader sees it: its text, a line per paragraph.
QString readQueue(const QString &folder, QTextDocument *into = nullptr)
{
    // When the caller passes a document, the RTF is read into it so the caller can inspect
    // character formats afterwards. Otherwise a local document is filled and only its plain text
    // survives, with one line per paragraph.
    QTextDocument doc;
    QTextDocument &target = into ? *into : doc;
    RtfReader::read(target, readFile(folder + "/instant.mes"));
    return target.toPlainText();
}

// The main window's part that serves the skin's pictures.
class SkinLink : public MainWindowLink
{
public:
    // Passes picture requests to a real SkinPictures, so the help image has actual pixels to draw
    // when the window is shown.
    QPixmap GetPicture(const QString &key) const override { return skin.GetPicture(key); }
    SkinPictures skin;
};

// Answers the font dialog at once.
class ScriptedFont : public ChatDialogs
{
public:
    // Keeps the font the window offered as the starting choice and returns the scripted one.
    // Leaving font empty plays a cancelled dialog.
    std::optional<ChatFont> chooseFont(const ChatFont &current, QWidget *) override
    {
        offered = current;
        return font;
    }
    std::optional<ChatFont> font;
    ChatFont offered;
};

// A copy whose offline viewers are fakes and whose transfer windows are real.
class ViewerAndTransfer : public FakeWindowFactory
{
public:
    // Offline viewers stay the factory's fakes, so the test can count them and read what they
    // showed. Receive windows come from a real TransferSubsystem, so accepted files are written to
    // disk.
    explicit ViewerAndTransfer(AppContext &ctx)
        : FakeWindowFactory(ctx)
        , transfer(ctx)
    {}
    ReceiveWindow *CreateReceiveWindow() override { return transfer.CreateReceiveWindow(); }
    TransferSubsystem transfer;
};

} // namespace

// The first three rows are the accepted forms: a name before the key in angle brackets with outer
// spaces trimmed, a bare key, and a bracketed key. The split is made at the first @, so "a@b@c"
// gives user "a" and host "b@c". Failing rows still report the half that was found: "@pc01" gives
// an empty user but host pc01.
void tst_InstantMessage::recipientTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::newRow("name and key") << " Jo Smith <jsmith@pc07> " << true << "jsmith"
                                  << "pc07";
    QTest::newRow("bare key") << "jsmith@pc07" << true << "jsmith"
                              << "pc07";
    QTest::newRow("bracketed") << "<jsmith@pc07>" << true << "jsmith"
                               << "pc07";
    QTest::newRow("second @ stays in the host") << "a@b@c" << true << "a"
                                                << "b@c";
    QTest::newRow("no @") << "John" << false << ""
                          << "";
    QTest::newRow("no user") << "@pc01" << false << ""
                             << "pc01";
    QTest::newRow("no host") << "Jo <jsmith@>" << false << "jsmith"
                             << "";
}

// Both outputs start as "stale", so the comparisons show that ParseRecipient overwrites user and
// host on every row, including those that return false, where the missing half comes back empty.
void tst_InstantMessage::recipientTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(QString, user);
    QFETCH(QString, host);
    QString u = "stale";
    QString h = "stale";
    QCOMPARE(InstantMessageText::ParseRecipient(text, u, h), ok);
    QCOMPARE(u, user);
    QCOMPARE(h, host);
}

// Paths are joined with ';'. In the one-folder row the folder is written only before the first
// name: "/d/a", "/d/b" and "/d/c" show as "/d/a;b;c". Paths in two folders keep their full form,
// and an empty list shows as an empty string.
void tst_InstantMessage::fileListTexts_data()
{
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("shown");
    QTest::newRow("none") << QStringList() << "";
    QTest::newRow("one") << QStringList{"/d/a.txt"} << "/d/a.txt";
    QTest::newRow("one folder") << QStringList{"/d/a", "/d/b", "/d/c"} << "/d/a;b;c";
    QTest::newRow("two folders") << QStringList{"/d/a", "/e/b"} << "/d/a;/e/b";
}

void tst_InstantMessage::fileListTexts()
{
    QFETCH(QStringList, paths);
    QFETCH(QString, shown);
    QCOMPARE(InstantMessageText::FormatFileList(paths), shown);
}

// Each row gives the tail of the heading on a 12-hour clock with two-digit fields. Hour 0 prints
// as 12 AM, hour 12 as 12 PM and hour 23 as 11 PM.
void tst_InstantMessage::postedHeading_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<QString>("tail");
    QTest::newRow("morning") << QTime(9, 5, 7) << " 09:05:07 AM";
    QTest::newRow("noon") << QTime(12, 0, 0) << " 12:00:00 PM";
    QTest::newRow("after midnight") << QTime(0, 30, 1) << " 12:30:01 AM";
    QTest::newRow("evening") << QTime(23, 59, 59) << " 11:59:59 PM";
}

// The month name comes from the system locale, so the expected heading matches on any machine. The
// day and year follow the month with a comma and no space between them, and the time tail comes
// last.
void tst_InstantMessage::postedHeading()
{
    QFETCH(QTime, time);
    QFETCH(QString, tail);
    const QDate day(2026, 12, 13);
    const QString heading = OfflineQueue::PostedHeading(QDateTime(day, time));
    QCOMPARE(heading,
             "Posted Date : " + QLocale::system().toString(day, "MMM") + " 13,2026" + tail);
}

// Three writes go to one folder. The two that carry text each add a heading paragraph followed by
// their lines, in call order. Leading and trailing line breaks are trimmed, so "\r\n\r\nhello\r\n"
// queues only "hello".
void tst_InstantMessage::queuedEntriesReadBackInOrder()
{
    QTemporaryDir dir;
    const QDateTime first(QDate(2026, 12, 13), QTime(9, 5, 7));
    QTextCharFormat red;
    red.setForeground(QColor(200, 0, 0));
    red.setFontItalic(true);
    QVERIFY(OfflineQueue::WriteOfflineInstantMessage(dir.path(), "\r\n\r\nhello\r\n", red, first));
    QVERIFY(OfflineQueue::WriteOfflineInstantMessage(dir.path(), "line a\r\nline b", red,
                                                     first.addSecs(60)));
    // Line breaks alone queue nothing.
    QVERIFY(OfflineQueue::WriteOfflineInstantMessage(dir.path(), "\r\n\r\n", red, first));

    QTextDocument doc;
    // Reading the queue back gives heading, body, heading and then two body paragraphs, because
    // "line a\r\nline b" becomes two paragraphs.
    QCOMPARE(readQueue(dir.path(), &doc),
             QStringList({OfflineQueue::PostedHeading(first), "hello",
                          OfflineQueue::PostedHeading(first.addSecs(60)), "line a", "line b"})
                 .join('\n'));
    // Headings use their own blue bold format whatever format is passed in. The body keeps the
    // caller's red italic format, checked on the first fragment of the second block.
    const QTextCharFormat heading = doc.begin().begin().fragment().charFormat();
    QCOMPARE(heading.foreground().color(), QColor(0, 0, 255));
    QCOMPARE(heading.fontWeight(), int(QFont::Bold));
    const QTextCharFormat body = doc.begin().next().begin().fragment().charFormat();
    QCOMPARE(body.foreground().color(), QColor(200, 0, 0));
    QVERIFY(body.fontItalic());

    // In a fresh folder, a message made only of a line break still returns true but creates no
    // instant.mes, so an empty message counts as a success that writes nothing.
    QTemporaryDir empty;
    QVERIFY(OfflineQueue::WriteOfflineInstantMessage(empty.path(), "\r\n", red, first));
    QVERIFY(!QFile::exists(empty.path() + "/instant.mes"));
}

// CopyFilesToOffline returns the paths it could not copy. Each copy is named "File@D@" plus the
// source name, and an '@' inside the source name is kept as it is.
void tst_InstantMessage::copiesReplaceOlderOnesAndReportFailures()
{
    QTemporaryDir source;
    QTemporaryDir queue;
    const QString a = source.path() + "/a.txt";
    const QString odd = source.path() + "/x@D@y.txt";
    QVERIFY(writeFile(a, "old"));
    QVERIFY(writeFile(odd, "odd"));
    // An older copy whose name differs only in letter case. After the copies below, only the
    // lower-case name remains, holding the new bytes.
    QVERIFY(writeFile(queue.path() + "/FILE@D@A.TXT", "stale letters"));
    QCOMPARE(OfflineQueue::CopyFilesToOffline(queue.path(), {a, odd}), QStringList());
    QVERIFY(writeFile(a, patternBytes(300000)));
    const QString missing = source.path() + "/gone.txt";
    // The missing file and the folder are reported in the order given. Meanwhile a, now grown to
    // 300000 bytes, replaces its earlier three-byte copy in full.
    QCOMPARE(OfflineQueue::CopyFilesToOffline(queue.path(), {missing, source.path(), a}),
             (QStringList{missing, source.path()}));

    QCOMPARE(QDir(queue.path()).entryList(QDir::Files, QDir::Name),
             (QStringList{"File@D@a.txt", "File@D@x@D@y.txt"}));
    QCOMPARE(readFile(queue.path() + "/File@D@a.txt"), patternBytes(300000));
}

// Each row is refused with exactly one notice. A length of 16385 is one past the 16384 characters
// that unknownRecipientIsQueuedOnlyWhenConfirmed gets queued. A blank recipient has its own
// notice. A key with no @ or no user, or with ".." in either half, gets the invalid-name notice.
void tst_InstantMessage::sendRefusals_data()
{
    QTest::addColumn<QString>("recipient");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("notice");
    const QString invalid = "Please fill valid username and hostname!\r\nEx: username@hostname";
    QTest::newRow("too long") << "bob@pc3" << 16385 << "Message length exceeds";
    QTest::newRow("blank recipient")
        << "   " << 5 << "Please specify the user to send Offline Message";
    QTest::newRow("no @") << "John" << 5 << invalid;
    QTest::newRow("no user") << "@pc01" << 5 << invalid;
    QTest::newRow("path in the user") << "../x@pc01" << 5 << invalid;
    QTest::newRow("path in the host") << "x@pc/../.." << 5 << invalid;
}

// A refused send must keep the window open and create no folder under the data folder. The path
// rows therefore show that no folder is made from a key containing "..".
void tst_InstantMessage::sendRefusals()
{
    QFETCH(QString, recipient);
    QFETCH(int, length);
    QFETCH(QString, notice);
    TransferTestCopy alice(2, "alice");
    QVERIFY(alice.started);
    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "BOB@PC3");
    QVERIFY(w);
    const auto folders = [&alice] {
        return QDir(alice.ctx().paths.dataFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    };
    // The folder list is taken before the send, so any folder the send makes shows up in the final
    // comparison.
    const QStringList before = folders();
    type(*w, recipient, QString(length, 'm'));
    w->cmdSend_Click();
    QCOMPARE(alice.copy->prompt().texts(), QStringList{notice});
    QVERIFY(w && w->isVisible());
    QCOMPARE(folders(), before);
}

// Nobody is in the last-users list, so the send asks first. Answering No leaves the window open
// and writes nothing. Answering Yes closes the window and queues all 16384 characters, so two
// prompts are shown in all.
void tst_InstantMessage::unknownRecipientIsQueuedOnlyWhenConfirmed()
{
    TransferTestCopy alice(2, "alice");
    QVERIFY(alice.started);
    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "NOBODY@PC9");
    QVERIFY(w);
    type(*w, "nobody@pc9", QString(16384, 'm'));
    alice.copy->prompt().script(PromptService::Answer::No);
    w->cmdSend_Click();
    QVERIFY(w);
    const QString folder = alice.ctx().paths.dataFolder + "/NOBODY@PC9";
    QVERIFY(!QFile::exists(folder + "/instant.mes"));

    alice.copy->prompt().script(PromptService::Answer::Yes);
    w->cmdSend_Click();
    QTRY_VERIFY(!w);
    // The write to instant.mes is waited out before the file is read, since the window may close
    // first.
    alice.copy->settleWrites();
    QCOMPARE(readQueue(folder).count('m'), 16384);
    QCOMPARE(alice.copy->prompt().shown().size(), 2);
}

// Prepare returns true for the send box. Cut and paste are shown, while mnuCpyLstMsg and
// mnuPresetMsg stay hidden on this window.
void tst_InstantMessage::editMenuLeavesOutConversationItems()
{
    TransferTestCopy alice(2, "alice");
    QVERIFY(alice.started);
    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "BOB@PC3");
    QVERIFY(w);
    auto *menu = w->findChild<EditMenu *>();
    QVERIFY(menu);
    w->rtfmesSend->setText("some text");
    QVERIFY(menu->Prepare(w->rtfmesSend));
    QVERIFY(menu->mnuCut->isVisible());
    QVERIFY(menu->mnuPaste->isVisible());
    QVERIFY(!menu->mnuCpyLstMsg->isVisible());
    QVERIFY(!menu->mnuPresetMsg->isVisible());
}

// LockHolder keeps today's log held while the send runs. The send must return within a second and
// close the window. The entry must be missing from the log until the holder is released and writes
// settle. After that the log holds the heading and the text, and no prompt was shown.
void tst_InstantMessage::heldDayLogHoldsNeitherTheSendNorTheEntry()
{
    // A backup tool holds today's log while an offline message is sent.
    TransferTestCopy alice(2, "alice", {3});
    QVERIFY(alice.started);
    // Bob is in the last-users list, so this send raises no question and the final empty-prompt
    // check covers only the held log.
    alice.ctx().lvwLastUsers.set("BOB@PC3", LastUserEntry{"MALE", "bob smith", "Sales"});
    // The log folder is read from the options form and created, so the lock has a file to hold.
    const QString logFolder = UserOptForm(alice.ctx()).txtLogPath.Text;
    QVERIFY(QDir().mkpath(logFolder));
    const QString logPath =
        logFolder + '/' + ChatLogFile::FileName(alice.ctx().clock().now().date());
    auto holder = std::make_unique<LockHolder>(logPath);
    QVERIFY(holder->held());

    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "bob@pc3");
    QVERIFY(w);
    w->rtfmesSend->setText("held log, kept entry");
    QElapsedTimer took;
    took.start();
    w->cmdSend_Click();
    // On failure QVERIFY2 prints the elapsed milliseconds.
    QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    QTRY_VERIFY(!w);
    QVERIFY(!readFile(logPath).contains("held log, kept entry"));

    holder.reset();
    alice.copy->settleWrites();
    const QString log = readFile(logPath);
    // The log heading writes the key with each part capitalised, "Bob@Pc3", although the window
    // was opened with "bob@pc3".
    QVERIFY(log.contains("Offline Message to : Bob@Pc3"));
    QVERIFY(log.contains("held log, kept entry"));
    QVERIFY(alice.copy->prompt().shown().isEmpty());
}

void tst_InstantMessage::queuedMessageAndFilesReachTheUserWhenHeComesOnLine()
{
    TransferTestCopy alice(2, "alice", {3});
    QVERIFY(alice.started);
    // Bob went off line from his own address some time ago.
    LastUserEntry bobEntry{"MALE", "bob smith", "Sales"};
    bobEntry.noted.address = TestNetwork::address(3);
    alice.ctx().lvwLastUsers.set("BOB@PC3", bobEntry);
    // Carol has no full name, so her combo item is just her key with the first letter capitalised.
    alice.ctx().lvwLastUsers.set("CAROL@PC4", LastUserEntry{"FEMALE", "", "Sales"});
    QTemporaryDir source;
    const QString a = source.path() + "/a.bin";
    const QString b = source.path() + "/b.bin";
    QVERIFY(writeFile(a, patternBytes(70000)));
    QVERIFY(writeFile(b, patternBytes(123)));

    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "bob@pc3");
    QVERIFY(w);
    // The combo shows Bob's full name before his key, each with its first letter capitalised.
    QCOMPARE(w->cboUser->currentText(), QStringLiteral("Bob smith <Bob@pc3>"));
    QCOMPARE(w->cboUser->itemText(1), QStringLiteral("Carol@pc4"));
    w->rtfmesSend->setText("see the files");
    w->SetAttachedFiles({a, b});
    // Both attachments share one folder, so the file box writes that folder once: the full path of
    // a.bin followed by b.bin.
    QCOMPARE(w->txtFiles->text(), source.path() + "/a.bin;b.bin");
    w->cmdSend_Click();
    QTRY_VERIFY(!w);
    alice.copy->settleWrites();
    const QString folder = alice.ctx().paths.dataFolder + "/BOB@PC3";
    // The folder holds one copy per attachment, the message and the "last address" file.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{"File@D@a.bin", "File@D@b.bin", "instant.mes", "last address"}));
    alice.copy->settleWrites();
    const QString log = readFile(UserOptForm(alice.ctx()).txtLogPath.Text + '/' +
                                 ChatLogFile::FileName(alice.ctx().clock().now().date()));
    QVERIFY(log.contains("Offline Message to : Bob@Pc3"));

    // Bob comes on line: the message shows in his viewer, the files arrive.
    TestCopy::Options o;
    o.hostNumber = 3;
    o.logOnName = QStringLiteral("bob");
    // Bob's broadcasts go to hosts 2 and 3, so Alice's copy on host 2 hears his log-on and sends
    // what waits for him.
    o.broadcastTargets = {TestNetwork::hostAddress(2), TestNetwork::hostAddress(3)};
    TestCopy bob(o);
    // Built on Bob's context before ModCommon::Main runs, so the offline viewers his copy opens
    // can be watched through it.
    ViewerAndTransfer bobWindows(bob.ctx());
    QVERIFY(ModCommon::Main(bob.ctx()));
    QTRY_COMPARE(bobWindows.offline.size(), 1);
    QTRY_COMPARE(bobWindows.offline.first()->shown.size(), 1);
    QVERIFY(bobWindows.offline.first()->shown.first().contains("see the files"));

    // Each file waits for Bob's Accept.
    const auto acceptAndList = [&bob] {
        for (const QPointer<QWidget> &p : bob.ctx().PopWindows.values()) {
            auto *r = qobject_cast<frmReceive *>(p.data());
            if (r && r->cmdHide->text() == QLatin1String("&Accept"))
                r->cmdHide->click();
        }
        QStringList arrived = QDir(frmReceive::ReceivedFolder(bob.ctx())).entryList(QDir::Files);
        arrived.sort();
        return arrived;
    };
    QTRY_COMPARE_WITH_TIMEOUT(acceptAndList(), (QStringList{"a.bin", "b.bin"}), 20000);
    const QString received = frmReceive::ReceivedFolder(bob.ctx());
    QTRY_COMPARE(readFile(received + "/a.bin"), patternBytes(70000));
    QTRY_COMPARE(readFile(received + "/b.bin"), patternBytes(123));
    // Once delivery is done, no file is left in Alice's queue folder for Bob.
    QTRY_COMPARE(QDir(folder).entryList(QDir::Files), QStringList());
    // He came from where he was: nobody was asked.
    for (const ScriptedPrompt::Shown &shown : alice.copy->prompt().shown())
        QVERIFY2(!shown.question, qPrintable(shown.text));
    // Unloads Bob's start form before his copy and its windows go out of scope at the end of the
    // test.
    bob.ctx().startForm->Form_Unload();
}

// What waits for Bob goes to him unasked only at the address he was known at
// when it was queued. A later message, queued after the list moved him, must
// not take the earlier ones there with it.
void tst_InstantMessage::laterMessageKeepsTheAddressOfWhatWaits()
{
    TransferTestCopy alice(2, "alice");
    QVERIFY(alice.started);
    // Replaces Bob's last-users entry with one noted at the given host's address, which the next
    // queued message may record.
    const auto knowBobAt = [&](int host) {
        LastUserEntry bob{"MALE", "bob smith", "Sales"};
        bob.noted.address = TestNetwork::address(host);
        alice.ctx().lvwLastUsers.set("BOB@PC3", bob);
    };
    // Opens the window for Bob, sends the text and waits up to five seconds for the window to
    // close. It returns false if the window never opened or stayed open.
    const auto queue = [&](const QString &text) {
        QPointer<frmInstantMessage> w = openFor(alice.ctx(), "bob@pc3");
        if (!w)
            return false;
        w->rtfmesSend->setText(text);
        w->cmdSend_Click();
        return QTest::qWaitFor([&] { return !w; }, 5000);
    };
    const QString folder = alice.ctx().paths.dataFolder + "/BOB@PC3";
    knowBobAt(3);
    QVERIFY(queue("first"));
    // QueuedAddress reads the address recorded for the folder: host 3, where Bob was known when
    // the first message was queued.
    QCOMPARE(OfflineQueue::QueuedAddress(folder), TestNetwork::address(3));
    knowBobAt(5);
    QVERIFY(queue("second"));
    // The second message, queued after the list moved Bob to host 5, is appended but leaves the
    // recorded address at host 3.
    QCOMPARE(OfflineQueue::QueuedAddress(folder), TestNetwork::address(3));
    alice.copy->settleWrites();
    // Both messages are in one instant.mes, counted by their two headings.
    QCOMPARE(readQueue(folder).count("Posted Date"), 2);
    // Once nothing waits, the next message goes where he is known now.
    QVERIFY(QFile::remove(folder + '/' + OfflineQueue::kMessageFile));
    QVERIFY(queue("third"));
    QCOMPARE(OfflineQueue::QueuedAddress(folder), TestNetwork::address(5));
}

// A fake peer on host 4 sends a log-on record, so Alice lists Dave as on line. The send then goes
// to him directly as a CHT record carrying RTF, with the surrounding line breaks trimmed, and
// nothing is queued for him.
void tst_InstantMessage::onLineMessageGoesOutAsChatText()
{
    TransferTestCopy alice(2, "alice", {4});
    QVERIFY(alice.started);
    RecordSink dave(TestNetwork::hostAddress(4));
    QVERIFY(dave.isBound());
    MessageRecord login;
    login.f0 = "LGN";
    login.f1 = "PC4";
    login.f2 = TestNetwork::address(4);
    login.f3 = "DAVE";
    login.f5 = "SALES";
    login.f7 = "Male";
    // The record goes to Alice's host, and QTRY waits until her user list holds host 4's address.
    dave.sendRecord(login, TestNetwork::hostAddress(2));
    QTRY_VERIFY(alice.ctx().Users.contains(TestNetwork::address(4)));

    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "DAVE@PC4");
    QVERIFY(w);
    // Typed with his address: found on line all the same.
    type(*w, "dave@" + TestNetwork::address(4), "\r\nhi dave\r\n");
    w->cmdSend_Click();
    QTRY_VERIFY(!w);
    // waitForCommand gives the index of the received CHT record, and a negative index fails the
    // check.
    const int chat = dave.waitForCommand("CHT");
    QVERIFY(chat >= 0);
    const MessageRecord &piece = dave.received[chat].record;
    QVERIFY(piece.f1.startsWith("{\\rtf"));
    QTextDocument doc;
    RtfReader::read(doc, piece.f1.toLatin1());
    QCOMPARE(doc.toPlainText(), QStringLiteral("hi dave"));
    // Nothing was queued for him.
    QVERIFY(!QFile::exists(alice.ctx().paths.dataFolder + "/DAVE@PC4"));
}

// gone.txt exists when it is attached and is removed before Send, so its copy fails at send time.
// The other two files are still queued with their own bytes, the message is written, and one
// notice names the failed path.
void tst_InstantMessage::fileThatCannotBeCopiedIsLeftOut()
{
    TransferTestCopy alice(2, "alice");
    QVERIFY(alice.started);
    alice.ctx().lvwLastUsers.set("BOB@PC3", LastUserEntry{"MALE", "", "Sales"});
    QTemporaryDir source;
    const QString a = source.path() + "/a.txt";
    const QString gone = source.path() + "/gone.txt";
    const QString c = source.path() + "/c.txt";
    for (const QString &path : {a, gone, c})
        QVERIFY(writeFile(path, path.toUtf8()));
    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "BOB@PC3");
    QVERIFY(w);
    type(*w, "bob@pc3", "three files");
    w->SetAttachedFiles({a, gone, c});
    QVERIFY(QFile::remove(gone));
    w->cmdSend_Click();

    QTRY_VERIFY(!w);
    alice.copy->settleWrites();
    const QString folder = alice.ctx().paths.dataFolder + "/BOB@PC3";
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{"File@D@a.txt", "File@D@c.txt", "instant.mes"}));
    QCOMPARE(readFile(folder + "/File@D@c.txt"), c.toUtf8());
    QVERIFY(readQueue(folder).contains("three files"));
    QCOMPARE(alice.copy->prompt().texts(),
             QStringList{"These files could not be queued:\r\n" + gone});
}

void tst_InstantMessage::pipeAndDeviceAreNotQueued()
{
    TransferTestCopy alice(2, "alice");
    QVERIFY(alice.started);
    alice.ctx().lvwLastUsers.set("BOB@PC3", LastUserEntry{"MALE", "", "Sales"});
    QTemporaryDir source;
    const QString a = source.path() + "/a.txt";
    const QString pipe = source.path() + "/pipe";
    QVERIFY(writeFile(a, "kept"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    // Were the window's thread held by the pipe, a writer comes after a while
    // to let it go, and the test fails.
    PipeRescue rescue(pipe, std::chrono::milliseconds(5000));
    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "BOB@PC3");
    QVERIFY(w);
    type(*w, "bob@pc3", "with a pipe");
    // Both special files are named in one notice, in the order they were attached, while the
    // regular file beside them is copied.
    w->SetAttachedFiles({a, pipe, "/dev/zero"});
    w->cmdSend_Click();
    // Stopped as soon as Send returns. rescued() is false only if the writer never had to open the
    // pipe.
    rescue.stop();
    QVERIFY(!rescue.rescued());

    QTRY_VERIFY(!w);
    alice.copy->settleWrites();
    const QString folder = alice.ctx().paths.dataFolder + "/BOB@PC3";
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{"File@D@a.txt", "instant.mes"}));
    QCOMPARE(alice.copy->prompt().texts(),
             QStringList{"These files could not be queued:\r\n" + pipe + "\r\n/dev/zero"});
}

// The main-window link serves the skin, so the help picture is drawn. A click on it and F1 in the
// send box each open the help file once through the recording launcher, and the window stays open.
void tst_InstantMessage::helpPictureAndF1OpenTheHelp()
{
    TransferTestCopy alice(2, "alice");
    QVERIFY(alice.started);
    // A help file is written under the copy's root, so the launcher gets a real local URL to
    // record.
    alice.ctx().HelpFile = alice.copy->root() + "/velmora-help.html";
    QVERIFY(writeFile(alice.ctx().HelpFile, "<html>help</html>"));
    SkinLink skin;
    alice.ctx().setMainWindow(&skin);
    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "BOB@PC3");
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));

    // The picture is drawn: not all of it one colour.
    const QImage picture = w->ImgHelp->grab().toImage();
    QVERIFY(!picture.isNull());
    // Compares every pixel with the top-left one and stops at the first that differs.
    const QRgb corner = picture.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; ++y)
        for (int x = 0; x < picture.width() && !drawn; ++x)
            drawn = picture.pixel(x, y) != corner;
    QVERIFY(drawn);

    const QUrl help = QUrl::fromLocalFile(alice.ctx().HelpFile);
    QTest::mouseClick(w->ImgHelp, Qt::LeftButton);
    QCOMPARE(alice.copy->launcher().opened, QList<QUrl>{help});
    w->rtfmesSend->setFocus();
    QTest::keyClick(w->rtfmesSend, Qt::Key_F1);
    QCOMPARE(alice.copy->launcher().opened, (QList<QUrl>{help, help}));
    QVERIFY(w->isVisible());
    // The window is deleted and the main window cleared while skin, a local, still exists.
    delete w;
    alice.ctx().setMainWindow(nullptr);
}

// ScriptedFont replaces the window's dialogs. A red font chosen from FONT colours the whole send
// text and is saved to settings. A second FONT offers that font back and, when cancelled, leaves
// the colour. The queued RTF then keeps the red on the fragment holding the text.
void tst_InstantMessage::chosenFontKeepsItsColour()
{
    TransferTestCopy alice(2, "alice");
    QVERIFY(alice.started);
    QPointer<frmInstantMessage> w = openFor(alice.ctx(), "BOB@PC3");
    QVERIFY(w);
    auto dialogs = std::make_unique<ScriptedFont>();
    // A reference is taken before the unique_ptr moves into the window, which owns the dialogs
    // from then on, so the test can still script and read them.
    ScriptedFont &font = *dialogs;
    w->setDialogs(std::move(dialogs));
    type(*w, "bob@pc3", "in red");

    ChatFont red;
    red.name = QStringLiteral("Courier New");
    red.size = 12;
    red.color = QColor(200, 0, 0);
    font.font = red;
    w->tbrChatbar_ButtonClick("FONT");
    // The whole text is selected before reading SelColor, so the colour is checked across
    // everything typed.
    w->rtfmesSend->setSelStart(0);
    w->rtfmesSend->setSelLength(w->rtfmesSend->Text().size());
    QCOMPARE(w->rtfmesSend->SelColor(), red.color);
    QCOMPARE(ChatFont::Read(alice.ctx().settings()).color, red.color);

    // The next choice starts from it, and a cancel changes nothing.
    font.font.reset();
    w->tbrChatbar_ButtonClick("FONT");
    // The second FONT offered the red font as its starting point, and its cancel left the text
    // red.
    QCOMPARE(font.offered.color, red.color);
    QCOMPARE(w->rtfmesSend->SelColor(), red.color);

    // The queued message carries the colour.
    alice.copy->prompt().script(PromptService::Answer::Yes);
    w->cmdSend_Click();
    QTRY_VERIFY(!w);
    alice.copy->settleWrites();
    QTextDocument queued;
    readQueue(alice.ctx().paths.dataFolder + "/BOB@PC3", &queued);
    // redText ends up as the colour check of the last fragment that contains "in red".
    bool redText = false;
    for (QTextBlock b = queued.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text().contains("in red"))
                redText = it.fragment().charFormat().foreground().color() == red.color;
    QVERIFY(redText);
}

VELMORA_TEST(tst_InstantMessage)
#include "tst_InstantMessage.moc"
