/*
 * Builds documents with a cursor, writes them and holds the bytes against stored golden files,
 * then requires that reading those bytes back gives the same document and the same bytes again.
 * Further tests pin properties of the output: 7-bit bytes only, tables limited to the written
 * range, names stripped of control characters and ';', picture names derived from pixels, and a
 * shared RtfWriter::Memory that never changes what a write produces.
 */
#include "DocumentDump.h"
#include "support/TestRegistry.h"

#include "platform/richtext/RichTextPicture.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QFile>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>
#include <memory>

using DocumentDump::format;

namespace {

using Builder = std::function<void(QTextCursor &)>;

// At position 0 the document's existing first block is reused instead of inserting one, so a
// builder's first call leaves no empty block in front.
void paragraph(QTextCursor &c, int twips)
{
    if (c.position() > 0)
        c.insertBlock();
    c.setBlockFormat(RichTextProperty::indentFormat(twips));
}

// An empty result means the file must be written: returned when the update variable is set, when
// the file cannot be opened, or when it is empty.
QByteArray golden(const QString &name)
{
    QFile f(QStringLiteral(RICHTEXT_GOLDEN_DIR "/%1.rtf").arg(name));
    if (qEnvironmentVariableIsSet("VELMORA_UPDATE_GOLDEN"))
        return {};
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void updateGolden(const QString &name, const QByteArray &rtf)
{
    // A failed open is silent; matchesGolden still skips.
    QFile f(QStringLiteral(RICHTEXT_GOLDEN_DIR "/%1.rtf").arg(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(rtf);
}

} // namespace

// Our writer's output for a table of documents, kept as golden files. Reading a
// golden file and writing it again must give the same bytes.
class RtfWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void matchesGolden_data();
    void matchesGolden();
    void outputIsSevenBit();
    void tablesHoldOnlyWhatTheRangeUses();
    void namesAreWrittenAsPlainText();
    void pictureNamesFollowThePixels();
    void whatAWriterKeepsNeverShowsAnotherFormat();
    void aBoxEncodesEachPictureOnce();
};

void RtfWriterTest::matchesGolden_data()
{
    QTest::addColumn<Builder>("build");
    QTest::newRow("chat-message") << Builder([](QTextCursor &c) {
        paragraph(c, 0);
        c.insertText("Alice says", format("Tahoma", 9, QColor(134, 134, 135), "b"));
        paragraph(c, 200);
        c.insertText("hello there", format("Tahoma", 9, QColor(0, 0, 0)));
    });
    QTest::newRow("fonts-and-sizes") << Builder([](QTextCursor &c) {
        paragraph(c, 0);
        c.insertText("ten and a half ", format("Arial", 10.5));
        c.insertText("eight ", format("Tahoma", 8));
        c.insertText("twenty", format("Courier New", 20));
        c.insertText(" back", format("Arial", 10.5));
    });
    QTest::newRow("colours-and-styles") << Builder([](QTextCursor &c) {
        paragraph(c, 0);
        c.insertText("red ", format("Tahoma", 9, Qt::red));
        c.insertText("bold ", format("Tahoma", 9, Qt::red, "b"));
        c.insertText("italic ", format("Tahoma", 9, QColor(0, 0, 91), "i"));
        c.insertText("under ", format("Tahoma", 9, {}, "u"));
        c.insertText("struck", format("Tahoma", 9, {}, "s"));
        c.insertText(" all", format("Tahoma", 9, Qt::red, "bius"));
    });
    QTest::newRow("indents") << Builder([](QTextCursor &c) {
        paragraph(c, 0);
        c.insertText("none", format("Tahoma", 9));
        paragraph(c, 200);
        c.insertText("two hundred twips", format("Tahoma", 9));
        // An odd 7-twip indent, then an empty paragraph at 0 before 1440 twips, so both the small
        // value and the empty block must survive.
        paragraph(c, 7);
        c.insertText("seven twips", format("Tahoma", 9));
        paragraph(c, 0);
        paragraph(c, 1440);
        c.insertText("after an empty paragraph", format("Tahoma", 9));
    });
    QTest::newRow("unicode-and-escapes") << Builder([](QTextCursor &c) {
        paragraph(c, 0);
        // Backslash, braces and tab need escapes, the emoji is a surrogate pair, the line
        // separator must stay inside its paragraph, and the second run's font name is itself
        // non-ASCII.
        c.insertText(QString::fromUtf8("caf\u00e9 \u20ac5 \u00bd \\{braces}\t"
                                       "\u041f\u0440\u0438\u0432\u0435\u0442 \u4f60\u597d "
                                       "\U0001F600") +
                         QChar(QChar::LineSeparator) + "next line",
                     format("Tahoma", 9));
        c.insertText(QString::fromUtf8(" \u00fcber"),
                     format(QString::fromUtf8("Caf\u00e9 Font"), 9));
    });
    // The same image appears twice with a different one and a code ending in a space between them;
    // the last has an explicit 16×16 size and no emoticon code.
    QTest::newRow("pictures") << Builder([](QTextCursor &c) {
        paragraph(c, 200);
        const QTextCharFormat f = format("Tahoma", 9, {}, "b");
        c.insertText("smile ", f);
        RichTextPicture::insert(c, DocumentDump::picture(), {}, ":-)", f);
        c.insertText(" secret ", f);
        RichTextPicture::insert(c, DocumentDump::picture(19, Qt::red), {}, ":-* ", f);
        RichTextPicture::insert(c, DocumentDump::picture(), {}, ":-)", f);
        c.insertText(" photo ", f);
        RichTextPicture::insert(c, DocumentDump::picture(8, Qt::blue), QSizeF(16, 16), {}, f);
    });
    QTest::newRow("empty") << Builder([](QTextCursor &) {});
    // One paragraph of many short runs, as a long message has them: each run's text
    // must come from its own place in the document.
    QTest::newRow("long-line") << Builder([](QTextCursor &c) {
        paragraph(c, 200);
        const char *const fonts[] = {"Tahoma", "Arial", "Verdana"};
        // Each run is padded with dots to 40 characters, and its style is the first rule that
        // matches: n = 5 gives 5 % 3 = 2 and 5 % 4 = 1, so italic Verdana at 10.5 points with hue
        // 185.
        for (int n = 0; n < 120; ++n) {
            const QString run =
                QString::fromUtf8("run %1 caf\u00e9 \u4f60 ").arg(n).leftJustified(40, '.');
            c.insertText(run, format(fonts[n % 3], n % 2 ? 10.5 : 9,
                                     QColor::fromHsv(n * 37 % 360, 200, 150),
                                     n % 3 == 0   ? "b"
                                     : n % 4 == 1 ? "i"
                                     : n % 5 == 2 ? "u"
                                                  : ""));
        }
    });
}

void RtfWriterTest::matchesGolden()
{
    QFETCH(Builder, build);
    QTextDocument doc;
    QTextCursor c(&doc);
    build(c);
    const QByteArray rtf = RtfWriter::write(doc);
    const QString name = QString::fromLatin1(QTest::currentDataTag());
    const QByteArray expected = golden(name);
    // No golden bytes: this run records the writer's output and skips rather than passing.
    if (expected.isEmpty()) {
        updateGolden(name, rtf);
        QSKIP("golden file written");
    }
    QCOMPARE(rtf, expected);

    QTextDocument reread;
    // Read-then-write of the golden bytes must rebuild the built document and reproduce the bytes
    // exactly.
    RtfReader::read(reread, expected);
    QCOMPARE(DocumentDump::dump(reread), DocumentDump::dump(doc));
    QCOMPARE(RtfWriter::write(reread), expected);
}

void RtfWriterTest::outputIsSevenBit()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QString all;
    // Every code point from 1 to 0x2FFF except surrogates, in a font whose name is also non-ASCII,
    // so every character outside ASCII has to be escaped.
    for (int u = 1; u < 0x3000; ++u) {
        if (!QChar(u).isSurrogate())
            all.append(QChar(u));
    }
    c.insertText(all, format(QString::fromUtf8("\u00c9l\u00e9gante"), 9));
    const QByteArray rtf = RtfWriter::write(doc);
    for (char b : rtf)
        QVERIFY2(uchar(b) < 0x80, "a byte of the writer's output has the high bit set");
}

void RtfWriterTest::tablesHoldOnlyWhatTheRangeUses()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText("aaa", format("Arial", 9, Qt::red));
    c.insertText("bbb", format("Tahoma", 9, Qt::blue));
    // Positions 3 to 6 cover only "bbb", so Tahoma is the sole font, f0, and the colour table
    // holds just its empty auto entry and blue.
    const QByteArray rtf = RtfWriter::write(doc, 3, 6);
    QVERIFY(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Tahoma;}}"));
    QVERIFY(rtf.contains("{\\colortbl ;\\red0\\green0\\blue255;}"));
    QVERIFY(!rtf.contains("aaa"));
}

