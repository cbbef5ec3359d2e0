/*
 * Exercises the chat window frmChat of a running copy, Alice, against a scripted peer, BobPeer,
 * which exchanges records with it. These include "CHT" message pieces, "STA" typing notices and
 * "QUT" departures. Each test starts from a fresh copy and peer, with Bob logged in and his
 * received records cleared. Some tests feed messages straight into the window through mMsgData and
 * SetChatMsg instead of the network. Others use recordWaits to keep a record queued so incoming
 * messages collect in ConversationBacklog. Many checks use QTRY because window changes and records
 * arrive through the event loop. Settings, logging options and the day log all live in the copy's
 * context.
 */
#include "ChatTestCopy.h"

#include "chat/ChatLogFile.h"
#include "chat/SystemTimeText.h"
#include "core/UdpTransport.h"
#include "core/frmStart.h"
#include "platform/FileWriteQueue.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextDocument.h"
#include "platform/richtext/RtfReader.h"
#include "widgets/ChatPictures.h"

#include "support/CategoryWarnings.h"
#include "support/GoldenFile.h"
#include "support/LockHolder.h"
#include "support/PictureCensus.h"

#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QBuffer>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <thread>

// One copy (Alice, host 2) and a bare peer Bob@PC1 (host 5): the chat window
// as the peer and the user see it.
class tst_frmChat : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void opensWithCaptionNameFontAndAllowEnter();
    void geometryIsSavedAndRestored();
    void piecesStayInsideAndApartAtAnySize_data();
    void piecesStayInsideAndApartAtAnySize();
    void sideCaptionKeepsBlanksAndElides_data();
    void sideCaptionKeepsBlanksAndElides();
    void lengthLimit_data();
    void lengthLimit();
    void enterSendsUnlessAllowEnter();
    void typingNoticeGoesOncePerBurst();
    void peerTypingNoticeNamesHim();
    void receivedMessagesShowUnderHeaderWithPictures();
    void messageThatLostItsLastPieceStillShows();
    void longWordWrapsAndLeavesWhole();
    void pictureBombStaysUnderItsBounds();
    void floodReachesWindowAndLogInOrder_data();
    void floodReachesWindowAndLogInOrder();
    void floodDayLogKeepsItsBytesAndTheUsersTurn();
    void backlogKeepsTheNewestWithinItsBound();
    void backlogIsShownASliceAtATime();
    void scrollBarComesOnlyWithTextThatNeedsIt_data();
    void scrollBarComesOnlyWithTextThatNeedsIt();
    void emptiedTypingBoxKeepsTheChatFont();
    void peerLeavingAndReturningShowsStatusLines_data();
    void peerLeavingAndReturningShowsStatusLines();
    void longNameIsShortenedOnTheSendButton();
    void userCloseLogsAndNextMessageOpensANewWindow();
    void logLabelKeepsTheHostOfAPeerWhoLeft();
    void exitKeepsALiveWindow_data();
    void exitKeepsALiveWindow();
    void heldDayLogHoldsNeitherTheCloseNorTheEntries();
    void failedLogWriteIsReported_data();
    void failedLogWriteIsReported();
    void failedSendKeepsTheText();
    void voiceTools_data();
    void voiceTools();
    void captionButtonsLightUpAndAct();

private:
    frmChat *openBob();
    QString logText();
    // Sends Bob's typing notice and waits until it stands in the copy's
    // queue, where it stays while the test does not turn the event loop.
    bool recordWaits();

    // Both are rebuilt for each test in init and destroyed in cleanup, the copy before the peer.
    std::unique_ptr<ChatTestCopy> mA;
    std::unique_ptr<BobPeer> mBob;
};

using VoiceCalls = QList<QPair<int, QString>>;

