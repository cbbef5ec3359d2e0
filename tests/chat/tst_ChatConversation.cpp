/*
 * Runs two ChatTestCopy instances, Alice as copy 2 and Bob as copy 3, each given only the other's
 * number, and drives their real frmChat windows through WindowRegistry. init waits until both
 * copies list two users, and cleanup destroys both, so every row starts fresh. Each row opens
 * Alice's window to Bob through aToB, types or clicks into it, then waits with QTRY macros for the
 * effect to reach the other side before comparing receive boxes, status labels and prompts.
 * Windows are held in QPointer, so a window that closes itself reads as null instead of dangling.
 */
#include "ChatTestCopy.h"

#include "chat/SystemTimeText.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfWriter.h"

#include "support/ScriptedPrompt.h"
#include "support/TestRegistry.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBlock>
#include <QtTest>

// Two copies on their own loopback addresses chat through their real windows.
class tst_ChatConversation : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void whatAEchoesIsWhatBShows();
    void sealedMessageStaysCoveredUntilOpened();
    void windowClosedRightAfterASendIsGone();

private:
    // Opens Alice's window to Bob and returns what mA->window gives for kConversationBob; the rows
    // check the result before using it.
    frmChat *aToB();

    // Recreated by init and destroyed by cleanup for each row, so no window, user list or option
    // carries from one row into the next.
    std::unique_ptr<ChatTestCopy> mA;
    std::unique_ptr<ChatTestCopy> mB;
};

namespace {

// Registry keys are NAME@MACHINE in upper case, while titles and headers use other casing.
const QString kAlice = QStringLiteral("ALICE@PC2");
const QString kConversationBob = QStringLiteral("BOB@PC3");

// The RTF of the message below the last header of a conversation.
QByteArray lastBody(const RichTextBox &box)
{
    // The scan keeps overwriting header, so with several messages only the last block ending in "
    // says" counts; without any header the result is empty, which the conversation row rejects.
    const QTextDocument &doc = *box.document();
    QTextBlock header;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.text().endsWith(QLatin1String(" says")))
            header = b;
    }
    if (!header.isValid())
        return {};
    const QTextBlock body = header.next();
    // The body is the block right after the header, written as RTF up to but not including its
    // closing block separator, hence length minus one.
    return RtfWriter::write(doc, body.position(), body.position() + body.length() - 1);
}

int pictures(const RichTextBox &box)
{
    // An emoticon code turned into a picture is one image fragment, so a count of 1 on each side
    // shows that ":-)" was replaced on both.
    int n = 0;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            n += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    }
    return n;
}

} // namespace

void tst_ChatConversation::init()
{
    mA = std::make_unique<ChatTestCopy>(2, "alice", "Alice", QList<int>{3});
    mB = std::make_unique<ChatTestCopy>(3, "bob", "", QList<int>{2});
    QVERIFY(mA->started && mB->started);
    // Waits up to five seconds until each copy lists two users, so no row starts before the copies
    // have found each other.
    QTRY_VERIFY_WITH_TIMEOUT(mA->ctx().Users.count() == 2 && mB->ctx().Users.count() == 2, 5000);
}

void tst_ChatConversation::cleanup()
{
    mA.reset();
    mB.reset();
}

frmChat *tst_ChatConversation::aToB()
{
    // Opens by user and machine name with Bob's loopback address, while the lookup afterwards uses
    // the combined key.
    WindowRegistry::OpenChatWindow(mA->ctx(), "BOB", "PC3", TestNetwork::address(3));
    return mA->window(kConversationBob);
}

