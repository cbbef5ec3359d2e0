#include "DocumentDump.h"
#include "support/GoldenFile.h"
#include "support/TestRegistry.h"

#include "platform/Cp1252.h"
#include "platform/richtext/RichTextBox.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// A conversation as a chat window shows it: header, indented body with an emoticon.
QByteArray conversation(int n)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Bob says"),
                 DocumentDump::format("Tahoma", 8, QColor(0, 0, 91), "b"));
    c.insertBlock(RichTextProperty::indentFormat(200));
    c.insertText(QStringLiteral("message %1 ").arg(n),
                 DocumentDump::format("Arial", 10.5, Qt::red));
    RichTextPicture::insert(c, DocumentDump::picture(), {}, ":-)",
                            DocumentDump::format("Arial", 10.5));
    c.insertText(QString::fromUtf8(" caf\u00e9"), DocumentDump::format("Arial", 10.5, {}, "u"));
    c.insertBlock(RichTextProperty::indentFormat(0));
    return RtfWriter::write(doc);
}

// One entry as a log writer appends it to the end of the day's document.
void appendEntry(QTextDocument &doc, int n)
{
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("Entry Time : #10:23:45# %1\nChat to : Bob@host\n")
                     .arg(QString(30, QLatin1Char('-'))),
                 DocumentDump::format("Tahoma", 9, Qt::black));
    RtfReader::insert(c, conversation(n));
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("\n\n"));
    c.mergeBlockFormat(RichTextProperty::indentFormat(0));
}

// The number of entries in the writer's font or colour table.
int fontEntries(const QByteArray &rtf)
{
    return int(rtf.count("\\fcharset0"));
}

int colorEntries(const QByteArray &rtf)
{
    const qsizetype start = rtf.indexOf("{\\colortbl");
    return int(rtf.mid(start, rtf.indexOf('}', start) - start).count(';'));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Read, append and write, many times over: the daily log stays what was written.
class RtfRoundTripTest : public QObject
{
    Q_OBJECT

private slots:
    void dayLogKeepsEveryEntryExactly();
    void fuzzSeedsReadAndWriteToTheSameBytes_data();
    void fuzzSeedsReadAndWriteToTheSameBytes();
    void aBoxShowsEachMessageInItsOwnFormats();
};

void RtfRoundTripTest::dayLogKeepsEveryEntryExactly()
{
    QTextDocument expected; // the same entries, never written out
    QByteArray file;
    for (int n = 0; n < 40; ++n) {
        QTextDocument doc;
        RtfReader::read(doc, file);
        appendEntry(doc, n);
        file = RtfWriter::write(doc);
        appendEntry(expected, n);

        QTextDocument reread;
        RtfReader::read(reread, file);
        QCOMPARE(DocumentDump::dump(reread), DocumentDump::dump(expected));
        QCOMPARE(RtfWriter::write(reread), file);
    }
    QCOMPARE(fontEntries(file), 2);
    QCOMPARE(colorEntries(file), 4); // auto, black, dark blue, red
    QCOMPARE(expected.blockCount(), 1 + 40 * 6);
    QCOMPARE(file.count("\\pict"), 40);
}

void RtfRoundTripTest::fuzzSeedsReadAndWriteToTheSameBytes_data()
{
    QTest::addColumn<QString>("seed");
    const QDir seeds(QStringLiteral(RICHTEXT_SEEDS_DIR));
    const QStringList names = seeds.entryList(QDir::Files, QDir::Name);
    QVERIFY2(!names.isEmpty(), "no seed documents found");
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << seeds.filePath(name);
}

// What the writer makes of each document the fuzzer starts from is kept as a
// golden file: the bytes a peer or a day log gets must not change, whichever
// way the text goes, the reader and writer alone or a box's own RTF (with its
// conversions between QString and bytes and what it keeps between writes).
void RtfRoundTripTest::fuzzSeedsReadAndWriteToTheSameBytes()
{
    QFETCH(QString, seed);
    const QByteArray input = fileBytes(seed);
    const QString golden =
        QStringLiteral(RICHTEXT_GOLDEN_DIR "/seeds/%1").arg(QFileInfo(seed).fileName());

    QTextDocument doc;
    RtfReader::read(doc, input);
    // No character shows without a byte of its own: a chat message short in bytes
    // is taken as short in characters without a read.
    QVERIFY(doc.characterCount() - 1 <= input.size());
    const QByteArray expected = RtfWriter::write(doc);
    VELMORA_COMPARE_GOLDEN(expected, golden);

    RichTextBox box;
    box.setSelRTF(Cp1252::toUnicode(input));
    box.selectAll();
    QCOMPARE(box.SelRTF().toLatin1(), expected);
    QCOMPARE(box.TextRTF().toLatin1(), expected); // a second write, from what the box kept

    RichTextBox again;
    again.setTextRTF(box.TextRTF());
    QCOMPARE(again.TextRTF().toLatin1(), expected);
}

// A box remembers the formats of the messages it read; each message that follows,
// one property apart from the last, must still show exactly in its own.
void RtfRoundTripTest::aBoxShowsEachMessageInItsOwnFormats()
{
    using DocumentDump::format;
    const QList<QTextCharFormat> formats = {
        format("Arial", 10, Qt::red, "b"),     format("Arial", 10, Qt::blue, "b"),
        format("Tahoma", 10, Qt::blue, "b"),   format("Tahoma", 10.5, Qt::blue, "b"),
        format("Tahoma", 10.5, Qt::blue),      format("Tahoma", 10.5, Qt::blue, "i"),
        format("Tahoma", 10.5, Qt::blue, "u"), format("Tahoma", 10.5, Qt::blue, "s"),
        format("Tahoma", 10.5, {}, "s"),       QTextCharFormat(),
        format("Arial", 10, Qt::red, "b")};
    RichTextBox box;
    for (const QTextCharFormat &f : formats) {
        QTextDocument message;
        QTextCursor c(&message);
        c.insertText(QStringLiteral("one message "), f);
        c.insertText(QStringLiteral("and a word in green"), format("Verdana", 9, Qt::darkGreen));
        const QByteArray rtf = RtfWriter::write(message);
        QTextDocument expected;
        RtfReader::read(expected, rtf);

        box.clear();
        box.setSelRTF(QString::fromLatin1(rtf));
        QCOMPARE(DocumentDump::dump(*box.document()), DocumentDump::dump(expected));
        QCOMPARE(box.TextRTF().toLatin1(), rtf);
    }
}

VELMORA_TEST(RtfRoundTripTest)
#include "tst_RtfRoundTrip.moc"