namespace {

// The key under which mA->window finds Bob's chat window.
const QString kBob = QStringLiteral("BOB@PC1");

QImage shown(const QLabel *label)
{
    // The pixmap the label shows now, for a pixel comparison with the expected art.
    return label->pixmap().toImage();
}

QImage picture(const QString &key, const QLabel *label)
{
    // The expected art, scaled to the label's size the same way the window would scale it.
    return ChatPictures::GetPicture(key, label->size()).toImage();
}

void sendMouse(QWidget *on, QEvent::Type type)
{
    // The event lands at (2, 2) inside the widget. A move carries no pressed button; a press or
    // release carries the left one. sendEvent delivers it at once, with no real pointer involved.
    const QPointF at(2, 2);
    QMouseEvent e(type, at, on->mapToGlobal(at), Qt::LeftButton,
                  type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(on, &e);
}

} // namespace

void tst_frmChat::init()
{
    mBob = std::make_unique<BobPeer>();
    mA = std::make_unique<ChatTestCopy>(2, "alice", "Alice");
    QVERIFY(mA->started);
    QVERIFY(mBob->logIn(*mA));
    // Records from the log-in are cleared, so each test counts only what its own actions send.
    mBob->received.clear();
}

void tst_frmChat::cleanup()
{
    mA.reset();
    mBob.reset();
}

frmChat *tst_frmChat::openBob()
{
    // Opens the window, or brings back an existing one, the way the user list does. The result is
    // null if no window is registered under kBob.
    WindowRegistry::OpenChatWindow(mA->ctx(), "BOB", "PC1", mBob->ip());
    return mA->window(kBob);
}

QString tst_frmChat::logText()
{
    return mA->logText();
}

bool tst_frmChat::recordWaits()
{
    // The copy is not given the event loop here, only thread yields. The notice therefore stays in
    // the transport's queue instead of being handled, and messages fed afterwards pile up behind
    // it. The wait gives up after 5 seconds and reports false.
    mBob->sendRecord(mBob->record("STA"), mA->copy->address());
    const UdpTransport &socket = *mA->ctx().startForm->wnsTransfer();
    QElapsedTimer waited;
    waited.start();
    while (socket.queue().size() == 0 && waited.elapsed() < 5000)
        std::this_thread::yield();
    return socket.queue().size() > 0;
}

void tst_frmChat::opensWithCaptionNameFontAndAllowEnter()
{
    SettingsStore &s = mA->ctx().settings();
    // Settings are written before the window opens, because it reads them when it loads.
    s.SaveSetting("Settings", "AllowEnter", "1");
    s.SaveSetting("ChatFont", "Bold", "TRUE");
    s.SaveSetting("ChatFont", "Size", "12");
    // 255 + 256 * 128 = 33023 reads back as QColor(255, 128, 0), with red in the low byte and
    // green in the next.
    s.SaveSetting("ChatFont", "Color", QString::number(255 + 256 * 128)); // red + 256 * green
    s.SaveSetting("ChatFont", "Name", "Courier");
    frmChat *w = openBob();
    QVERIFY(w);
    // The caption spells the name with a capital first letter and the host in lower case. The side
    // label puts a blank after every letter.
    QCOMPARE(w->windowTitle(), QStringLiteral("Bob@pc1 - Chat"));
    QCOMPARE(w->lblChatUser->text(), QStringLiteral("B o b @ p c 1 "));
    QCOMPARE(w->lblChatUser->textFormat(), Qt::PlainText);
    QVERIFY(w->ChkAllowEnter->isChecked());
    QVERIFY(w->rtfmesSend->SelBold());
    QVERIFY(!w->rtfmesSend->SelItalic());
    QCOMPARE(w->rtfmesSend->SelFontSize(), 12.0);
    QCOMPARE(w->rtfmesSend->SelFontName(), QStringLiteral("Courier"));
    QCOMPARE(w->rtfmesSend->SelColor(), QColor(255, 128, 0));
    QVERIFY(w->isVisible());
    QVERIFY(w->cmdSeal->isHidden());
    QVERIFY(w->cmdSend->text().isEmpty());
    // While the peer is online, the Send button shows an icon and no text.
    QVERIFY(!w->cmdSend->icon().isNull());

    // A stored empty value unchecks the box at the next load.
    w->ChkAllowEnter->click();
    s.SaveSetting("Settings", "AllowEnter", "");
    // An empty stored value reads back as a null string; the next load must treat it as unchecked.
    QCOMPARE(s.GetSetting("Settings", "AllowEnter"), QString());
    delete w;
    // The window is deleted, so the reopened window loads its settings again.
    QVERIFY(!openBob()->ChkAllowEnter->isChecked());
}

void tst_frmChat::geometryIsSavedAndRestored()
{
    SettingsStore &s = mA->ctx().settings();
    // Geometry is stored at 15 units per pixel. A width of 3000 (200 px) is raised to the 417 px
    // minimum, and 7500 gives 500 px.
    s.SaveSetting("Settings", "ChatWidth", "3000"); // below the minimum
    s.SaveSetting("Settings", "ChatHeight", "7500");
    s.SaveSetting("Settings", "ChatHlimit", "4000");
    frmChat *w = openBob();
    QCOMPARE(w->size(), QSize(417, 500));
    // The edit box's top is (4000 + 80) / 15 = 272 px.
    QCOMPARE(w->rtfmesSend->y(), (4000 + 80) / 15);

    // The frame reaches the window's right and bottom edges at any size.
    for (const QSize &size : {QSize(417, 500), QSize(600, 450)}) {
        w->resize(size);
        QRect covered;
        QTRY_VERIFY([&] {
            covered = QRect();
            for (const QLabel *piece : w->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
                covered |= piece->geometry();
            return covered.right() == w->width() - 1 && covered.bottom() == w->height() - 1;
        }());
    }

    // Closing at 600x450 stores 600 * 15 = 9000 and 450 * 15 = 6750.
    w->close();
    QCOMPARE(s.GetSetting("Settings", "ChatWidth"), QStringLiteral("9000"));
    QCOMPARE(s.GetSetting("Settings", "ChatHeight"), QStringLiteral("6750"));
    // The splitter kept its distance from the bottom edge.
    QCOMPARE(s.GetSetting("Settings", "ChatHlimit"), QString::number(4000 - 750));
}

void tst_frmChat::piecesStayInsideAndApartAtAnySize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("smallest") << QSize(417, 300);
    QTest::newRow("wide") << QSize(900, 320);
    QTest::newRow("tall") << QSize(420, 700);
    QTest::newRow("large") << QSize(1000, 750);
}

void tst_frmChat::piecesStayInsideAndApartAtAnySize()
{
    QFETCH(QSize, size);
    frmChat *w = openBob();
    w->resize(size);
    // The resize may be applied later, so the test waits for the size and for the edit box to fit
    // inside.
    QTRY_COMPARE(w->size(), size);
    QTRY_COMPARE(w->rtfmesSend->geometry().bottom() < w->height(), true);
    const QRect window = w->rect();
    const QList<QPair<const char *, QWidget *>> pieces = {
        {"conversation", w->rtfMesreceive},
        {"tool bar", w->imgChatTools[0]->parentWidget()},
        {"edit box", w->rtfmesSend},
        {"send", w->cmdSend},
        {"peer name", w->lblChatUser},
        {"typing notice", w->lblstatus},
        {"close", w->imgClose},
        {"minimise", w->imgMinimize}};
    // Every piece must be visible, non-empty and wholly inside the window.
    for (const auto &[name, piece] : pieces) {
        QVERIFY2(piece->isVisible(), name);
        QVERIFY2(!piece->geometry().isEmpty(), name);
        QVERIFY2(window.contains(piece->geometry()), name);
    }
    // What the user works with never lies over another piece.
    for (qsizetype i = 0; i < 5; ++i) {
        for (qsizetype j = i + 1; j < 5; ++j) {
            QVERIFY2(
                !pieces[i].second->geometry().intersects(pieces[j].second->geometry()),
                qPrintable(QStringLiteral("%1 over %2").arg(pieces[i].first, pieces[j].first)));
        }
    }
    // Top to bottom: conversation, tool bar, edit box; Send right of the edit box.
    const QRect tools = pieces[1].second->geometry();
    QVERIFY(w->rtfMesreceive->geometry().bottom() < tools.top());
    QVERIFY(tools.bottom() < w->rtfmesSend->geometry().top());
    QVERIFY(w->rtfmesSend->geometry().right() < w->cmdSend->geometry().left());
    // The boxes take what the window gains; the panel with the name stays at the right.
    const int margin = w->width() - w->rtfMesreceive->geometry().right();
    QVERIFY2(margin < 80, qPrintable(QString::number(margin)));
    QVERIFY(w->lblChatUser->geometry().left() > w->rtfMesreceive->geometry().right());
    QVERIFY(w->width() - w->lblChatUser->geometry().right() < 40);
    QVERIFY(w->height() - w->rtfmesSend->geometry().bottom() < 80);
}

void tst_frmChat::sideCaptionKeepsBlanksAndElides_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("elided");
    QTest::newRow("blank kept") << QStringLiteral("Bob marsh") << false;
    QTest::newRow("too long") << QStringLiteral("Bartholomew Fitzgerald-Montgomery of Kent")
                              << true;
}

void tst_frmChat::sideCaptionKeepsBlanksAndElides()
{
    QFETCH(QString, name);
    QFETCH(bool, elided);
    frmChat *w = openBob();
    w->SetWindowTitle(name);
    QLabel *side = w->lblChatUser;
    // The letters as the user sees them: bands of rows with white ink.
    const QImage shot = w->grab(side->geometry()).toImage();
    QList<QPair<int, int>> bands; // first and last row of each letter
    for (int y = 0; y < shot.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < shot.width() && !ink; ++x)
            ink = qGray(shot.pixel(x, y)) > 200;
        // A gap of one or more rows since the last band starts a new band; otherwise the current
        // band grows.
        if (ink && (bands.isEmpty() || bands.last().second < y - 1))
            bands.append({y, y});
        else if (ink)
            bands.last().second = y;
    }
    const int line = side->fontMetrics().lineSpacing();
    // The number of whole lines the label's height can hold.
    const int lines = side->height() / line;
    QVERIFY2(bands.size() > 3, qPrintable(QString::number(bands.size())));
    // Everything shown fits the panel.
    QVERIFY(bands.last().second < side->height());
    if (elided) {
        QCOMPARE(side->toolTip(), name);
        // An elided name puts the full name in the tool tip and shows no more letters than the
        // panel has lines.
        QVERIFY(bands.size() <= lines);
        return;
    }
    QVERIFY(side->toolTip().isEmpty());
    // One band a letter, and a whole empty line where the name has its blank.
    QCOMPARE(bands.size(), 8);
    int widest = 0;
    // The widest gap between neighbouring bands must exceed one line spacing, which only the
    // blank's empty line produces.
    for (qsizetype i = 1; i < bands.size(); ++i)
        widest = qMax(widest, bands[i].first - bands[i - 1].second);
    QVERIFY2(widest > line, qPrintable(QStringLiteral("%1 <= %2").arg(widest).arg(line)));
}

