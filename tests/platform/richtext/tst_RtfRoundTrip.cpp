#include "DocumentDump.h"
#include "support/TestRegistry.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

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

} // namespace

// Read, append and write, many times over: the daily log stays what was written.
class RtfRoundTripTest : public QObject
{
    Q_OBJECT

private slots:
    void dayLogKeepsEveryEntryExactly();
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

VELMORA_TEST(RtfRoundTripTest)
#include "tst_RtfRoundTrip.moc"
