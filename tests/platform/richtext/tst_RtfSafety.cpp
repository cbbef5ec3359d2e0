/*
 * Feeds the reader damaged and oversized RTF and checks only the text and picture count that come
 * out. Each data row pairs input bytes with what the read must leave, so a limit that drops too
 * much or too little shows as a mismatch. The last test reads every prefix of one written message.
 */
#include "DocumentDump.h"
#include "support/TestRegistry.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QBuffer>
#include <QTest>
#include <QTextDocument>

namespace {

// Saves the image as PNG into an in-memory buffer and returns the bytes as hex digits, the form a
// \pict group's data takes below.
QByteArray pngHex(const QImage &image)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return buffer.data().toHex();
}

int pictureCount(const QTextDocument &doc)
{
    // Each picture sits in the plain text as one object replacement character, so counting those
    // counts pictures.
    return int(doc.toPlainText().count(QChar::ObjectReplacementCharacter));
}

} // namespace

// Documents from peers and files are outside input: bounded, and a broken one shows
// its text.
class RtfSafetyTest : public QObject
{
    Q_OBJECT

private slots:
    void hostileDocumentsAreBounded_data();
    void hostileDocumentsAreBounded();
    void pictureBoundsDropOnlyThePicture_data();
    void pictureBoundsDropOnlyThePicture();
    void everyCutOffDocumentShowsItsText();
};

void RtfSafetyTest::hostileDocumentsAreBounded_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");

    // The expected "ab" means the letters on both sides of 100000 nested groups still read while
    // the nested word is dropped.
    QTest::newRow("deep nesting drops only the deep part")
        << "{\\rtf1 a" + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + "b}"
        << "ab";
    QTest::newRow("nesting at the limit still reads")
        << "{\\rtf1 a" + QByteArray(63, '{') + "c" + QByteArray(63, '}') + "}"
        << "ac";
    QTest::newRow("huge \\bin count")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin2147483647 xyz}") << "a";
    QTest::newRow("\\bin bytes are not parsed")
        << QByteArray("{\\rtf1 a{\\*\\x\\bin4 }}{{}b}") << "ab";
    QTest::newRow("huge parameters") << QByteArray("{\\rtf1\\fs99999999999999\\li-99999999999 "
                                                   "\\u99999999999?x\\uc2147483647 y}")
                                     << QString(QChar(0xFFFF)) + "xy";
    QTest::newRow("unbalanced closing braces end the document")
        << QByteArray("{\\rtf1 a}}}b") << "a";
    // 7 header bytes plus 1 MiB − 7 letters end exactly at 1 MiB, so "TAIL}" starts past the limit
    // and none of it shows.
    QTest::newRow("input beyond 1 MiB is ignored")
        << "{\\rtf1 " + QByteArray(1024 * 1024 - 7, 'x') + "TAIL}" << QString(1024 * 1024 - 7, 'x');
    QTest::newRow("broken escapes") << QByteArray("{\\rtf1 a\\'zz\\'4b\\") << "azzK";
    QTest::newRow("control characters never make paragraphs")
        << QByteArray("{\\rtf1 a\\'0d\\'0a\\u8233?\\u65532?\\'00b}") << "ab";
}

void RtfSafetyTest::hostileDocumentsAreBounded()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument doc;
    RtfReader::read(doc, rtf);
    QCOMPARE(doc.toPlainText(), text);
}

void RtfSafetyTest::pictureBoundsDropOnlyThePicture_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<RtfLimits>("limits");
    QTest::addColumn<int>("pictures");

    const QByteArray picture = "{\\pict\\pngblip " + pngHex(DocumentDump::picture(19)) + "}";
    QTest::newRow("within the bounds") << picture << RtfLimits{} << 1;
    RtfLimits fewPixels;
    fewPixels.maxPicturePixels = 19 * 18;
    // 19 × 18 pixels is below this picture's count, so the picture must be dropped.
    QTest::newRow("too many pixels") << picture << fewPixels << 0;
    RtfLimits fewBytes;
    fewBytes.maxPictureBytes = 64;
    QTest::newRow("too many bytes") << picture << fewBytes << 0;
    // 2 × (256 KiB + 1) hex digits decode to one byte over 256 KiB, which the default limits must
    // reject.
    QTest::newRow("256 KiB of data")
        << "{\\pict\\pngblip " + QByteArray(2 * (256 * 1024 + 1), 'a') + "}" << RtfLimits{} << 0;
    QTest::newRow("data that is no picture")
        << QByteArray("{\\pict\\pngblip 0123456789abcdef}") << RtfLimits{} << 0;
    QTest::newRow("a picture inside a picture")
        << "{\\pict\\pngblip{\\pict\\pngblip " + pngHex(DocumentDump::picture(19)) + "}}"
        << RtfLimits{} << 0;
}

void RtfSafetyTest::pictureBoundsDropOnlyThePicture()
{
    QFETCH(QByteArray, rtf);
    QFETCH(RtfLimits, limits);
    QFETCH(int, pictures);
    QTextDocument doc;
    // The group sits between two words, so the second compare proves a rejected picture takes none
    // of the surrounding text with it.
    RtfReader::read(doc, "{\\rtf1 before" + rtf + "after}", limits);
    QCOMPARE(pictureCount(doc), pictures);
    QCOMPARE(doc.toPlainText().remove(QChar::ObjectReplacementCharacter),
             QStringLiteral("beforeafter"));
}

void RtfSafetyTest::everyCutOffDocumentShowsItsText()
{
    // Pieces of a message can be lost at the end; whatever arrived shows.
    QTextDocument source;
    QTextCursor c(&source);
    c.insertText("Alice says", DocumentDump::format("Tahoma", 9, QColor(134, 134, 135), "b"));
    c.insertBlock(RichTextProperty::indentFormat(200));
    c.insertText(QString::fromUtf8("h\u00e9llo \u4f60 {x} "), DocumentDump::format("Arial", 10.5));
    RichTextPicture::insert(c, DocumentDump::picture(), {}, ":-)", {});
    c.insertText(" end", DocumentDump::format("Arial", 10.5, Qt::red, "i"));
    const QByteArray rtf = RtfWriter::write(source);
    const QString full = source.toPlainText();

    // Every prefix, from zero bytes to the whole output, may show less text but never text the
    // source does not begin with.
    for (qsizetype cut = 0; cut <= rtf.size(); ++cut) {
        QTextDocument doc;
        RtfReader::read(doc, rtf.first(cut));
        const QString shown = doc.toPlainText();
        QVERIFY2(full.startsWith(shown),
                 qPrintable(QStringLiteral("cut at %1: %2").arg(cut).arg(shown)));
    }
    // Losing only the final byte must still give back the full document, formats and picture
    // included.
    QTextDocument lastCharLost;
    RtfReader::read(lastCharLost, rtf.chopped(1));
    QCOMPARE(DocumentDump::dump(lastCharLost), DocumentDump::dump(source));
}

VELMORA_TEST(RtfSafetyTest)
#include "tst_RtfSafety.moc"