void tst_frmChat::lengthLimit_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("sent");
    // 16384 characters is the longest message that still goes; one more is refused.
    QTest::newRow("16384 go") << 16384 << true;
    QTest::newRow("16385 refused") << 16385 << false;
}

void tst_frmChat::lengthLimit()
{
    QFETCH(int, length);
    QFETCH(bool, sent);
    frmChat *w = openBob();
    w->rtfmesSend->setText(QString(length, QLatin1Char('a')));
    w->cmdSend_Click();
    if (sent) {
        // A long message goes out in several CHT records, and the last one carries "end" in f6.
        QTRY_VERIFY(!mBob->records("CHT").isEmpty() && mBob->records("CHT").last().f6 == "end");
        QString whole;
        for (const MessageRecord &r : mBob->records("CHT"))
            whole += r.f1;
        QTextDocument doc;
        RtfReader::read(doc, whole.toLatin1());
        QCOMPARE(doc.toPlainText(), QString(length, QLatin1Char('a')));
        QVERIFY(w->rtfmesSend->Text().isEmpty());
        QVERIFY(mA->copy->prompt().shown().isEmpty());
    } else {
        // A refused message shows one prompt with the dialog's title. It keeps the whole text,
        // puts nothing in the conversation and sends nothing.
        QCOMPARE(mA->copy->prompt().texts(), QStringList{"Message length exceeds"});
        QCOMPARE(mA->copy->prompt().shown().first().title, QStringLiteral("Send Chat Message"));
        QCOMPARE(w->rtfmesSend->Text().size(), length);
        QVERIFY(w->rtfMesreceive->Text().isEmpty());
        // flush makes sure nothing is still on its way before the absence of CHT records is
        // checked.
        QVERIFY(mBob->flush(*mA));
        QVERIFY(mBob->records("CHT").isEmpty());
    }
}

void tst_frmChat::enterSendsUnlessAllowEnter()
{
    frmChat *w = openBob();
    QTest::keyClicks(w->rtfmesSend, "hi");
    QTest::keyClick(w->rtfmesSend, Qt::Key_Return);
    QTRY_COMPARE(mBob->records("CHT").size(), 1);
    QVERIFY(w->rtfmesSend->Text().isEmpty());
    // A sent message is echoed into the conversation under the sender's own header.
    QCOMPARE(w->rtfMesreceive->Text(), QStringLiteral("Alice says\r\nhi\r\n"));

    // With AllowEnter checked, Return inserts a line break instead of sending.
    w->ChkAllowEnter->click();
    QTest::keyClicks(w->rtfmesSend, "one");
    QTest::keyClick(w->rtfmesSend, Qt::Key_Return);
    QTest::keyClicks(w->rtfmesSend, "two");
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("one\r\ntwo"));
    QVERIFY(mBob->flush(*mA));
    QCOMPARE(mBob->records("CHT").size(), 1);

    // Line breaks around the message go, those inside stay; breaks alone send nothing.
    w->rtfmesSend->setText("\r\n\r\nthree\r\nfour\r\n");
    w->cmdSend_Click();
    QTRY_COMPARE(mBob->records("CHT").size(), 2);
    QVERIFY(w->rtfMesreceive->Text().endsWith("Alice says\r\nthree\r\nfour\r\n"));
    w->rtfmesSend->setText("\r\n\r\n");
    w->cmdSend_Click();
    // A message of line breaks alone sends nothing and leaves the caret at the start.
    QCOMPARE(w->rtfmesSend->SelStart(), 0);
    QVERIFY(mBob->flush(*mA));
    QCOMPARE(mBob->records("CHT").size(), 2);
}

void tst_frmChat::typingNoticeGoesOncePerBurst()
{
    frmChat *w = openBob();
    QTest::keyClicks(w->rtfmesSend, "hello");
    QTRY_COMPARE(mBob->records("STA").size(), 1);
    const MessageRecord first = mBob->records("STA").first();
    // The first key of a burst sends a notice with f1 "1" and the user's name in f4 and f5, and
    // starts the one-second timer.
    QCOMPARE(first.f1, QStringLiteral("1"));
    QCOMPARE(first.f4, QStringLiteral("ALICE"));
    QCOMPARE(first.f5, QStringLiteral("ALICE")); // the display name as stored
    QVERIFY(w->tmrWatch->isActive());
    QCOMPARE(w->tmrWatch->interval(), 1000);

    // The timer's handler is called directly, one call per second.
    w->tmrWatch_Timer();
    QTest::keyClicks(w->rtfmesSend, " more"); // keys while counting send nothing
    w->tmrWatch_Timer();
    QVERIFY(mBob->flush(*mA));
    QCOMPARE(mBob->records("STA").size(), 1);
    // Keys typed between the ticks restart nothing: the third tick still ends the burst with "0"
    // and stops the timer.
    w->tmrWatch_Timer(); // the third second
    QTRY_COMPARE(mBob->records("STA").size(), 2);
    QCOMPARE(mBob->records("STA").last().f1, QStringLiteral("0"));
    QVERIFY(!w->tmrWatch->isActive());

    // The next key starts a new burst; a send ends it without "0".
    QTest::keyClick(w->rtfmesSend, Qt::Key_X);
    QTRY_COMPARE(mBob->records("STA").size(), 3);
    // Sending stops the timer, and no "0" notice follows it.
    w->cmdSend_Click();
    QVERIFY(!w->tmrWatch->isActive());
    QTRY_COMPARE(mBob->records("CHT").size(), 1);
    QCOMPARE(mBob->records("STA").size(), 3);
}

void tst_frmChat::peerTypingNoticeNamesHim()
{
    frmChat *w = openBob();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // What the user sees where the notice goes: the pixels the screen shows.
    const auto notice = [w] {
        const QRect at = w->lblstatus->geometry();
        // The screen's pixels where the notice label sits, grabbed through the window, so they
        // match what is drawn on the screen.
        return w->screen()
            ->grabWindow(w->winId(), at.x(), at.y(), at.width(), at.height())
            .toImage();
    };
    QTRY_VERIFY(!notice().isNull());
    // The empty notice area serves as the baseline for counting letters.
    const QImage quiet = notice();
    // The white letters that stand out of the dark strip under them: pixels
    // clearly brighter than what was there. White drawn on a light ground,
    // where nobody could read it, does not count.
    const auto letters = [&quiet](const QImage &now) {
        int n = 0;
        for (int y = 0; y < now.height(); ++y)
            for (int x = 0; x < now.width(); ++x)
                n += qGray(now.pixel(x, y)) - qGray(quiet.pixel(x, y)) > 100;
        return n;
    };
    MessageRecord r = mBob->record("STA");
    r.f1 = "1";
    mBob->sendRecord(r, mA->copy->address());
    QTRY_COMPARE(w->lblstatus->text(), QStringLiteral("Bob is typing Messsage"));
    // More than 50 brightened pixels means the notice is visible, not merely set.
    QTRY_VERIFY2(letters(notice()) > 50, qPrintable(QString::number(letters(notice()))));
    r.f1 = "0";
    mBob->sendRecord(r, mA->copy->address());
    QTRY_VERIFY(w->lblstatus->text().isEmpty());
    // With the notice cleared, no pixel stands out from the baseline.
    QTRY_COMPARE(letters(notice()), 0);
}