void RtfWriterTest::namesAreWrittenAsPlainText()
{
    // Font names and emoticon codes are one line of text; a ';' would end a font's entry.
    QTextDocument doc;
    QTextCursor c(&doc);
    // The tab, ';' and \x01 must vanish from the font name and the tab from the emoticon code, and
    // the stripped output must survive a read and write unchanged.
    c.insertText("x", format("Odd\t;Name\x01", 9));
    RichTextPicture::insert(c, DocumentDump::picture(), {}, ":-\t)", {});
    const QByteArray rtf = RtfWriter::write(doc);
    QVERIFY(rtf.contains("\\fcharset0 OddName;}"));
    QVERIFY(rtf.contains("{\\*\\velmoraemoticon :-)}"));
    QTextDocument reread;
    RtfReader::read(reread, rtf);
    QCOMPARE(RtfWriter::write(reread), rtf);
}

void RtfWriterTest::pictureNamesFollowThePixels()
{
    // Names remembered across insertions must give the name the pixels give: the same
    // image shares one resource, one painted over after it was named gets its own.
    QTextDocument doc;
    QTextCursor c(&doc);
    RichTextPicture::NameCache names;
    QImage image = DocumentDump::picture();
    // All three insertions share one NameCache; the image is repainted blue after being named
    // twice, so the third must get its name from its new pixels.
    RichTextPicture::insert(c, image, {}, {}, {}, &names);
    RichTextPicture::insert(c, image, {}, {}, {}, &names);
    image.fill(Qt::blue);
    RichTextPicture::insert(c, image, {}, {}, {}, &names);

    QList<QTextImageFormat> pictures;
    // The pictures sit at positions 0 to 2, and a cursor's char format is that of the character
    // before it, hence positions 1 to 3.
    for (int at = 1; at <= 3; ++at) {
        c.setPosition(at);
        pictures.append(c.charFormat().toImageFormat());
    }
    QCOMPARE(pictures[0].name(), pictures[1].name());
    QVERIFY(pictures[1].name() != pictures[2].name());
    QCOMPARE(RichTextPicture::image(doc, pictures[0]), DocumentDump::picture());
    QCOMPARE(RichTextPicture::image(doc, pictures[2]), image);

    QTextDocument fresh;
    QTextCursor f(&fresh);
    // Without any cache, the same pixels in another document must give the same name.
    RichTextPicture::insert(f, image, {}, {}, {});
    f.setPosition(1);
    QCOMPARE(f.charFormat().toImageFormat().name(), pictures[2].name());
}

