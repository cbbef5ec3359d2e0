/*
 * Reads RTF with RtfReader and compares DocumentDump::dump of the result against an expected line
 * per paragraph. The rows cover messages from other writers, kept as golden files, and small
 * documents built on head. head sets 9-point Tahoma and a colour table whose entry 1 is red, and
 * plain is the tag its text carries. The last test inserts RTF at a cursor into existing text.
 */
#include "DocumentDump.h"
#include "support/TestRegistry.h"

#include "platform/richtext/RtfReader.h"

#include <QBuffer>
#include <QFile>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QByteArray sample(const char *name)
{
    // A missing or unreadable file gives an empty array, which reads rejects with its first check.
    QFile f(QStringLiteral(RICHTEXT_GOLDEN_DIR "/%1").arg(QLatin1String(name)));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Encodes the image in the given format and returns it as hex, the form an RTF picture carries its
// data in.
QByteArray imageHex(const QImage &image, const char *format)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return buffer.data().toHex();
}

// \fs18 is in half points, so text starts as 9-point Tahoma. The colour table's first entry is
// empty, which makes \cf1 red.
const QByteArray head = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Tahoma;}}{\\colortbl ;\\red255\\green0"
                        "\\blue0;}\\f0\\fs18 ";
const QString plain = QStringLiteral("[Tahoma/9/auto/-]");

} // namespace

// What the reader makes of our own and of other writers' documents.
class RtfReaderTest : public QObject
{
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void insertsAtTheCaretWithoutAnExtraParagraph();
};