void tst_frmChat::receivedMessagesShowUnderHeaderWithPictures()
{
    // Bob's first message opens the window. Its RTF holds an emoticon code and HTML-like text.
    mBob->chat(*mA, "{\\rtf1{\\fonttbl{\\f0 Tahoma;}}\\f0\\b hello :-) <b>x</b>\\par}");
    QTRY_VERIFY(mA->window(kBob));
    frmChat *w = mA->window(kBob);
    QTRY_VERIFY(!w->rtfMesreceive->Text().isEmpty());
    QVERIFY(w->isVisible());
    const QTextDocument &doc = *w->rtfMesreceive->document();
    const QTextBlock header = doc.begin();
    QCOMPARE(header.text(), QStringLiteral("Bob@pc1 says"));
    const QTextCharFormat hf = header.begin().fragment().charFormat();
    // The header is dark blue, bold and 8 point.
    QCOMPARE(hf.foreground().color(), QColor(0, 0, 91));
    QVERIFY(hf.fontWeight() >= QFont::Bold);
    QCOMPARE(hf.fontPointSize(), 8.0);
    const QTextBlock body = header.next();
    // The body is indented 200 units, which is 200 / 15 px.
    QCOMPARE(body.blockFormat().leftMargin(), 200 / 15.0);
    // The code became a picture; markup of other kinds stays text.
    QCOMPARE(w->rtfMesreceive->Text(), QStringLiteral("Bob@pc1 says\r\nhello \xFFFC <b>x</b>\r\n"));
    // The pending message data is emptied once shown.
    QVERIFY(w->mMsgData.isEmpty());
}

void tst_frmChat::longWordWrapsAndLeavesWhole()
{
    // This option switches the day log on, as in the other tests that set it to logging ? 1 : 0.
    UserOptForm(mA->ctx()).ChkGenOpt[3].Value = 1;
    QString word;
    // 3000 letters with no blank, so wrapping has to break inside the word.
    for (int i = 0; i < 3000; ++i)
        word += QChar(u'a' + i % 26);
    mBob->chat(*mA, "{\\rtf1{\\fonttbl{\\f0 Tahoma;}}\\f0 " + word + " end\\par}");
    QTRY_VERIFY(mA->window(kBob));
    frmChat *w = mA->window(kBob);
    QTRY_VERIFY(w->rtfMesreceive->toPlainText().contains(QStringLiteral("end")));
    // Shown in the width of the box, line under line.
    QVERIFY(w->rtfMesreceive->document()->size().width() <= w->rtfMesreceive->viewport()->width());
    QVERIFY(w->rtfMesreceive->document()->size().height() > 20 * w->fontMetrics().height());
    // Whatever leaves the box, copied or logged, holds the word whole.
    w->rtfMesreceive->selectAll();
    RichTextBox copy;
    // Copying the selection as RTF into another box must give the word back without the breaks
    // that wrapping inserted.
    copy.setSelRTF(w->rtfMesreceive->SelRTF());
    QVERIFY(copy.Text().contains(word + " end"));
    // The QPointer lets the test see the window deleted after closing, which is when the
    // conversation reaches the log.
    QPointer<frmChat> gone = w;
    w->close();
    QTRY_VERIFY(gone.isNull());
    QVERIFY(logText().contains(word + " end"));
}

void tst_frmChat::messageThatLostItsLastPieceStillShows()
{
    // The first message arrives without its closing piece (false). It must still be shown, before
    // the second, complete message.
    mBob->chat(*mA, "{\\rtf1 first part", false);
    mBob->chat(*mA, "{\\rtf1 second\\par}");
    QTRY_VERIFY(mA->window(kBob) && mA->window(kBob)->rtfMesreceive->Text().count(" says") == 2);
    const QString text = mA->window(kBob)->rtfMesreceive->Text();
    QVERIFY(text.indexOf("first part") < text.indexOf("second"));
}

void tst_frmChat::pictureBombStaysUnderItsBounds()
{
    // Message after message of large pictures, all different: each message shows at
    // most a few, the window at most its bound; the rest are placeholders.
    constexpr qint64 each = 1024 * 1024;
    // How many 1024x1024 pictures one message read may show, and how many the window may show in
    // total.
    const int perMessage = int(RtfLimits().maxPicturePixelsPerRead / each);
    const int perWindow = int(RichTextDocument::DefaultPicturePixels / each);
    frmChat *w = openBob();
    int n = 0;
    for (int message = 1; message <= 6; ++message) {
        QByteArray rtf = "{\\rtf1 ";
        // Each message carries two distinct pictures beyond the per-message limit, so at least two
        // per message become placeholders.
        for (int i = 0; i < perMessage + 2; ++i)
            rtf += PictureCensus::pict(PictureCensus::square(1024, n++));
        w->mMsgData = QString::fromLatin1(rtf + " bomb " + QByteArray::number(message) + "\\par}");
        w->SetChatMsg();
        const PictureCensus census(*w->rtfMesreceive->document());
        // After message m, the real pictures are min(m * perMessage, perWindow); every other
        // picture counts as a placeholder.
        QCOMPARE(census.real, qMin(message * perMessage, perWindow));
        QCOMPARE(census.real + census.placeholders, message * (perMessage + 2));
        QVERIFY(census.pixels <= RichTextDocument::DefaultPicturePixels);
        QVERIFY(w->rtfMesreceive->Text().endsWith(" bomb " + QString::number(message) + "\r\n"));
    }
}

void tst_frmChat::floodReachesWindowAndLogInOrder_data()
{
    QTest::addColumn<bool>("logging");
    QTest::newRow("logging") << true;
    QTest::newRow("no logging") << false;
}

