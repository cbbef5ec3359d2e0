/*
 * Drives a RichTextBox through the calls the conversation windows make: positions and selections,
 * the selection's format, search, the clipboard, line wrapping and clearing. Results are read back
 * through the box's own getters or through DocumentDump::dump, which shows indents, run formats
 * and pictures as one string. The last tests feed message after message into one box. They check
 * that its format table, pictures and picture budget stay bounded, and that a message costs no
 * more than it did after a hundred.
 */
#include "DocumentDump.h"
#include "support/PictureCensus.h"
#include "support/ScaleCost.h"
#include "support/TestRegistry.h"

#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RichTextDocument.h"

#include <QMimeData>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

namespace {

// Opens the box's clipboard conversions to the test.
class Box : public RichTextBox
{
public:
    using RichTextBox::createMimeDataFromSelection;
    using RichTextBox::insertFromMimeData;
};

} // namespace

// The operations the conversation windows call on their rich-text boxes.
class RichTextBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void positionsCountALineBreakAsTwo();
    void selectedTextGoesBetweenBoxesWithItsFormat();
    void insertionFormatAppliesToInsertedText();
    void find_data();
    void find();
    void copyGivesCodesAndPasteTakesOnlyText();
    void aWordLongerThanTheLineBreaksWhereTheLineEnds();
    void aClearedBoxIsAsANewOne();
    void clearingLetsGoOfAFormatTableGrownPastItsBound();
    void clearingEmptiesPicturesOfATableQtMadeAnew();
    void aBoxTakingMessageAfterMessageStaysBounded_data();
    void aBoxTakingMessageAfterMessageStaysBounded();
};

void RichTextBoxTest::positionsCountALineBreakAsTwo()
{
    Box box;
    box.setText("Bob says\r\nhello\r\n");
    QCOMPARE(box.Text(), QStringLiteral("Bob says\r\nhello\r\n"));
    // Text reports each paragraph break as \r\n, and positions count both characters. In "Bob
    // says\r\nhello\r\n" lastIndexOf gives 4, and adding 6 puts p at 10, the start of hello. The
    // 17-character text then leaves a selection of 7 that includes the final \r\n.
    const int p = int(box.Text().lastIndexOf("says\r\n")) + 6;
    box.setSelStart(p);
    box.setSelLength(int(box.Text().size()) - p);
    QCOMPARE(box.SelText(), QStringLiteral("hello\r\n"));
    QCOMPARE(box.SelStart(), p);
    QCOMPARE(box.SelLength(), 7);
}

void RichTextBoxTest::selectedTextGoesBetweenBoxesWithItsFormat()
{
    Box scratch;
    scratch.setText("hi :-)");
    // Every property is set on the whole scratch text, so the copied RTF has to carry all of them.
    scratch.selectAll();
    scratch.setSelColor(QColor(0, 0, 91));
    scratch.setSelFontName("Arial");
    scratch.setSelFontSize(10.5);
    scratch.setSelItalic(true);
    scratch.setSelIndent(7); // not a whole pixel: kept exactly

    Box conversation;
    conversation.setText("Bob says\r\n");
    conversation.moveCursor(QTextCursor::End);
    // The selection's RTF lands in the paragraph after the header. The second dumped line shows
    // that the colour, font, size, italic and indent of 7 all came across.
    conversation.setSelRTF(scratch.SelRTF());
    QCOMPARE(conversation.Text(), QStringLiteral("Bob says\r\nhi :-)"));
    QCOMPARE(DocumentDump::dump(*conversation.document()).section('\n', 1),
             QStringLiteral("P7:[Arial/10.5/#00005b/i]hi :-)"));

    Box reloaded;
    // Reading the conversation's RTF into another box and writing it out again must give the same
    // RTF, so nothing is lost or added on the round trip.
    reloaded.setTextRTF(conversation.TextRTF());
    QCOMPARE(reloaded.TextRTF(), conversation.TextRTF());
    // Position 12 lies in the second paragraph, after the 10 characters of "Bob says\r\n" and then
    // hi, so the getters report the pasted run's format.
    reloaded.setSelStart(12);
    QCOMPARE(reloaded.SelIndent(), 7);
    QCOMPARE(reloaded.SelFontName(), QStringLiteral("Arial"));
    QCOMPARE(reloaded.SelFontSize(), 10.5);
    QVERIFY(reloaded.SelItalic());
}

