/*
 * Drives ChatLogFile::AppendEntry against day files in temporary folders and reads the results
 * back through RtfReader to check text, formats and picture counts. Each entry is built as RTF
 * from a QTextDocument holding one bold line plus an emoticon turned into a picture. parse sets
 * the reader's input limit to the data's own size, so even very large files are read whole. Rows
 * cover one file per day, font and colour tables merged from entries and from foreign documents,
 * leftovers of an interrupted append, day files the writer must refuse without touching, and two
 * processes appending to the same file at once.
 */
#include "support/TestRegistry.h"

#include "chat/ChatLogFile.h"
#include "chat/ReplaceRTFPictures.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// The day's log: one document per day, entries in order, every entry keeping its
// formats and pictures however the file's tables grow, and day files that cannot
// take an entry safely left alone.
class tst_ChatLogFile : public QObject
{
    Q_OBJECT
private slots:
    void entriesOfOneDayMakeOneDocument();
    void midnightStartsANewFile();
    void everyEntryKeepsItsFormatsAsTheTablesGrow();
    void anotherWritersDocumentKeepsItsFormats_data();
    void anotherWritersDocumentKeepsItsFormats();
    void logPastTheOldReadCapKeepsItsEnd();
    void appendCutShortIsDroppedByTheNext_data();
    void appendCutShortIsDroppedByTheNext();
    void unsafeDayFileIsLeftAsItWas_data();
    void unsafeDayFileIsLeftAsItWas();
    void missingParentFolderFailsAndWritesNothing();
    void unreadableDayFileIsKept();
    void twoCopiesOnOneHomeLoseNoEntry();
};

namespace {

// Its date yields the file name kDay, LOG@ followed by yyyyMMdd, as the midnight row confirms with
// the 15th and 16th.
const QDateTime kMorning(QDate(2026, 3, 15), QTime(10, 23, 45));
const QString kDay = QStringLiteral("LOG@20260315.rtf");

// A conversation: one bold line in the given font and colour, with a smiley picture.
QByteArray conversation(const QString &text, const QString &font = QStringLiteral("Tahoma"),
                        const QColor &color = QColor(200, 0, 0))
{
    // " :-)" is added after the text and ReplaceRTFPictures turns it into a picture, so every
    // entry reads as its text, a space and one image.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setForeground(color);
    f.setFontFamilies({font});
    c.insertText(text + QStringLiteral(" :-)"), f);
    ReplaceRTFPictures(doc);
    // A whole document with its own closing brace, which the byte-level rows chop off when they
    // extend it.
    return RtfWriter::write(doc);
}

// The entry times of kMorning and a minute later as the user's clock reads
// them, written out by hand for the locales the suite runs in; empty for
// another locale.
QStringList fixedEntryTimes()
{
    // The results are compared literally, so a locale not listed makes the one row that uses them
    // skip rather than guess a format.
    const QString locale = QLocale::system().name();
    if (locale == QLatin1String("C"))
        return {QStringLiteral("10:23:45"), QStringLiteral("10:24:45")};
    if (locale == QLatin1String("en_US"))
        return {QStringLiteral("10:23:45 AM"), QStringLiteral("10:24:45 AM")};
    if (locale == QLatin1String("en_GB") || locale == QLatin1String("de_DE"))
        return {QStringLiteral("10:23:45"), QStringLiteral("10:24:45")};
    return {};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A missing or unopenable file yields an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // QVERIFY and QCOMPARE return from this helper only, so a failed write is recorded while the
    // calling row carries on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    QCOMPARE(f.write(bytes), bytes.size());
}

std::unique_ptr<QTextDocument> parse(const QByteArray &rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    RtfLimits limits;
    // The limit equals the input's size, so input of any size, the 65 MiB row included, stays
    // within it.
    limits.maxInputBytes = rtf.size();
    RtfReader::read(*doc, rtf, limits);
    return doc;
}

std::unique_ptr<QTextDocument> load(const QString &path)
{
    return parse(readAll(path));
}

// "Family #rrggbb" (or "auto"), plus " bold", of the text's first character.
QString formatOf(const QTextDocument &doc, const QString &text)
{
    // A cursor's char format is that of the character before its position, so moving one past the
    // match start gives the format of the match's first character.
    const QTextCursor hit = doc.find(text);
    if (hit.isNull())
        return QStringLiteral("missing");
    QTextCursor at = hit;
    at.setPosition(hit.selectionStart() + 1);
    const QTextCharFormat f = at.charFormat();
    // A foreground with no brush means no colour was set and reads as "auto"; otherwise the
    // #rrggbb name is used.
    const QString color = f.foreground().style() == Qt::NoBrush ? QStringLiteral("auto")
                                                                : f.foreground().color().name();
    // Only the first family is taken; with no family at all the result starts with a space, as the
    // "no tables" row's " auto" expects.
    return f.fontFamilies().toStringList().value(0) + QLatin1Char(' ') + color +
           (f.fontWeight() >= QFont::Bold ? QStringLiteral(" bold") : QString());
}

int pictures(const QTextDocument &doc)
{
    // Counts image fragments in every block; each entry from conversation adds one.
    int n = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it)
            n += it.fragment().charFormat().isImageFormat() ? 1 : 0;
    }
    return n;
}

} // namespace