void tst_frmChat::floodReachesWindowAndLogInOrder()
{
    // A burst of long messages, far more than the box keeps, sent without a
    // pause: the box shows the newest of them in order and no more than its
    // bound, and the log (when on) holds every message once, in order.
    QFETCH(bool, logging);
    UserOptForm(mA->ctx()).ChkGenOpt[3].Value = logging ? 1 : 0;
    constexpr int count = 300;
    // " lorem ipsum dolor" is 18 characters, so each message carries 7920 characters of filler.
    // 300 messages is far more than the box keeps.
    const QString filler = QString(" lorem ipsum dolor").repeated(440);
    const auto message = [](int i) {
        // Zero-padded to four digits, as "<0001>", so no tag is part of another.
        return QStringLiteral("<%1>").arg(i, 4, 10, QChar('0'));
    };
    for (int i = 1; i <= count; ++i)
        mBob->chat(*mA, "{\\rtf1 " + message(i) + filler + "\\par}");
    QTRY_VERIFY_WITH_TIMEOUT(mA->window(kBob) &&
                                 mA->window(kBob)->rtfMesreceive->Text().contains(message(count)),
                             20000);
    frmChat *w = mA->window(kBob);
    const QString shown = w->rtfMesreceive->Text();
    // The box keeps no more than the backlog's character bound.
    QVERIFY(w->rtfMesreceive->document()->characterCount() <= ConversationBacklog::kMaxCharacters);
    // Nor does it keep what it dropped as steps to undo.
    QVERIFY(!w->rtfMesreceive->document()->isUndoAvailable());
    QVERIFY(!shown.contains(message(1)));
    int at = 0;
    int first = count;
    // Walks back from the newest message while each older one is still shown, to find the oldest
    // kept.
    while (first > 1 && shown.contains(message(first - 1)))
        --first;
    for (int i = first; i <= count; ++i) {
        const int next = shown.indexOf(message(i));
        QVERIFY2(next >= at, qPrintable(message(i)));
        at = next;
    }
    // More than ten of the newest messages must remain.
    QVERIFY(count - first > 10);

    // Closing with "End" writes the log; settleWrites waits until the file queue has written it.
    w->closeWithTag("End");
    mA->copy->settleWrites();
    QFile file(mA->logFolder + QLatin1Char('/') +
               ChatLogFile::FileName(mA->ctx().clock().now().date()));
    QCOMPARE(file.exists(), logging);
    if (!logging)
        return;
    QVERIFY(file.open(QIODevice::ReadOnly));
    QTextDocument doc;
    RtfLimits limits;
    // The reader's input limit is raised to the file's size, so the long log is read whole.
    limits.maxInputBytes = file.size();
    RtfReader::read(doc, file.readAll(), limits);
    const QString log = doc.toPlainText();
    at = 0;
    for (int i = 1; i <= count; ++i) {
        const int next = log.indexOf(message(i));
        // Every message appears in the log exactly once and after the one before it.
        QVERIFY2(next >= at && log.count(message(i)) == 1, qPrintable(message(i)));
        at = next;
    }
    QVERIFY(log.startsWith("Entry Time : #"));
}

namespace {

// A flood message of about 1,500 characters with the formats a peer sends:
// fonts, sizes, colours, styles, an emoticon, a picture of its own, a second
// paragraph, characters outside the code page, a long word. <NNNN> numbers it.
QString floodMessage(int i)
{
    // A 3x2 PNG as hex, for the \pngblip picture. It is built once, on first use.
    static const QByteArray png = [] {
        QImage dot(3, 2, QImage::Format_RGB32);
        dot.fill(QColor(10, 120, 200));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        dot.save(&out, "PNG");
        return out.data().toHex();
    }();
    QString body;
    // The six kinds of body rotate with i, so every kind recurs throughout the flood.
    switch (i % 6) {
    case 0:
        body = "\\b bold\\b0  and \\i italic\\i0  :-) ";
        break;
    case 1:
        body = "\\cf1 red\\cf2  blue\\cf0  \\ul under\\ulnone  \\strike gone\\strike0 ";
        break;
    case 2:
        body = "\\f1\\fs28 Courier \\u915?\\u955?\\u974? \\u26085?\\tab tab\\line line\\f0\\fs20 ";
        break;
    case 3:
        body = "{\\pict\\pngblip " + QString::fromLatin1(png) + "} picture ;-) ";
        break;
    case 4:
        body = QString(100, QLatin1Char('w')) + " \\par\\pard\\li400 second paragraph ";
        break;
    default:
        body = "\\'e9t\\'e9 caf\\'e9 \\{braces\\} back\\\\slash :( ";
        break;
    }
    // The header declares the fonts and colours the bodies use. 80 fillers of 18 characters (1440)
    // bring the message to about 1500 characters.
    return QStringLiteral("{\\rtf1{\\fonttbl{\\f0 Tahoma;}{\\f1 Courier New;}}"
                          "{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue255;}"
                          "\\f0\\fs20 <%1> ")
               .arg(i, 4, 10, QLatin1Char('0')) +
           body + QStringLiteral(" lorem ipsum dolor").repeated(80) + QStringLiteral("\\par}");
}

} // namespace

void tst_frmChat::floodDayLogKeepsItsBytesAndTheUsersTurn()
{
    // A logged conversation through every way a flood goes to the day log:
    // messages shown one by one until the box trims its oldest; then, while
    // a record waits, a backlog past its bound whose oldest leave unshown
    // (the box logged and emptied first, more of them than a box holds);
    // the user's own message in the middle of it; and the close. The log is
    // compared with the bytes this conversation has always made (kept as a
    // golden file), and the user's message comes after everything the peer
    // sent before it, in the box and in the log.
    UserOptForm(mA->ctx()).ChkGenOpt[3].Value = 1;
    frmChat *w = openBob();
    QVERIFY(w);
    const auto tag = [](int i) {
        return QStringLiteral("<%1>").arg(i, 4, 10, QChar('0'));
    };
    int next = 1;
    // Messages 1 to 200 are shown one by one, which is enough for the box to begin trimming its
    // oldest.
    for (; next <= 200; ++next) {
        w->mMsgData = floodMessage(next);
        w->SetChatMsg();
    }
    // Bob's typing notice waits in the copy's queue while the rest comes.
    QVERIFY(recordWaits());
    for (; next <= 600; ++next) {
        w->mMsgData = floodMessage(next);
        w->SetChatMsg();
    }
    const int lastBeforeSend = next - 1;
    // Message 600 is not in the box yet, which shows it waits in the backlog.
    QVERIFY(!w->rtfMesreceive->Text().contains(tag(lastBeforeSend)));
    const QString own = QStringLiteral("My own turn");
    w->rtfmesSend->setText(own);
    // Sending first brings the waiting messages into the box, so the user's text comes after
    // message 600.
    w->cmdSend_Click();
    const QString box = w->rtfMesreceive->Text();
    QVERIFY(box.contains(tag(lastBeforeSend)));
    QVERIFY(box.indexOf(tag(lastBeforeSend)) < box.indexOf(own));
    for (; next <= 620; ++next) {
        w->mMsgData = floodMessage(next);
        w->SetChatMsg();
    }
    w->closeWithTag("End");

    mA->copy->settleWrites();
    const QByteArray written = GoldenFile::read(
        mA->logFolder + QLatin1Char('/') + ChatLogFile::FileName(mA->ctx().clock().now().date()));
    QTextDocument read;
    RtfLimits limits;
    limits.maxInputBytes = written.size();
    RtfReader::read(read, written, limits);
    const QString log = read.toPlainText();
    int at = 0;
    for (int i = 1; i < next; ++i) {
        const int found = log.indexOf(tag(i));
        QVERIFY2(found >= at && log.count(tag(i)) == 1, qPrintable(tag(i)));
        at = found;
        // The user's message must follow message 600 in the log, and message 601 is then searched
        // for after it.
        if (i == lastBeforeSend) {
            QVERIFY(log.indexOf(own) > found);
            at = int(log.indexOf(own));
        }
    }
    QCOMPARE(log.count(own), 1);

    // The written log must match the stored golden bytes exactly.
    VELMORA_COMPARE_GOLDEN(written, QStringLiteral(CHAT_GOLDEN_DIR "/flood-day-log.rtf"));
}