// A box's writes remember what each format of its document showed; the next
// write must still show each format as it is now.
void RtfWriterTest::whatAWriterKeepsNeverShowsAnotherFormat()
{
    const auto document = [](const QTextCharFormat &first) {
        auto doc = std::make_unique<QTextDocument>();
        QTextCursor c(doc.get());
        c.insertText("first ", first);
        c.insertText("second", format("Verdana", 9, Qt::darkGreen, "u"));
        return doc;
    };
    QTextCharFormat sizeless; // takes its size from the document's default font
    sizeless.setFontItalic(true);
    const auto one = document(format("Arial", 10, Qt::red, "b"));
    const auto other = document(format("Tahoma", 12, Qt::blue, "i")); // same places, other formats
    const auto plain = document(sizeless);

    // One Memory is shared by every write, as a box's repeated writes share it; each result must
    // equal a write with no memory.
    RtfWriter::Memory memory;
    const auto write = [&](const QTextDocument &doc) {
        return RtfWriter::write(doc, 0, doc.characterCount() - 1, &memory);
    };
    // other has the same places as one but different formats, and one follows it again, so
    // remembering by place alone would show a wrong format.
    for (const QTextDocument *doc : {one.get(), other.get(), one.get(), plain.get()})
        QCOMPARE(write(*doc), RtfWriter::write(*doc));
    // The sizeless run takes its size from the default font, so after the change to 20 points the
    // output must carry \fs40, RTF sizes being in half-points.
    plain->setDefaultFont(QFont("Arial", 20));
    QCOMPARE(write(*plain), RtfWriter::write(*plain));
    QVERIFY(write(*plain).contains("\\fs40"));
}

// A box writes a message's emoticon as often as messages come, each drawn
// afresh: the same picture is encoded once for the box, and another picture
// never comes out as the one remembered.
void RtfWriterTest::aBoxEncodesEachPictureOnce()
{
    const auto drawn = [](QColor colour) {
        QImage image(19, 19, QImage::Format_ARGB32);
        image.fill(colour);
        return image;
    };
    const auto message = [](const QImage &picture) {
        auto doc = std::make_unique<QTextDocument>();
        QTextCursor c(doc.get());
        c.insertText("well done ");
        RichTextPicture::insert(c, picture, {}, QStringLiteral(":-)"), {});
        return doc;
    };
    RtfWriter::Memory memory;
    const auto write = [&](const QTextDocument &doc) {
        return RtfWriter::write(doc, 0, doc.characterCount() - 1, &memory);
    };
    // Each image is drawn afresh, so only equal pixels can match: yellow and green give two
    // distinct pictures for Memory to hold.
    for (const QColor colour : {Qt::yellow, Qt::yellow, Qt::green, Qt::yellow}) {
        const auto doc = message(drawn(colour));
        QCOMPARE(write(*doc), RtfWriter::write(*doc));
    }
    QCOMPARE(memory.pictures.size(), 2);
}

VELMORA_TEST(RtfWriterTest)
#include "tst_RtfWriter.moc"