void tst_ChatLogFile::entriesOfOneDayMakeOneDocument()
{
    QTemporaryDir dir;
    // The logs folder does not exist yet, but its parent does, and the first append must still
    // succeed.
    const QString folder = dir.filePath(QStringLiteral("logs"));
    const QString path = folder + QLatin1Char('/') + kDay;
    QVERIFY(ChatLogFile::AppendEntry(folder, "Chat to : Bob@pc5", conversation("first"), kMorning));
    const QByteArray one = readAll(path);
    QVERIFY(ChatLogFile::AppendEntry(folder, "Chat to : Ann@pc6", conversation("second"),
                                     kMorning.addSecs(60)));

    const QByteArray bytes = readAll(path);
    // A single RTF header: the second entry is spliced into the first document rather than written
    // as a second document.
    QVERIFY(bytes.startsWith("{\\rtf"));
    QCOMPARE(bytes.count("{\\rtf"), 1);
    // The first entry's bytes stand as they were; only its closing brace is gone.
    QVERIFY(bytes.startsWith(one.chopped(1)));
    // Each entry: its two preamble lines, the conversation, one empty line.
    const QString rule = QStringLiteral("# ") + QString(30, QLatin1Char('-'));
    const QString picture(QChar::ObjectReplacementCharacter);
    // The times as the user reads them on the clock: nothing after the seconds
    // (or the AM/PM mark), no zone.
    const QStringList times = fixedEntryTimes();
    if (times.isEmpty())
        QSKIP("no entry times written out for this locale");
    // An empty line separates the two entries, and the document ends right after the last
    // conversation line.
    QCOMPARE(load(path)->toPlainText(), "Entry Time : #" + times[0] + rule +
                                            "\nChat to : Bob@pc5\n" + "first " + picture + "\n\n" +
                                            "Entry Time : #" + times[1] + rule +
                                            "\nChat to : Ann@pc6\n" + "second " + picture + "\n");
}

void tst_ChatLogFile::midnightStartsANewFile()
{
    QTemporaryDir dir;
    // 23:59:59 and 00:00:01 fall on different dates, so each entry goes to the file of its own day
    // and the second file holds only the later entry.
    QVERIFY(ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5", conversation("late"),
                                     QDateTime(QDate(2026, 3, 15), QTime(23, 59, 59))));
    QVERIFY(ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5", conversation("early"),
                                     QDateTime(QDate(2026, 3, 16), QTime(0, 0, 1))));
    QVERIFY(load(dir.filePath("LOG@20260315.rtf"))->toPlainText().contains("late"));
    const QString next = load(dir.filePath("LOG@20260316.rtf"))->toPlainText();
    QVERIFY(next.contains("early"));
    QVERIFY(!next.contains("late"));
}