void RichTextBoxTest::insertionFormatAppliesToInsertedText()
{
    Box box;
    // With nothing selected, these set the format for the next insertion.
    box.setSelFontName("Tahoma");
    box.setSelFontSize(9);
    box.setSelBold(true);
    box.setSelUnderline(true);
    box.setSelStrikeThru(true);
    box.setSelColor(Qt::red);
    // The break in the inserted text starts a second paragraph, and both paragraphs take the whole
    // insertion format.
    box.setSelText("one\r\ntwo");
    QCOMPARE(DocumentDump::dump(*box.document()),
             QStringLiteral("P0:[Tahoma/9/#ff0000/bus]one\nP0:[Tahoma/9/#ff0000/bus]two"));
    // Reading back over all the text confirms the format holds throughout; turning bold off is
    // then reported at once.
    box.selectAll();
    QVERIFY(box.SelBold() && box.SelUnderline() && box.SelStrikeThru());
    QCOMPARE(box.SelColor(), QColor(Qt::red));
    box.setSelBold(false);
    QVERIFY(!box.SelBold());
}

void RichTextBoxTest::find_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("found");

    // Text: "Word words\r\nsword word"
    QTest::newRow("ignores case") << "WORD" << 0 << 0 << 0;
    // Word is at 0, words at 5, sword at 12 after the two-character break, and word at 18. Without
    // options the search ignores case, so from 1 it stops inside words at 5. Matching case from 0
    // skips Word and also gives 5.
    QTest::newRow("from a start") << "word" << 1 << 0 << 5;
    QTest::newRow("match case") << "word" << 0 << int(RichTextBox::FindMatchCase) << 5;
    // Whole words from 1 pass over words and sword and reach 18. Word in its case as a whole word
    // finds nothing from 1, since its only match is at 0, before the start.
    QTest::newRow("whole word") << "word" << 1 << int(RichTextBox::FindWholeWord) << 18;
    QTest::newRow("whole word and case")
        << "Word" << 1 << int(RichTextBox::FindWholeWord | RichTextBox::FindMatchCase) << -1;
    QTest::newRow("not there") << "xyz" << 0 << 0 << -1;
}

void RichTextBoxTest::find()
{
    QFETCH(QString, what);
    QFETCH(int, start);
    QFETCH(int, options);
    QFETCH(int, found);
    Box box;
    box.setText("Word words\r\nsword word");
    // Find returns the match position and selects the match; when there is no match, only the -1
    // return is checked.
    QCOMPARE(box.Find(what, start, -1, RichTextBox::FindOptions(options)), found);
    if (found >= 0) {
        QCOMPARE(box.SelStart(), found);
        // The selection is compared ignoring case because an ignore-case search selects the text
        // as it stands, such as Word for WORD.
        QCOMPARE(box.SelText().compare(what, Qt::CaseInsensitive), 0);
    }
}

void RichTextBoxTest::copyGivesCodesAndPasteTakesOnlyText()
{
    Box box;
    QTextCursor c = box.textCursor();
    c.insertText("hi ");
    // The picture carries the code :-), which the text getters and copying show in its place.
    RichTextPicture::insert(c, DocumentDump::picture(), {}, ":-)", {});
    c.insertText("\nthere");
    box.selectAll();
    // SelText gives the picture's code and \r\n for the break. The copied plain text uses \n
    // instead, and the copy carries no HTML.
    QCOMPARE(box.SelText(), QStringLiteral("hi :-)\r\nthere"));
    std::unique_ptr<QMimeData> copied(box.createMimeDataFromSelection());
    QCOMPARE(copied->text(), QStringLiteral("hi :-)\nthere"));
    QVERIFY(!copied->hasHtml());

    QMimeData pasted;
    // The pasted data offers HTML, with bold and a picture pointing at a local file, as well as
    // plain text. The box takes only the plain text, so neither the bold nor the picture reaches
    // the document.
    pasted.setHtml("<b>bold</b><img src=\"file:///etc/hostname\">");
    pasted.setText("plain");
    box.clear();
    box.insertFromMimeData(&pasted);
    QCOMPARE(DocumentDump::dump(*box.document()).contains("/b]"), false);
    QCOMPARE(box.Text(), QStringLiteral("plain"));
}