void RtfReaderTest::reads_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    QTest::newRow("usual foreign message")
        << QByteArray(
               "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\fswiss\\fcharset0 "
               "Tahoma;}}{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\li200"
               "\\cf1\\b\\f0\\fs18 text\\par}")
        << "P200:[Tahoma/9/#000000/b]text";
    QTest::newRow("wordpad style")
        << sample("foreign-wordpad.rtf")
        << QString::fromUtf8("P0:[Tahoma/8/#00005b/b]Bob says\n"
                             "P200:[Comic Sans MS/10.5/#ff0000/-]hi [Comic Sans "
                             "MS/10.5/#ff0000/i]there[Comic Sans MS/10.5/#ff0000/-] "
                             "\u20ac5 caf\u00e9\n"
                             "P200:[Comic Sans MS/10.5/#ff0000/-]second [Comic Sans "
                             "MS/10.5/#ff0000/u]line[Comic Sans "
                             "MS/10.5/#ff0000/-]<tab>end\n"
                             "P0:");
    QTest::newRow("word style: tables, fields, bookmarks, shape picture, object")
        << sample("foreign-word.rtf")
        << QString::fromUtf8("P0:[Calibri/11/auto/b]Meeting[Calibri/11/auto/-] at ten, see "
                             "[Calibri/11/#0000ff/u]the plan[Calibri/11/auto/-].\n"
                             "P720:[Calibri/11/auto/-]\u041f\u0440\u0438\u0432\u0435\u0442 "
                             "[pic 16x16 ]");
    // Each group's formatting ends at its closing brace, so d is bold without italic and e is
    // plain again. \plain resets the size to 12 points while the font stays Tahoma, the \deff0
    // font.
    QTest::newRow("character state is scoped by groups")
        << head + "a{\\b b{\\i c}d}e\\cf1 f\\plain g}"
        << "P0:" + plain + "a[Tahoma/9/auto/b]b[Tahoma/9/auto/bi]c[Tahoma/9/auto/b]d" + plain +
               "e[Tahoma/9/#ff0000/-]f[Tahoma/12/auto/-]g";
    QTest::newRow("underline and strike variants")
        << head + "\\uldb a\\ul0 b\\ulw c\\ulnone d\\strike e\\strike0 f}"
        << "P0:[Tahoma/9/auto/u]a" + plain + "b[Tahoma/9/auto/u]c" + plain + "d[Tahoma/9/auto/s]e" +
               plain + "f";
    // \~ becomes a no-break space, \- an optional hyphen that is dropped, and \_ a non-breaking
    // hyphen.
    QTest::newRow("escapes and special characters")
        << head + "\\\\ \\{x\\} a\\~b\\-c\\_d \\emdash\\lquote q\\rquote \\line e\\tab f}"
        << "P0:" + plain + QString::fromUtf8("\\ {x} a\u00a0bc\u2011d \u2014\u2018q\u2019") +
               "<line>e<tab>f";
    QTest::newRow("unicode with fallback skipping")
        << head + "\\u1055?{\\uc2\\u20320\\'c4\\'e3} x{\\uc0\\u8364}\\u-10179?\\u-8704?}"
        << "P0:" + plain + QString::fromUtf8("\u041f\u4f60 x\u20ac\U0001F600");
    // Raw bytes and \' escapes alike are read as Windows-1252, where 0x80 is the euro sign and
    // 0x9c is œ.
    QTest::newRow("8-bit bytes are Windows-1252")
        << head + "\x80 \xe9\\'9c}"
        << "P0:" + plain + QString::fromUtf8("\u20ac \u00e9\u0153");
    // The field's instruction, a link here, is dropped and only its result text is kept.
    QTest::newRow("fields keep only their shown text")
        << head + "see {\\field{\\*\\fldinst HYPERLINK \"file:///etc/passwd\"}{\\fldrslt here}}!}"
        << "P0:" + plain + "see here!";
    // Even an object's \result is dropped, as are \* destinations the reader does not know, hidden
    // \v text, the style sheet and the info group.
    QTest::newRow("objects, hidden text and unknown destinations are dropped")
        << head + "a{\\object\\objemb{\\*\\objclass Paint}{\\objdata 0102}{\\result shown}}b"
                  "{\\*\\mine secret}{\\v hidden}c{\\stylesheet{Normal;}}{\\info{\\title t}}d}"
        << "P0:" + plain + "abcd";
    // \picwgoal285 is 285 twips, which is 19 pixels at 15 twips a pixel. \bin takes the byte count
    // of the raw PNG that follows, and that 12-pixel picture at 50% scale shows as 6x6. The
    // metafile gives no picture at all.
    QTest::newRow("pictures: png with our code, jpeg, binary, unsupported")
        << head + "{\\pict{\\*\\velmoraemoticon :-* }\\picwgoal285\\pichgoal285\\pngblip " +
               imageHex(DocumentDump::picture(), "PNG") + "}{\\pict\\jpegblip\n" +
               imageHex(DocumentDump::picture(10), "JPEG") + "}" +
               "{\\pict\\picscalex50\\picscaley50\\pngblip\\bin" +
               QByteArray::number(
                   QByteArray::fromHex(imageHex(DocumentDump::picture(12), "PNG")).size()) +
               " " + QByteArray::fromHex(imageHex(DocumentDump::picture(12), "PNG")) +
               "}{\\pict\\wmetafile8 0100}x}"
        << "P0:[pic 19x19 :-* ][pic 10x10 ][pic 6x6 ]" + plain + "x";
    // An empty paragraph between two \par keeps the 400 indent, and \pard resets it to 0. Each
    // \par ends a paragraph and the last opens no new one, so b\par\par ends with one empty
    // paragraph, not two.
    QTest::newRow("paragraph marks: the last one makes no empty paragraph")
        << head + "\\pard\\li400 a\\par\\par\\pard b\\par\n\\par}"
        << "P400:" + plain + "a\nP400:\nP0:" + plain + "b\nP0:";
    // Input that does not start as RTF is taken as plain text: \r\n splits paragraphs, braces and
    // backslashes stay, and the runs carry no font or size.
    QTest::newRow("text that is not rtf") << QByteArray("hello\r\nworld {\\b x}")
                                          << "P0:[/0/auto/-]hello\nP0:[/0/auto/-]world {\\b x}";
}

void RtfReaderTest::reads()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QVERIFY(!rtf.isEmpty());
    QTextDocument doc;
    RtfReader::read(doc, rtf);
    QCOMPARE(DocumentDump::dump(doc), expected);
}

void RtfReaderTest::insertsAtTheCaretWithoutAnExtraParagraph()
{
    // The conversation box: header, then the body inserted at the end, then a break.
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("Bob says\n", DocumentDump::format("Tahoma", 8));
    // The inserted text starts in the empty paragraph after the header. Its final \par opens no
    // paragraph, so the \n added afterwards makes the only trailing break. Block 2, the second
    // inserted paragraph, keeps \li200.
    RtfReader::insert(c, head + "\\pard\\li200 one\\par two\\par}");
    c.insertText("\n");
    QCOMPARE(doc.toPlainText(), QStringLiteral("Bob says\none\ntwo\n"));
    QCOMPARE(RichTextProperty::indentTwips(doc.findBlockByNumber(2).blockFormat()), 200);

    // In the middle of a paragraph the inserted text joins it.
    QTextCursor mid(&doc);
    // Position 3 is after Bob; inserted text with no paragraph mark joins that paragraph.
    mid.setPosition(3);
    RtfReader::insert(mid, head + "XY}");
    QCOMPARE(doc.findBlockByNumber(0).text(), QStringLiteral("BobXY says"));
}

VELMORA_TEST(RtfReaderTest)
#include "tst_RtfReader.moc"