void tst_ChatLogFile::everyEntryKeepsItsFormatsAsTheTablesGrow()
{
    struct Entry
    {
        QString text, font;
        QColor color;
    };
    // Fonts and colours repeat and alternate, so Tahoma and red must be reused from the tables
    // while Courier New, blue, green and Arial are added; each entry must still read back in its
    // own format.
    const QList<Entry> entries = {{"entry0", "Tahoma", QColor(200, 0, 0)},
                                  {"entry1", "Courier New", QColor(0, 0, 200)},
                                  {"entry2", "Tahoma", QColor(0, 200, 0)},
                                  {"entry3", "Arial", QColor(200, 0, 0)}};
    QTemporaryDir dir;
    for (int i = 0; i < entries.size(); ++i)
        QVERIFY(ChatLogFile::AppendEntry(
            dir.path(), "Chat to : Bob@pc5",
            conversation(entries[i].text, entries[i].font, entries[i].color), kMorning.addSecs(i)));

    const auto doc = load(dir.filePath(kDay));
    QCOMPARE(pictures(*doc), 4);
    for (const Entry &e : entries)
        QCOMPARE(formatOf(*doc, e.text), e.font + QLatin1Char(' ') + e.color.name() + " bold");
    // The preamble lines read as Tahoma in black without bold, whatever the entries around them
    // use.
    QCOMPARE(formatOf(*doc, "Entry Time"), QStringLiteral("Tahoma #000000"));
    QCOMPARE(formatOf(*doc, "Chat to"), QStringLiteral("Tahoma #000000"));
}

void tst_ChatLogFile::anotherWritersDocumentKeepsItsFormats_data()
{
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<QString>("oldFormat");
    // Fonts numbered 3 and 7 plus a colour table with an empty first slot: after the merge, these
    // numbers must still mean the same font and colour for the old text.
    QTest::newRow("own numbering")
        << QByteArray("{\\rtf1\\ansi\\deff3{\\fonttbl{\\f3\\fswiss Arial;}"
                      "{\\f7\\froman Times New Roman;}}\r\n"
                      "{\\colortbl;\\red0\\green128\\blue0;}\r\n"
                      "\\pard\\f7\\cf1 old words\\par\r\n}\r\n")
        << "Times New Roman #008000";
    QTest::newRow("no colour table")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 old words\\par}")
        << "Arial auto";
    // No tables at all: the old text has no family, hence the leading space.
    QTest::newRow("no tables") << QByteArray("{\\rtf1 old words\\par}") << " auto";
    // Entries without their ';': a reader keeps the font and drops the colour.
    QTest::newRow("unfinished entries")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}\\f1 Courier}"
                      "{\\colortbl;\\red0\\green128\\blue0;\\red9\\green9\\blue9}"
                      "\\pard\\f1\\cf1 old words\\par}")
        << "Courier #008000";
}

void tst_ChatLogFile::anotherWritersDocumentKeepsItsFormats()
{
    QFETCH(QByteArray, day);
    QFETCH(QString, oldFormat);
    // The reader is checked first, so a mismatch after appending points at the writer and not the
    // reader.
    QCOMPARE(formatOf(*parse(day), "old words"), oldFormat);
    QTemporaryDir dir;
    writeAll(dir.filePath(kDay), day);
    // Two appends: the first merges into the foreign tables, the second into tables the writer has
    // already changed.
    QVERIFY(ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5",
                                     conversation("new words", "Arial", QColor(0, 128, 0)),
                                     kMorning));
    QVERIFY(ChatLogFile::AppendEntry(dir.path(), "Chat to : Ann@pc6",
                                     conversation("newer words", "Verdana", QColor(0, 0, 128)),
                                     kMorning));

    const auto doc = load(dir.filePath(kDay));
    // The old text stays first, with the first entry's time line right after it.
    QVERIFY(doc->toPlainText().startsWith(QStringLiteral("old words\nEntry Time")));
    QCOMPARE(formatOf(*doc, "old words"), oldFormat);
    QCOMPARE(formatOf(*doc, "new words"), QStringLiteral("Arial #008000 bold"));
    QCOMPARE(formatOf(*doc, "newer words"), QStringLiteral("Verdana #000080 bold"));
    QCOMPARE(formatOf(*doc, "Chat to : Ann"), QStringLiteral("Tahoma #000000"));
}