void RichTextBoxTest::aWordLongerThanTheLineBreaksWhereTheLineEnds()
{
    Box box;
    box.resize(300, 200);
    box.show();
    // A word of 16384 letters, a to z repeated, has no place to break, so the layout has to cut it
    // at the viewport width.
    QString word;
    for (int i = 0; i < 16384; ++i)
        word += QChar(u'a' + i % 26);
    box.setText(word + "\r\nhello wonderful world");
    // Every line of the long word must fit within the viewport's width, the room the text has.
    const qreal width = box.viewport()->width();
    const QTextLayout *longWord = box.document()->firstBlock().layout();
    QVERIFY(longWord->lineCount() > 1);
    for (int i = 0; i < longWord->lineCount(); ++i)
        QVERIFY(longWord->lineAt(i).naturalTextWidth() <= width);
    // Ordinary words still break between words, never inside one.
    box.resize(150, 200);
    const QTextBlock words = box.document()->lastBlock();
    // QTRY_VERIFY waits, since the layout after the resize need not be redone at once.
    QTRY_VERIFY(words.layout()->lineCount() > 1);
    for (int i = 0; i < words.layout()->lineCount(); ++i) {
        const QTextLine line = words.layout()->lineAt(i);
        // Each narrower line, trimmed of the spaces it breaks on, must be one or more whole words
        // of the second paragraph.
        const QString text = words.text().mid(line.textStart(), line.textLength()).trimmed();
        QVERIFY2(QStringList({"hello", "wonderful", "world", "hello wonderful", "wonderful world",
                              "hello wonderful world"})
                     .contains(text),
                 qPrintable(text));
    }
}

// Clearing keeps the box's table of formats for the next message; nothing else
// of what the box held may show through.
void RichTextBoxTest::aClearedBoxIsAsANewOne()
{
    Box box;
    QTextCursor c = box.textCursor();
    // The first paragraph gets an indent, right alignment and a bold red block character format,
    // and holds text and a picture. The second paragraph gets another indent. Together with the
    // title, clearing has paragraph, character, picture and meta state to lose.
    QTextBlockFormat indented = RichTextProperty::indentFormat(300);
    indented.setAlignment(Qt::AlignRight);
    c.setBlockFormat(indented);
    c.setBlockCharFormat(DocumentDump::format("Arial", 14, Qt::red, "b"));
    c.insertText("first ", DocumentDump::format("Arial", 14, Qt::red, "b"));
    RichTextPicture::insert(c, DocumentDump::picture(), {}, ":-)", {});
    c.insertBlock(RichTextProperty::indentFormat(600));
    c.insertText("second");
    box.document()->setMetaInformation(QTextDocument::DocumentTitle, "title");
    QTextImageFormat picture;
    // Finds the picture's format in the first paragraph so its image can be looked up again after
    // the clear.
    for (auto it = box.document()->begin().begin(); !it.atEnd(); ++it) {
        if (it.fragment().charFormat().isImageFormat())
            picture = it.fragment().charFormat().toImageFormat();
    }
    QVERIFY(!RichTextPicture::image(*box.document(), picture).isNull());
    QVERIFY(box.document()->isUndoAvailable());

    // As setTextRTF clears it: undo is on, unlike when the box clears itself.
    box.document()->clear();
    const QTextDocument &doc = *box.document();
    // An empty document still holds one character, its final paragraph separator. Its one
    // paragraph must have default block and character formats.
    QCOMPARE(doc.characterCount(), 1);
    QCOMPARE(doc.begin().blockFormat(), QTextBlockFormat());
    QCOMPARE(doc.begin().charFormat(), QTextCharFormat());
    // The picture's image must be gone, and the clear must leave no undo step and no modified
    // flag.
    QVERIFY(RichTextPicture::image(doc, picture).isNull());
    QVERIFY(!doc.isUndoAvailable());
    QVERIFY(!doc.isModified());
    QVERIFY(doc.metaInformation(QTextDocument::DocumentTitle).isEmpty());
    // The same RTF read into the cleared box and into a new one must dump alike, so the kept
    // format table changes nothing in how later text looks.
    const QString third = QStringLiteral("{\\rtf1 third\\par\\pard\\li15 fourth}");
    box.setSelRTF(third);
    Box fresh;
    fresh.setSelRTF(third);
    QCOMPARE(DocumentDump::dump(doc), DocumentDump::dump(*fresh.document()));
}

void RichTextBoxTest::clearingLetsGoOfAFormatTableGrownPastItsBound()
{
    Box box;
    QTextCursor c = box.textCursor();
    // MaxKeptFormats plus one characters, each in its own colour from QRgb(i), push the format
    // table past its bound.
    for (int i = 0; i <= RichTextDocument::MaxKeptFormats; ++i)
        c.insertText("x", DocumentDump::format("Arial", 10, QColor::fromRgb(QRgb(i))));
    QVERIFY(box.document()->allFormats().size() > RichTextDocument::MaxKeptFormats);
    box.clear();
    // After clear the table must shrink to a few formats rather than keep what it grew to.
    QVERIFY(box.document()->allFormats().size() < 10);
}