void tst_frmChat::backlogKeepsTheNewestWithinItsBound()
{
    ConversationBacklog backlog;
    const qsizetype third = ConversationBacklog::kMaxCharacters / 3;
    QVERIFY(backlog.add({"a", QString(third, 'a')}).isEmpty());
    QVERIFY(backlog.add({"b", QString(third, 'b')}).isEmpty());
    // Three messages fit, since 3 * third - 10 is within the bound. The fourth pushes the total
    // over, so the oldest ("a") is dropped, and b, c and d fit again.
    QVERIFY(backlog.add({"c", QString(third - 10, 'c')}).isEmpty());
    QList<ConversationBacklog::Message> dropped = backlog.add({"d", QString(third, 'd')});
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(dropped[0].header, "a");
    // A message larger than the bound still stays, alone.
    dropped = backlog.add({"e", QString(ConversationBacklog::kMaxCharacters * 2, 'e')});
    QCOMPARE(dropped.size(), 3);
    QCOMPARE(dropped[0].header + dropped[1].header + dropped[2].header, "bcd");
    // takeAll hands over what is left and empties the backlog, leaving its character count at
    // zero.
    const QList<ConversationBacklog::Message> rest = backlog.takeAll();
    QCOMPARE(rest.size(), 1);
    QCOMPARE(rest[0].header, "e");
    QVERIFY(backlog.isEmpty());
    QCOMPARE(backlog.characters(), 0);
}

void tst_frmChat::backlogIsShownASliceAtATime()
{
    // Messages that collected while records waited go into the box in
    // slices: the window comes round to other work (a key, a repaint, the
    // next record) before the last of them is in, and they end up whole and
    // in order.
    frmChat *w = openBob();
    QVERIFY(w);
    const auto message = [](int i) {
        return QStringLiteral("<%1>").arg(i, 4, 10, QChar('0'));
    };
    // Bob's typing notice waits in the copy's queue while the messages come.
    QVERIFY(recordWaits());
    constexpr int count = 100;
    // 18 * 110 = 1980 characters of filler per message.
    const QString filler = QString(" lorem ipsum dolor").repeated(110);
    for (int i = 1; i <= count; ++i) {
        w->mMsgData = "{\\rtf1 " + message(i) + filler + "\\par}";
        w->SetChatMsg();
    }
    QTextDocument &doc = *w->rtfMesreceive->document();
    // The block count before the backlog starts going into the box.
    const int before = doc.blockCount();
    QVERIFY(!w->rtfMesreceive->Text().contains(message(1)));

    QList<int> seen;
    QTimer other;
    // A zero-interval timer samples the block count each time the event loop turns. A sample
    // strictly between before and after shows the backlog went in over more than one pass.
    QObject::connect(&other, &QTimer::timeout, [&] { seen.append(doc.blockCount()); });
    other.start(0);
    QTRY_VERIFY_WITH_TIMEOUT(w->rtfMesreceive->Text().contains(message(count)), 10000);
    other.stop();
    const int after = doc.blockCount();
    QVERIFY(std::any_of(seen.begin(), seen.end(),
                        [&](int blocks) { return blocks > before && blocks < after; }));
    const QString shown = w->rtfMesreceive->Text();
    int at = 0;
    for (int i = 1; i <= count; ++i) {
        const int next = shown.indexOf(message(i));
        QVERIFY2(next >= at && shown.count(message(i)) == 1, qPrintable(message(i)));
        at = next;
    }
}

void tst_frmChat::scrollBarComesOnlyWithTextThatNeedsIt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scrolls"); // -1: either, as long as it matches the text's height
    QString word;
    // 16384 letters without a blank, the longest message the window lets out.
    for (int i = 0; i < 16384; ++i)
        word += QChar('a' + i % 26);
    QTest::newRow("short") << "a few words" << 0;
    QTest::newRow("long word") << word << 1;
    QTest::newRow("many words") << QString("many words ").repeated(1500) << 1;
    // Lengths around the box's height, where a guess of the height can err either way.
    for (int n = 300; n <= 2100; n += 300)
        QTest::addRow("%d letters", n) << QString("x").repeated(n) << -1;
}

void tst_frmChat::scrollBarComesOnlyWithTextThatNeedsIt()
{
    // Whatever the box guessed before laying the text out, it ends with the
    // scroll bar exactly when the text is taller than the box, and the text
    // wrapped within the width left beside it.
    QFETCH(QString, text);
    frmChat *w = openBob();
    // A fixed window size makes the box's height the same for every row.
    w->resize(420, 340);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->mMsgData = "{\\rtf1 " + text + "\\par}";
    w->SetChatMsg();
    RichTextBox &box = *w->rtfMesreceive;
    QCOMPARE(box.verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    const bool taller = box.document()->size().height() > box.viewport()->height();
    // The scroll bar is visible exactly when the laid-out text is taller than the viewport.
    QCOMPARE(box.verticalScrollBar()->isVisibleTo(&box), taller);
    QFETCH(int, scrolls);
    if (scrolls >= 0)
        QCOMPARE(taller, scrolls == 1);
    QVERIFY(box.document()->size().width() <= box.viewport()->width());
    // The text is laid out in the viewport's width, which is the width left beside the scroll bar
    // when it shows.
    QCOMPARE(box.document()->textWidth(), qreal(box.viewport()->width()));
}

void tst_frmChat::emptiedTypingBoxKeepsTheChatFont()
{
    SettingsStore &s = mA->ctx().settings();
    s.SaveSetting("ChatFont", "Name", "Courier");
    // 255 is red by the same red + 256 * green rule.
    s.SaveSetting("ChatFont", "Color", "255"); // red
    frmChat *w = openBob();
    QTest::keyClicks(w->rtfmesSend, "first");
    // Ctrl+A then Delete empties the box; the typing format must survive the empty box.
    QTest::keyClick(w->rtfmesSend, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w->rtfmesSend, Qt::Key_Delete);
    QVERIFY(w->rtfmesSend->Text().isEmpty());
    // A click into the emptied box changes nothing of that.
    QTest::mouseClick(w->rtfmesSend->viewport(), Qt::LeftButton);
    QTest::keyClicks(w->rtfmesSend, "second");
    w->cmdSend_Click();

    QTRY_COMPARE(mBob->records("CHT").size(), 1);
    QTextDocument sent;
    RtfReader::read(sent, mBob->records("CHT").first().f1.toLatin1());
    QCOMPARE(sent.toPlainText(), QStringLiteral("second"));
    const QTextCharFormat f = sent.begin().begin().fragment().charFormat();
    // The first fragment of the sent RTF must still carry the chat font's family and colour.
    QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Courier"));
    QCOMPARE(f.foreground().color(), QColor(Qt::red));
}

void tst_frmChat::peerLeavingAndReturningShowsStatusLines_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QString>("state");
    QTest::newRow("logged off") << false << "Logged Off";
    QTest::newRow("filtered out") << true << "Filtered Out";
}