void tst_ChatLogFile::logPastTheOldReadCapKeepsItsEnd()
{
    // 65 MiB of earlier entries, then the last words before the document's end.
    const QByteArray line = "\\pard\\li0\\f0\\fs18\\cf1\\b some earlier talk\\par\n";
    const QByteArray last = "\\pard\\li0 the very last words\\par\n";
    // A real entry without its closing brace, followed by lines filling about 65 MiB (65 MiB
    // divided by the line length, rounded down), then the last words and a brace.
    const QByteArray day = conversation("first").chopped(1) +
                           line.repeated(65 * 1024 * 1024 / line.size()) + last + '}';
    // Everything from the first \pard to just before the final brace: the old body the rewrite
    // must carry over byte for byte.
    const QByteArray oldBody = day.mid(day.indexOf("\\pard")).chopped(1);
    QTemporaryDir dir;
    writeAll(dir.filePath(kDay), day);

    // A colour the file lacks: the tables grow and the whole file is written anew.
    QVERIFY(ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5",
                                     conversation("after", "Arial", QColor(1, 2, 3)), kMorning));
    const QByteArray bytes = readAll(dir.filePath(kDay));
    const qsizetype bodyAt = bytes.indexOf("\\pard");
    // The old body sits unchanged right after the new header, whose tables may now be longer.
    QVERIFY(bytes.mid(bodyAt, oldBody.size()) == oldBody);
    // The new header, the last words and what follows them read as one document.
    const auto end = parse(bytes.first(bodyAt) + last + bytes.mid(bodyAt + oldBody.size()));
    QVERIFY(end->toPlainText().startsWith("the very last words\nEntry Time : #"));
    QCOMPARE(formatOf(*end, "after"), QStringLiteral("Arial #010203 bold"));
}

void tst_ChatLogFile::appendCutShortIsDroppedByTheNext_data()
{
    QTest::addColumn<QByteArray>("leftOver");
    // What a crash can leave after the document's closing brace.
    QTest::newRow("whole piece, brace not turned")
        << QByteArray("{\\*\\velmoraappend}{\\plain\\uc1\\pard lost words\\par}}");
    QTest::newRow("piece cut off") << QByteArray("{\\*\\velmoraappend}{\\plain\\uc1\\pard lost wo");
    QTest::newRow("marker cut off") << QByteArray("{\\*\\velmo");
}

void tst_ChatLogFile::appendCutShortIsDroppedByTheNext()
{
    QFETCH(QByteArray, leftOver);
    QTemporaryDir dir;
    const QString path = dir.filePath(kDay);
    QVERIFY(
        ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5", conversation("kept"), kMorning));
    const QByteArray before = readAll(path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::Append));
    // Written raw after the document's closing brace, where an interrupted append would leave it.
    f.write(leftOver);
    f.close();
    // The leftover does not change what the file reads as.
    QCOMPARE(load(path)->toPlainText(), parse(before)->toPlainText());

    // The next append must drop the leftover: both entries present, no "lost" text, and the file
    // still starting with the old document up to its closing brace.
    QVERIFY(
        ChatLogFile::AppendEntry(dir.path(), "Chat to : Ann@pc6", conversation("next"), kMorning));
    const QString text = load(path)->toPlainText();
    QVERIFY(text.contains("kept"));
    QVERIFY(text.contains("next"));
    QVERIFY(!text.contains("lost"));
    QVERIFY(readAll(path).startsWith(before.chopped(1)));
}

void tst_ChatLogFile::unsafeDayFileIsLeftAsItWas_data()
{
    QTest::addColumn<QByteArray>("day");
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("plain text") << QByteArray("Entry Time : #10:00:00 AM\r\nhello\r\n") << false;
    QTest::newRow("no closing brace")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\pard hello\\par") << false;
    QTest::newRow("cut in its tables") << QByteArray("{\\rtf1{\\fonttbl{\\f0 Ari") << false;
    // A valid document made read-only, so only the write itself can fail.
    QTest::newRow("read-only") << conversation("mine") << true;
}