void RichTextBoxTest::clearingEmptiesPicturesOfATableQtMadeAnew()
{
    Box box;
    // Each fill inserts a picture and 20 characters in 20 colours, then returns the picture's
    // format, found again from the same image and code.
    const auto fill = [&box](QColor fill) {
        QTextCursor c = box.textCursor();
        RichTextPicture::insert(c, DocumentDump::picture(19, fill), {}, ":-)", {});
        for (int i = 0; i < 20; ++i)
            c.insertText("x", DocumentDump::format("Arial", 10, QColor::fromRgb(QRgb(i))));
        return RichTextPicture::format(*box.document(), DocumentDump::picture(19, fill), {}, ":-)",
                                       {});
    };
    fill(Qt::yellow);
    box.clear();
    box.document()->setPlainText("plain"); // Qt's own loading starts the table again
    const QTextImageFormat picture = fill(Qt::green);
    // The green picture is found in the table Qt began anew, and the next clear must still empty
    // that table of it.
    QVERIFY(!RichTextPicture::image(*box.document(), picture).isNull());
    box.clear();
    QVERIFY(RichTextPicture::image(*box.document(), picture).isNull());
}

void RichTextBoxTest::aBoxTakingMessageAfterMessageStaysBounded_data()
{
    ScaleCost::addSizeRows("messages");
}

// A box that is given one message after the other, each in a colour of its
// own and with an emoticon, as a conversation window's scratch box is, and
// written out as the compose box is: what it keeps from one message to the
// next (its table of formats, the formats read and written, the pictures)
// stays within its bounds, and a message costs what it cost after a hundred.
void RichTextBoxTest::aBoxTakingMessageAfterMessageStaysBounded()
{
    QFETCH(int, messages);
    QList<QByteArray> emoticons;
    // 24 different 19-pixel squares are used in turn, so an emoticon comes back only every 24
    // messages.
    for (int i = 0; i < 24; ++i)
        emoticons << PictureCensus::pict(PictureCensus::square(19, i));
    // Message i has its own colour: red i%256 and green i/256%256, so message 300 is red 44, green
    // 1. Odd messages turn bold on with \b, and even ones turn it off with \b0.
    const auto message = [&emoticons](int i) {
        return QStringLiteral("{\\rtf1{\\colortbl;\\red%1\\green%2\\blue9;}\\cf1\\b%3 "
                              "message %4 ")
                   .arg(i % 256)
                   .arg(i / 256 % 256)
                   .arg(i % 2 ? "" : "0")
                   .arg(i) +
               QString::fromLatin1(emoticons.at(i % emoticons.size())) + QStringLiteral("}");
    };
    int written = 0;
    // Setting the RTF replaces what the box held. written counts the messages whose text comes
    // back in the box's own RTF.
    const auto take = [&](Box &box, int i) {
        box.setTextRTF(message(i));
        written += box.TextRTF().contains(QStringLiteral("message %1 ").arg(i)) ? 1 : 0;
    };
    Box box;
    for (int i = 0; i < messages; ++i)
        take(box, i);
    QCOMPARE(written, messages);
    const QTextDocument &doc = *box.document();
    // Only one real picture, the last message's, may remain in the document.
    QCOMPARE(PictureCensus(doc).real, 1);
    // However many colours came before, the format table may pass MaxKeptFormats by at most 16.
    QVERIFY2(doc.allFormats().size() <= RichTextDocument::MaxKeptFormats + 16,
             qPrintable(QString::number(doc.allFormats().size())));
    // The box's document is a RichTextDocument, and its picture budget must never be used beyond
    // its maximum.
    auto &pictures = static_cast<RichTextDocument &>(*box.document()).pictureBudget();
    QVERIFY(pictures.used() <= pictures.max());

    // A box given 100 messages is the baseline the timing compares against.
    Box hundred;
    for (int i = 0; i < 100; ++i)
        take(hundred, i);
    int next = messages;
    int nextAt100 = 100;
    // Each timed call takes the next unused message number, so colours and text keep changing as
    // in a conversation.
    const double costAtSize = ScaleCost::nsPerEvent(100, [&](int) { take(box, next++); });
    const double costAt100 = ScaleCost::nsPerEvent(100, [&](int) { take(hundred, nextAt100++); });
    // nsPerEvent may call its function any number of times. written started at messages plus 100
    // and gains one per timed call, so matching next plus nextAt100 shows every timed message was
    // written out too.
    QCOMPARE(written, next + nextAt100);
    // The cost per message at the row's size must be flat against the cost after a hundred, as
    // ScaleCost::flat judges it.
    QVERIFY2(ScaleCost::flat(costAtSize, costAt100),
             ScaleCost::told(costAtSize, costAt100, messages));
}

VELMORA_TEST(RichTextBoxTest)
#include "tst_RichTextBox.moc"