void tst_ChatConversation::whatAEchoesIsWhatBShows()
{
    // Held so that a window that closes itself fails the row.
    const QPointer<frmChat> a = aToB();
    QVERIFY(a);
    QCOMPARE(a->windowTitle(), QStringLiteral("Bob@pc3 - Chat"));
    // Alice types in her own format, with an emoticon code.
    a->rtfmesSend->setSelBold(true);
    a->rtfmesSend->setSelItalic(true);
    a->rtfmesSend->setSelColor(QColor(0, 128, 0));
    a->rtfmesSend->setSelFontSize(14);
    QTest::keyClicks(a->rtfmesSend, "Hello Bob :-) see you");

    // Bob, whose window to her is open, sees her typing before the message comes.
    WindowRegistry::OpenChatWindow(mB->ctx(), "ALICE", "PC2", TestNetwork::address(2));
    const QPointer<frmChat> b = mB->window(kAlice);
    QVERIFY(b);
    // The status changes before Return is pressed; the ternary keeps the check from dereferencing
    // a window that has already closed.
    QTRY_COMPARE(b ? b->lblstatus->text() : QString(), QStringLiteral("Alice is typing Messsage"));
    QTest::keyClick(a->rtfmesSend, Qt::Key_Return);

    QTRY_VERIFY_WITH_TIMEOUT(b && !b->rtfMesreceive->Text().isEmpty(), 5000);
    // Once the message has arrived, the typing notice must be gone.
    QVERIFY(b->lblstatus->text().isEmpty());
    QCOMPARE(b->windowTitle(), QStringLiteral("Alice - Chat"));
    // Same plain text and same body RTF on both sides, so the sender's echo cannot drift from what
    // the receiver shows.
    QCOMPARE(b->rtfMesreceive->Text(), a->rtfMesreceive->Text());
    QCOMPARE(b->rtfMesreceive->document()->begin().text(), QStringLiteral("Alice says"));
    const QByteArray echoed = lastBody(*a->rtfMesreceive);
    QVERIFY(!echoed.isEmpty());
    QCOMPARE(lastBody(*b->rtfMesreceive), echoed);
    QCOMPARE(pictures(*a->rtfMesreceive), 1);
    QCOMPARE(pictures(*b->rtfMesreceive), 1);

    // One format for the whole message, the one Alice typed in.
    const QTextBlock body = b->rtfMesreceive->document()->begin().next();
    // The message block is indented by 200 / 15.0, about 13.33.
    QCOMPARE(body.blockFormat().leftMargin(), 200 / 15.0);
    for (auto it = body.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        QVERIFY(f.fontWeight() >= QFont::Bold);
        QVERIFY(f.fontItalic());
        QCOMPARE(f.fontPointSize(), 14.0);
        // Every fragment, the picture included, must keep weight, italic and size; only the
        // picture's colour is left unchecked.
        if (!f.isImageFormat())
            QCOMPARE(f.foreground().color(), QColor(0, 128, 0));
    }

    // Bob answers; the headers differ in look but not in name.
    QTest::keyClicks(b->rtfmesSend, "hi");
    // Bob sends through the button handler, not Return; Text joins Bob's header and his line with
    // CRLF.
    b->cmdSend_Click();
    QTRY_VERIFY_WITH_TIMEOUT(a && a->rtfMesreceive->Text().contains("Bob@pc3 says\r\nhi"), 5000);
    QCOMPARE(a->rtfMesreceive->Text(), b->rtfMesreceive->Text());
}

void tst_ChatConversation::sealedMessageStaysCoveredUntilOpened()
{
    UserOptForm(mA->ctx()).ChkGenOpt[2].Value = 1; // Alice wants receipts
    const QPointer<frmChat> a = aToB();
    QVERIFY(a);
    a->lblSeal_Click();
    QVERIFY(a->chkSeal->isChecked());
    a->rtfmesSend->setText("secret");
    a->cmdSend_Click();
    QVERIFY(!a->chkSeal->isChecked());

    // Bob's window is not opened by hand here; the incoming message has to open it.
    QTRY_VERIFY_WITH_TIMEOUT(mB->window(kAlice), 5000);
    const QPointer<frmChat> b = mB->window(kAlice);
    QTRY_VERIFY(b && b->rtfMesreceive->Text().contains("secret"));
    QVERIFY(b->cmdSeal->isVisible());
    // The cover button's top is aligned with the receive box's top.
    QCOMPARE(b->cmdSeal->geometry().top(), b->rtfMesreceive->geometry().top());
    // No receipt before the cover is opened: Bob's typing, sent after anything his
    // window could have sent on showing the message, reaches Alice first.
    QTest::keyClick(b->rtfmesSend, Qt::Key_X);
    QTRY_COMPARE(a ? a->lblstatus->text() : QString(), QStringLiteral("Bob is typing Messsage"));
    // Alice's prompt is still empty even though Bob's typing notice has already arrived.
    QVERIFY(mA->copy->prompt().shown().isEmpty());

    QVERIFY(b);
    b->cmdSeal->click();
    // Clicking the cover hides it, which is what lets the receipt go out.
    QVERIFY(b->cmdSeal->isHidden());
    // Built from Bob's clock, read right after the click and formatted by SystemTimeText.
    const QString expected = QStringLiteral("Message opened by user 'Bob@pc3' at ") +
                             SystemTimeText(mB->ctx().clock().now().time()) +
                             QStringLiteral(" sent by 'Alice'");
    // Exactly one prompt, with that text, must reach Alice within five seconds.
    QTRY_COMPARE_WITH_TIMEOUT(mA->copy->prompt().texts(), QStringList{expected}, 5000);
}

void tst_ChatConversation::windowClosedRightAfterASendIsGone()
{
    QPointer<frmChat> a = aToB();
    a->rtfmesSend->setText("last words");
    // Closing right after the send must still deliver the message while removing the window and
    // its registry entry.
    a->cmdSend_Click();
    a->close();
    // QTRY because deletion may happen after close returns; the QPointer turns null once the
    // object is gone.
    QTRY_VERIFY(a.isNull());
    QVERIFY(!mA->ctx().ChatWindows.contains(kConversationBob));
    QTRY_VERIFY_WITH_TIMEOUT(mB->window(kAlice) &&
                                 mB->window(kAlice)->rtfMesreceive->Text().contains("last words"),
                             5000);
}

VELMORA_TEST(tst_ChatConversation)
#include "tst_ChatConversation.moc"