void tst_ChatLogFile::unsafeDayFileIsLeftAsItWas()
{
    QFETCH(QByteArray, day);
    QFETCH(bool, readOnly);
    QTemporaryDir dir;
    const QString path = dir.filePath(kDay);
    writeAll(path, day);
    if (readOnly) {
        // Owner-read only; if the file still opens read-write, the check cannot hold and the row
        // is skipped.
        QFile::setPermissions(path, QFile::ReadOwner);
        if (QFile(path).open(QIODevice::ReadWrite))
            QSKIP("this user may write any file");
    }
    QString error;
    // The append must fail, give a reason and leave the bytes exactly as they were.
    QVERIFY(!ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5", conversation("x"), kMorning,
                                      &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(readAll(path), day);
    // Hidden files are listed too, so any temporary or lock file left behind would show; only the
    // day file may remain.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{kDay});
}

void tst_ChatLogFile::missingParentFolderFailsAndWritesNothing()
{
    QTemporaryDir dir;
    // Two levels below an existing folder: the append must fail without creating even the first
    // level.
    const QString folder = dir.filePath(QStringLiteral("missing/logs"));
    QString error;
    QVERIFY(!ChatLogFile::AppendEntry(folder, "Chat to : Bob@pc5", conversation("x"), kMorning,
                                      &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
}

void tst_ChatLogFile::unreadableDayFileIsKept()
{
    // The day's name taken by something that is not a file: the writer
    // reports it and leaves it as it was.
    QTemporaryDir dir;
    // A folder takes the day file's name, so the writer cannot open it as a file.
    QVERIFY(QDir(dir.path()).mkdir(kDay));
    QString error;
    QVERIFY(!ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5", conversation("x"), kMorning,
                                      &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath(kDay)).isDir());
}

VELMORA_TEST(tst_ChatLogFile)
#include "tst_ChatLogFile.moc"

// Two desks on one home (a home on a file server) end at the same moment and
// both append to the day's log: every entry of each lands, in one document.
void tst_ChatLogFile::twoCopiesOnOneHomeLoseNoEntry()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("logs"));
    // The folder is created beforehand, so neither process has to create it.
    QVERIFY(QDir().mkpath(folder));
    constexpr int kEntries = 40;
    const QStringList names{QStringLiteral("ann"), QStringLiteral("bob")};
    std::vector<std::unique_ptr<QProcess>> desks;
    for (const QString &name : names) {
        desks.push_back(std::make_unique<QProcess>());
        desks.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // DAY_LOG_WRITER is a path fixed at build time; each process gets the folder, its name and
        // the entry count, and both are started before either is awaited, so their appends
        // overlap.
        desks.back()->start(QStringLiteral(DAY_LOG_WRITER),
                            {folder, name, QString::number(kEntries)});
    }
    for (auto &desk : desks) {
        // Up to two minutes each; a crash or a non-zero exit code fails the row.
        QVERIFY(desk->waitForFinished(120000));
        QCOMPARE(desk->exitStatus(), QProcess::NormalExit);
        QCOMPARE(desk->exitCode(), 0);
    }
    const QString text = load(folder + QLatin1Char('/') + kDay)->toPlainText();
    QStringList missing;
    for (const QString &name : names) {
        for (int i = 0; i < kEntries; ++i) {
            // Each entry's text is the name, " entry ", the index and a line break; including the
            // break keeps "bob entry 1" from matching inside "bob entry 10".
            const QString entry = QStringLiteral("%1 entry %2\n").arg(name).arg(i);
            // A count other than one catches both a lost entry and a duplicated one.
            if (text.count(entry) != 1)
                missing << entry.trimmed();
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
    // The header count must be exactly 80, forty from each process.
    QCOMPARE(text.count(QStringLiteral("Entry Time : #")), 2 * kEntries);
}