void tst_frmChat::peerLeavingAndReturningShowsStatusLines()
{
    QFETCH(bool, filtered);
    QFETCH(QString, state);
    frmChat *w = openBob();
    // The peer comes back to a window without conversation: no line.
    w->MakeOnline(true, false);
    QVERIFY(w->rtfMesreceive->Text().isEmpty());

    // The time is read before closing; the status line must show this same text.
    const QString time = SystemTimeText(mA->ctx().clock().now().time());
    w->mbolFilter = filtered;
    // A "Logout" close keeps the window open and offline. It adds a status line whose state
    // depends on mbolFilter.
    w->closeWithTag("Logout");
    QVERIFY(w->isVisible());
    QCOMPARE(w->rtfMesreceive->Text(), "----- Bob@pc1 " + state + " : " + time + " -----\r\n");
    QCOMPARE(w->rtfMesreceive->document()->begin().blockFormat().leftMargin(), 200 / 15.0);
    // The Send button now shows the peer and the state on two lines, with no icon. The seal and
    // AllowEnter boxes are disabled.
    QCOMPARE(w->cmdSend->text(), "Bob@pc1\n" + state);
    QVERIFY(w->cmdSend->icon().isNull());
    QVERIFY(!w->chkSeal->isEnabled() && !w->ChkAllowEnter->isEnabled());
    QVERIFY(!w->mbolConnect);

    // Offline: sending, Enter and the labels do nothing.
    w->rtfmesSend->setText("hi");
    w->cmdSend_Click();
    w->lblSeal_Click();
    w->lblAllowEnter_Click();
    QVERIFY(!w->chkSeal->isChecked() && !w->ChkAllowEnter->isChecked());
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("hi"));

    // Back on line: the window is live again and says so.
    w->MakeOnline(true, false);
    QVERIFY(w->rtfMesreceive->Text().endsWith("----- Bob@pc1 Logged On : " + time + " -----\r\n"));
    QVERIFY(w->cmdSend->text().isEmpty() && w->chkSeal->isEnabled());
    QVERIFY(mBob->flush(*mA));
    QVERIFY(mBob->records("CHT").isEmpty());
}

void tst_frmChat::longNameIsShortenedOnTheSendButton()
{
    frmChat *w = openBob();
    w->show();
    const QString name = QStringLiteral("Christina Montgomery-Whitfield");
    (*mA->ctx().Users.find(mBob->ip()))->setNickName(name);
    w->closeWithTag("Logout");
    const QStringList lines = w->cmdSend->text().split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 2);
    // The name keeps its start and ends in "…"; both lines fit the button.
    QVERIFY2(lines[0].startsWith(QStringLiteral("Chr")) && lines[0].endsWith(QChar(0x2026)),
             qPrintable(lines[0]));
    QCOMPARE(lines[1], QStringLiteral("Logged Off"));
    const QFontMetrics metrics(w->cmdSend->font());
    for (const QString &line : lines)
        QVERIFY2(metrics.horizontalAdvance(line) < w->cmdSend->width() - 8, qPrintable(line));
    // The tool tip keeps the whole name, with a capital first letter and the rest in lower case,
    // followed by the state.
    QCOMPARE(w->cmdSend->toolTip(), QStringLiteral("Christina montgomery-whitfield Logged Off"));
    w->MakeOnline(true, false);
    QVERIFY(w->cmdSend->toolTip().isEmpty());
}

void tst_frmChat::userCloseLogsAndNextMessageOpensANewWindow()
{
    UserOptForm(mA->ctx()).ChkGenOpt[3].Value = 1;
    mBob->chat(*mA, "{\\rtf1 first\\par}");
    QTRY_VERIFY(mA->window(kBob) && !mA->window(kBob)->rtfMesreceive->Text().isEmpty());
    QPointer<frmChat> w = mA->window(kBob);
    // A user's close removes the window from ChatWindows at once and deletes it later. The log
    // gets a "Chat to :" entry with the conversation.
    w->close();
    QVERIFY(!mA->ctx().ChatWindows.contains(kBob));
    QTRY_VERIFY(w.isNull());
    const QString log = logText();
    QVERIFY(log.contains("Chat to : Bob@pc1"));
    QVERIFY(log.contains("first"));

    // The next message opens a fresh window, without the earlier conversation.
    mBob->chat(*mA, "{\\rtf1 second\\par}");
    QTRY_VERIFY(mA->window(kBob) && !mA->window(kBob)->rtfMesreceive->Text().isEmpty());
    QVERIFY(mA->window(kBob)->rtfMesreceive->Text().contains("second"));
    QVERIFY(!mA->window(kBob)->rtfMesreceive->Text().contains("first"));
}

void tst_frmChat::logLabelKeepsTheHostOfAPeerWhoLeft()
{
    UserOptForm(mA->ctx()).ChkGenOpt[3].Value = 1;
    mBob->chat(*mA, "{\\rtf1 bye\\par}");
    QTRY_VERIFY(mA->window(kBob) && !mA->window(kBob)->rtfMesreceive->Text().isEmpty());
    // A QUT record removes Bob from the user list. His window stays open and nothing is logged
    // until it closes.
    mBob->sendRecord(mBob->record("QUT"), mA->copy->address());
    QTRY_VERIFY(!mA->ctx().Users.contains(mBob->ip()));
    frmChat *w = mA->window(kBob);
    QVERIFY(w && w->isVisible()); // stays open, offline
    QVERIFY(logText().isEmpty());
    w->close();
    // The log label still names Bob's host, even though he is gone from the user list.
    QVERIFY(logText().contains("Chat to : Bob@pc1\n"));
}

void tst_frmChat::exitKeepsALiveWindow_data()
{
    QTest::addColumn<bool>("logging");
    QTest::newRow("logging") << true;
    QTest::newRow("no logging") << false;
}

void tst_frmChat::exitKeepsALiveWindow()
{
    QFETCH(bool, logging);
    UserOptForm(mA->ctx()).ChkGenOpt[3].Value = logging ? 1 : 0;
    frmChat *w = openBob();
    w->rtfMesreceive->setText("kept");
    // An "End" close with logging writes the conversation, empties the box and hides the window.
    // Without logging the window stays visible with its text. Either way the window stays
    // registered and its Tag is cleared.
    w->closeWithTag("End");
    QCOMPARE(mA->window(kBob), w);
    QCOMPARE(w->isVisible(), !logging);
    QCOMPARE(w->rtfMesreceive->Text().isEmpty(), logging);
    QCOMPARE(logText().contains("kept"), logging);
    QVERIFY(w->Tag.isEmpty());

    // Shown again, it is a working window.
    WindowRegistry::OpenChatWindow(mA->ctx(), "BOB", "PC1", mBob->ip());
    QVERIFY(w->isVisible());
}

void tst_frmChat::heldDayLogHoldsNeitherTheCloseNorTheEntries()
{
    // A backup tool holds today's log while two conversations are closed.
    UserOptForm(mA->ctx()).ChkGenOpt[3].Value = 1;
    QVERIFY(QDir().mkpath(mA->logFolder));
    // Holds today's log file open for as long as the holder lives.
    LockHolder holder(mA->logFolder + QLatin1Char('/') +
                      ChatLogFile::FileName(mA->ctx().clock().now().date()));
    QVERIFY(holder.held());
    for (const QString &talk : {QStringLiteral("first talk"), QStringLiteral("second talk")}) {
        frmChat *w = openBob();
        w->rtfMesreceive->setText(talk);
        QElapsedTimer took;
        took.start();
        w->close();
        // Each close must return within 500 ms even though the file is held.
        QVERIFY2(took.elapsed() < 500, qPrintable(QString::number(took.elapsed())));
    }
    // The entries wait in the file write queue, and no prompt is shown meanwhile.
    QVERIFY(!mA->ctx().fileWrites().idle());
    QCOMPARE(mA->copy->prompt().shown().size(), 0);

    // Once the file is released, both conversations are written, in the order they were closed.
    holder.release();
    const QString log = logText();
    QCOMPARE(log.count("Chat to : "), 2);
    QVERIFY(log.indexOf("first talk") >= 0);
    QVERIFY(log.indexOf("first talk") < log.indexOf("second talk"));
    QCOMPARE(mA->copy->prompt().shown().size(), 0);
}

