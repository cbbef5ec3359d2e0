/*
 * Checks that ReplaceRTFPictures turns emoticon codes in a text document into picture characters
 * and returns how many it replaced. The helper shown() turns a document back into plain text,
 * writing each picture as its emoticon's tool tip in brackets, so the data-driven rows can compare
 * plain strings. The other tests check three more things. A replaced picture keeps the surrounding
 * bold and colour, survives an RTF round trip into another box and copies back as its code. A
 * large locked box is fully replaced without touching the clipboard. Every emoticon table entry
 * has its own 19x19 picture and is found by its upper-cased code.
 */
#include "support/TestRegistry.h"

#include "chat/ReplaceRTFPictures.h"
#include "platform/EmoticonTable.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextPicture.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

namespace {

// The document's text with each picture shown as [its emoticon's name].
QString shown(const QTextDocument &doc)
{
    // One string per block; the blocks are joined with '\n' at the end, so paragraphs come back as
    // separate lines.
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        QString line;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            // Text fragments are copied as they stand; only image-format fragments are turned into
            // names.
            if (!f.charFormat().isImageFormat()) {
                line += f.text();
                continue;
            }
            const QString code = RichTextPicture::emoticonCode(f.charFormat());
            // One fragment can cover several adjacent pictures that share a format, so one
            // bracketed name is written per character of its length: two touching smiles in one
            // fragment of length 2 give "[Smile][Smile]".
            for (int i = 0; i < f.length(); ++i)
                line += "[" + EmoticonTable::toolTip(EmoticonTable::indexOfCode(code)) + "]";
        }
        lines << line;
    }
    return lines.join('\n');
}

} // namespace

// Codes in shown text become pictures, and pictures copied as text become codes.
class EmoticonReplaceTest : public QObject
{
    Q_OBJECT

private slots:
    void codesBecomePictures_data();
    void codesBecomePictures();
    void picturesKeepTheFormatAndCopyBackAsCodes();
    void leavesTheClipboardAloneAndEndsOnALockedBox();
    void everyEmoticonHasItsOwnPicture();
};

void EmoticonReplaceTest::codesBecomePictures_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no codes") << "nothing to see: here (x)"
                              << "nothing to see: here (x)";
    QTest::newRow("upper case") << "I :P and :-S"
                                << "I [Tongue out] and [Confused]";
    // ":-*x" stays text, while ":-* y" gives "[Secret telling]y", so the space after this code
    // belongs to the code.
    QTest::newRow("secret telling needs its space") << ":-*x :-* y"
                                                    << ":-*x [Secret telling]y";
    // The "(a)" at the end is matched; the "+o" before it stays text rather than starting a longer
    // code.
    QTest::newRow("sick prefix before faint") << "+o(a)"
                                              << "+o[Faint]";
    // The ":(" is not taken as a code here: "(h)" wins and the colon stays text.
    QTest::newRow("colon before hot") << ":(h)"
                                      << ":[Hot]";
    // The whole "<:o)" is matched, not "<" followed by ":o)".
    QTest::newRow("party is one code") << "<:o)"
                                       << "[Party]";
    QTest::newRow("repeated and adjacent") << ":-):-)(h):-)"
                                           << "[Smile][Smile][Hot][Smile]";
    QTest::newRow("in every paragraph") << "a :(\nb ;w)\n:-#"
                                        << "a [Sad]\nb [Whistle]\n[Don't tell everyone]";
}

void EmoticonReplaceTest::codesBecomePictures()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QTextDocument doc;
    doc.setPlainText(text);
    ReplaceRTFPictures(doc);
    QCOMPARE(shown(doc), expected);
}

void EmoticonReplaceTest::picturesKeepTheFormatAndCopyBackAsCodes()
{
    RichTextBox box;
    box.setSelBold(true);
    box.setSelColor(Qt::red);
    // Bold and red are set before the text goes in, so the code and the picture that replaces it
    // carry them.
    box.setSelText("x :-) y");
    ReplaceRTFPictures(*box.document());

    QTextCursor at(box.document());
    // QTextCursor::charFormat reads the character before the cursor, so position 3 reads index 2.
    // "x " fills 0 and 1, which puts the picture at index 2.
    at.setPosition(3);
    QVERIFY(at.charFormat().isImageFormat());
    QCOMPARE(at.charFormat().fontWeight(), int(QFont::Bold));
    QCOMPARE(at.charFormat().foreground().color(), QColor(Qt::red));

    // Through the wire and back, then copied.
    RichTextBox received;
    // The picture goes out as RTF from one box and is read into a fresh one, as a message to a
    // peer would be.
    received.setTextRTF(box.TextRTF());
    QCOMPARE(shown(*received.document()), QStringLiteral("x [Smile] y"));
    received.selectAll();
    QCOMPARE(received.SelText(), QStringLiteral("x :-) y"));
}

void EmoticonReplaceTest::leavesTheClipboardAloneAndEndsOnALockedBox()
{
    QClipboard *clipboard = QApplication::clipboard();
    // Leading blanks and a CRLF make any rewrite of the clipboard text show up in the comparison.
    clipboard->setText(QStringLiteral("  the user's own text\r\n"));

    RichTextBox box;
    QString many;
    // 500 rounds of two codes each, so 1000 replacements are expected.
    for (int i = 0; i < 500; ++i)
        many += QStringLiteral(":-) :P ");
    box.setText(many);
    box.setLocked(true);
    QCOMPARE(ReplaceRTFPictures(*box.document()), 1000);
    // No colon left means every ":-)" and ":P" became a picture, even in a locked box.
    QVERIFY(!box.Text().contains(':'));
    QCOMPARE(clipboard->text(), QStringLiteral("  the user's own text\r\n"));
}

void EmoticonReplaceTest::everyEmoticonHasItsOwnPicture()
{
    QSet<QByteArray> seen;
    for (int i = 0; i < EmoticonTable::Count; ++i) {
        const QImage image = EmoticonTable::picture(i);
        QCOMPARE(image.size(), QSize(19, 19));
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        // Pixels are compared as ARGB32 bytes, so pictures stored in different formats still
        // compare by content. The set reaches Count only if no two pictures share their bytes.
        seen.insert(
            QByteArray(reinterpret_cast<const char *>(argb.constBits()), argb.sizeInBytes()));
        QCOMPARE(EmoticonTable::indexOfCode(EmoticonTable::code(i).toUpper()), i);
    }
    QCOMPARE(seen.size(), EmoticonTable::Count);
}

VELMORA_TEST(EmoticonReplaceTest)
#include "tst_EmoticonReplace.moc"
