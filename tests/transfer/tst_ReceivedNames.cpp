/*
 * Checks that a sender's file name, once stripped of characters that draw nothing or turn the
 * text's direction, is the same name the receive window shows and the name the file is stored
 * under. Each data row pairs the name as sent with the name expected on disk. The test starts a
 * receiving copy, has a scripted sender offer the file, and waits for the receive window. It
 * compares the status line twice, first as text and then as rendered pixels against a plain label
 * showing the expected text. It then completes the exchange and checks the final message, the
 * received file list and the file's contents.
 */
#include "TransferTestCopy.h"

#include "transfer/TransferProtocol.h"

#include "support/TestRegistry.h"

#include <QLabel>
#include <QtTest>

// The name a received file is stored under, and the name its receive window
// shows, when a sender writes characters into it that read one way and
// store another.
class tst_ReceivedNames : public QObject
{
    Q_OBJECT
private slots:
    void windowShowsTheNameOnDisk_data();
    void windowShowsTheNameOnDisk();

private:
    // What the status line shows, drawn as a label of its own with the
    // expected text; the window's line must look the same.
    static QImage drawnAs(const QLabel &line, const QString &text);
    // The grab is converted to RGB32 so that both sides of a picture comparison share one format
    // before they are tested for equality.
    static QImage shown(QLabel &line)
    {
        return line.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
};

// Font, palette, alignment, wrapping and margins are copied from the window's line, so that the
// text is the difference the comparison is meant to catch.
QImage tst_ReceivedNames::drawnAs(const QLabel &line, const QString &text)
{
    QLabel same;
    same.setFont(line.font());
    same.setPalette(line.palette());
    same.setAlignment(line.alignment());
    same.setWordWrap(line.wordWrap());
    same.setContentsMargins(line.contentsMargins());
    same.setText(text);
    // Without the same size the two grabs would differ in dimensions and never compare equal,
    // whatever the text.
    same.resize(line.size());
    return same.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

void tst_ReceivedNames::windowShowsTheNameOnDisk_data()
{
    // The sent column holds the name as the sender writes it, and the stored column holds the
    // expected name on disk and in the window.
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("stored");
    // A program dressed as a document: the override turns "fdp.exe" round.
    QTest::newRow("right-to-left override")
        << QStringLiteral("invoice\u202efdp.exe") << "invoicefdp.exe";
    QTest::newRow("isolates and marks")
        << QStringLiteral("a\u2067b\u2069\u200ec\u202a.txt") << "abc.txt";
    QTest::newRow("line separator") << QStringLiteral("report\u20282025.txt") << "report2025.txt";
    QTest::newRow("paragraph separator") << QStringLiteral("plan\u2029.doc") << "plan.doc";
    QTest::newRow("zero-width space in the extension")
        << QStringLiteral("photo.jp\u200bg") << "photo.jpg";
    // A second "report.pdf" beside the first, by a character that draws nothing.
    QTest::newRow("variation selector") << QStringLiteral("report\ufe0f.pdf") << "report.pdf";
    QTest::newRow("combining grapheme joiner")
        << QStringLiteral("re\u034fport.pdf") << "report.pdf";
    QTest::newRow("blank Braille pattern") << QStringLiteral("report\u2800.pdf") << "report.pdf";
    // When nothing is left after the invisible characters are removed, the name falls back to
    // "Received file".
    QTest::newRow("lone zero-width space") << QStringLiteral("\u200b") << "Received file";
    QTest::newRow("Hangul filler alone") << QStringLiteral("\u3164") << "Received file";
    // The byte-order mark is removed first, which leaves a leading dot, so this row ends the same
    // way as ".profile" below.
    QTest::newRow("byte-order mark before a hidden name")
        << QStringLiteral("\ufeff.bashrc") << "Received file.bashrc";
    QTest::newRow("hidden name") << ".profile"
                                 << "Received file.profile";
    // Names that must stay as they are.
    QTest::newRow("plain") << "Quarterly report (final).xlsx"
                           << "Quarterly report (final).xlsx";
    QTest::newRow("accented") << QStringLiteral("R\u00e9sum\u00e9 M\u00fcller.pdf")
                              << QStringLiteral("R\u00e9sum\u00e9 M\u00fcller.pdf");
    QTest::newRow("Arabic, right to left by its letters")
        << QStringLiteral("\u062a\u0642\u0631\u064a\u0631.pdf")
        << QStringLiteral("\u062a\u0642\u0631\u064a\u0631.pdf");
    // The non-joiner is kept here, unlike the zero-width space, because the expected name is the
    // sent name unchanged.
    QTest::newRow("Persian, a non-joiner inside the word")
        << QStringLiteral("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645.txt")
        << QStringLiteral("\u0645\u06cc\u200c\u062e\u0648\u0627\u0647\u0645.txt");
    QTest::newRow("Hebrew") << QStringLiteral("\u05d3\u05d5\u05d7.docx")
                            << QStringLiteral("\u05d3\u05d5\u05d7.docx");
    QTest::newRow("Greek") << QStringLiteral("\u03b1\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac.odt")
                           << QStringLiteral("\u03b1\u03bd\u03b1\u03c6\u03bf\u03c1\u03ac.odt");
    QTest::newRow("Chinese") << QStringLiteral("\u5831\u544a.xlsx")
                             << QStringLiteral("\u5831\u544a.xlsx");
    QTest::newRow("Hindi") << QStringLiteral("\u0930\u093f\u092a\u094b\u0930\u094d\u091f.pdf")
                           << QStringLiteral("\u0930\u093f\u092a\u094b\u0930\u094d\u091f.pdf");
    // The zero-width joiners between the emoji are kept, as the expected name shows.
    QTest::newRow("emoji joined into one")
        << QStringLiteral("\U0001F468\u200d\U0001F469\u200d\U0001F467.png")
        << QStringLiteral("\U0001F468\u200d\U0001F469\u200d\U0001F467.png");
}

void tst_ReceivedNames::windowShowsTheNameOnDisk()
{
    QFETCH(QString, sent);
    QFETCH(QString, stored);
    TransferTestCopy b(3, "bob");
    QVERIFY(b.started);
    ScriptedSender sender(5);
    QVERIFY(sender.openTransfer(b));
    // As a sender writes it: characters the code page lacks as references.
    sender.send(ItemTransferProtocol::ItemHeader(ItemTransferProtocol::kFileKind, sent, 4,
                                                 b.ctx().wireCodePage()));
    // The header is handled asynchronously, so the test polls for up to 5000 ms until the offer
    // window exists.
    QTRY_VERIFY_WITH_TIMEOUT(b.offer(), 5000);
    frmReceive *window = b.offer();
    const QString offered = QStringLiteral("Receiving file ") + stored;
    QCOMPARE(window->lblTransferMsg->text(), offered);
    QCOMPARE(shown(*window->lblTransferMsg), drawnAs(*window->lblTransferMsg, offered));
    // The line draws letters: the comparison is one of pictures.
    QVERIFY(shown(*window->lblTransferMsg) != drawnAs(*window->lblTransferMsg, QString()));

    // After the hide button is clicked, the sender must see "RQD" before it sends the 4 bytes
    // announced in the header.
    window->cmdHide->click();
    QVERIFY(sender.expect("RQD"));
    sender.send("data");
    QVERIFY(sender.expect("CSE"));
    sender.send("QUT");
    const QString result = QStringLiteral("File : ") + stored + " received successfully!";
    // The final message only appears once "QUT" has been processed, so the test waits for it.
    QTRY_COMPARE_WITH_TIMEOUT(window->lblTransferMsg->text(), result, 5000);
    QCOMPARE(shown(*window->lblTransferMsg), drawnAs(*window->lblTransferMsg, result));
    // Exactly one file is received, and it is stored under the cleaned name with the bytes the
    // sender sent.
    QCOMPARE(b.receivedFiles(), QStringList{stored});
    QCOMPARE(readFile(b.receivedFolder() + QLatin1Char('/') + stored), QByteArray("data"));
}

VELMORA_TEST(tst_ReceivedNames)
#include "tst_ReceivedNames.moc"