void tst_frmChat::failedLogWriteIsReported_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("dayFile");
    // Two ways a log write fails: the parent folder is missing, or the day file exists but is not
    // rich text.
    QTest::newRow("parent folder missing") << "missing/logs" << QByteArray();
    QTest::newRow("day file not rich text") << "logs" << QByteArray("notes kept by hand\n");
}

void tst_frmChat::failedLogWriteIsReported()
{
    QFETCH(QString, folder);
    QFETCH(QByteArray, dayFile);
    const QString logs = mA->copy->root() + QLatin1Char('/') + folder;
    const QString day =
        logs + QLatin1Char('/') + ChatLogFile::FileName(mA->ctx().clock().now().date());
    if (!dayFile.isEmpty()) {
        QVERIFY(QDir().mkpath(logs));
        QFile f(day);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dayFile);
    }
    UserOptForm(mA->ctx()).ChkGenOpt[3].Value = 1;
    UserOptForm(mA->ctx()).txtLogPath.Text = logs;
    frmChat *w = openBob();
    w->rtfMesreceive->setText("lost");
    // Collects the warnings of the "velmora.chat" category issued during the close and the write.
    CategoryWarnings warnings("velmora.chat");
    w->close();
    mA->copy->settleWrites();
    QCOMPARE(warnings.lines().size(), 1);
    QVERIFY2(warnings.lines().first().startsWith("conversation not written to the day log: "),
             qPrintable(warnings.lines().first()));
    // The failure produces exactly one warning and one prompt.
    QCOMPARE(mA->copy->prompt().shown().size(), 1);
    QVERIFY(mA->copy->prompt().texts().first().startsWith("Write to log failed : "));
    QCOMPARE(mA->copy->prompt().shown().first().title, QStringLiteral("Velmora"));
    // An existing day file keeps its bytes untouched.
    if (!dayFile.isEmpty()) {
        QFile f(day);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), dayFile);
    }
}

void tst_frmChat::failedSendKeepsTheText()
{
    frmChat *w = openBob();
    // With the transport closed the send fails: a "Send error" prompt shows, the text stays in the
    // edit box and nothing reaches the conversation.
    mA->ctx().startForm->wnsTransfer()->close();
    w->rtfmesSend->setText("still here");
    w->cmdSend_Click();
    QCOMPARE(mA->copy->prompt().texts(), QStringList{"Send error"});
    QCOMPARE(w->rtfmesSend->Text(), QStringLiteral("still here"));
    QVERIFY(w->rtfMesreceive->Text().isEmpty());
}

void tst_frmChat::voiceTools_data()
{
    QTest::addColumn<VoiceCalls>("calls");
    QTest::addColumn<int>("tool");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("enabled");
    using Calls = VoiceCalls;
    // Each row lists the SetImageStatus calls made on the given tool, then the picture, tag and
    // enabled state expected after them.
    QTest::newRow("at load") << Calls{} << 7 << "VOICEOFF"
                             << "Off" << true;
    QTest::newRow("on") << Calls{{7, "On"}} << 7 << "VOICEON"
                        << "On" << true;
    // For tool 7, "Disabled" shows the disabled picture and disables the tool but keeps the "On"
    // tag. A later "Enabled" shows the picture of that tag again.
    QTest::newRow("disabled keeps the tag") << Calls{{7, "On"}, {7, "Disabled"}} << 7 << "VOICEDIS"
                                            << "On" << false;
    QTest::newRow("enabled returns to the tag")
        << Calls{{7, "On"}, {7, "Disabled"}, {7, "Enabled"}} << 7 << "VOICEON"
        << "On" << true;
    QTest::newRow("hands disabled is only a picture")
        << Calls{{8, "On"}, {8, "Disabled"}} << 8 << "HANDSOFF"
        << "On" << true;
    // A lower-case "on" is not recognised, so the tool stays off.
    QTest::newRow("letter case matters") << Calls{{9, "on"}} << 9 << "SPEAKOFF"
                                         << "Off" << true;
    QTest::newRow("speak enabled while off") << Calls{{9, "Off"}, {9, "Enabled"}} << 9 << "SPEAKOFF"
                                             << "Off" << true;
}

void tst_frmChat::voiceTools()
{
    QFETCH(VoiceCalls, calls);
    QFETCH(int, tool);
    frmChat *w = openBob();
    for (const auto &call : calls)
        w->SetImageStatus(call.first, call.second);
    QLabel *img = w->imgChatTools[tool];
    QFETCH(QString, picture);
    // The shown picture is compared pixel for pixel with the named art at the label's size.
    QCOMPARE(shown(img), ChatPictures::GetPicture(picture, img->size()).toImage());
    QTEST(w->toolTag(tool), "tag");
    QTEST(img->isEnabled(), "enabled");
    // Voice shows its two extra tools itself; nothing here does.
    QVERIFY(w->imgChatTools[8]->isHidden() && w->imgChatTools[9]->isHidden());
    QVERIFY(w->imgChatTools[3]->isHidden());
    QCOMPARE(w->imgChatTools[10]->toolTip(), QStringLiteral("Send file"));
}

void tst_frmChat::captionButtonsLightUpAndAct()
{
    QPointer<frmChat> w = openBob();
    QVERIFY(w);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(shown(w->imgClose), picture("CLOSE", w->imgClose));
    // Hovering the close button lights it; moving over minimise lights that one too.
    sendMouse(w->imgClose, QEvent::MouseMove);
    QCOMPARE(shown(w->imgClose), picture("CLOSEOVER", w->imgClose));
    sendMouse(w->imgMinimize, QEvent::MouseMove);
    QCOMPARE(shown(w->imgMinimize), picture("MINOVER", w->imgMinimize));
    // The panel around the buttons puts both back to plain.
    QLabel *panel = nullptr;
    for (QLabel *piece : w->findChildren<QLabel *>()) {
        // The panel is the label with "SIDE" art on the right half of the window.
        if (piece->property("art") == "SIDE" && piece->x() > w->width() / 2)
            panel = piece;
    }
    QVERIFY(panel);
    sendMouse(panel, QEvent::MouseMove);
    QCOMPARE(shown(w->imgClose), picture("CLOSE", w->imgClose));
    QCOMPARE(shown(w->imgMinimize), picture("MIN", w->imgMinimize));

    // A release on the minimise button minimises the window. A release on close then closes it,
    // deleted or hidden.
    sendMouse(w->imgMinimize, QEvent::MouseButtonRelease);
    QTRY_VERIFY(w->isMinimized());
    w->showNormal();
    sendMouse(w->imgClose, QEvent::MouseButtonRelease);
    QTRY_VERIFY(w.isNull() || !w->isVisible());
}

VELMORA_TEST(tst_frmChat)
#include "tst_frmChat.moc"
