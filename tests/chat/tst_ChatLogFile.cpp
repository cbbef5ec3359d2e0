#include "support/TestRegistry.h"

#include "chat/ChatLogFile.h"
#include "chat/ReplaceRTFPictures.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

// The day's log: one document per day, entries in order, formats and pictures
// kept through every rewrite, and failures that leave the old file alone.
class tst_ChatLogFile : public QObject
{
    Q_OBJECT
private slots:
    void entriesOfOneDayMakeOneDocument();
    void midnightStartsANewFile();
    void formatsAndPicturesSurviveRepeatedAppends();
    void missingParentFolderFailsAndWritesNothing();
    void unreadableDayFileIsKept();
};

namespace {

const QDateTime kMorning(QDate(2026, 3, 15), QTime(10, 23, 45));

// A conversation: one bold red line with a smiley picture.
QByteArray conversation(const QString &text)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextCharFormat f;
    f.setFontWeight(QFont::Bold);
    f.setForeground(QColor(200, 0, 0));
    f.setFontFamilies({QStringLiteral("Tahoma")});
    c.insertText(text + QStringLiteral(" :-)"), f);
    ReplaceRTFPictures(doc);
    return RtfWriter::write(doc);
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

std::unique_ptr<QTextDocument> load(const QString &path)
{
    auto doc = std::make_unique<QTextDocument>();
    RtfLimits limits;
    limits.maxInputBytes = 64 * 1024 * 1024;
    RtfReader::read(*doc, readAll(path), limits);
    return doc;
}

int pictures(const QTextDocument &doc)
{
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
    const QString folder = dir.filePath(QStringLiteral("logs"));
    QVERIFY(ChatLogFile::AppendEntry(folder, "Chat to : Bob@pc5", conversation("first"), kMorning));
    QVERIFY(ChatLogFile::AppendEntry(folder, "Chat to : Ann@pc6", conversation("second"),
                                     kMorning.addSecs(60)));

    const QString path = folder + QStringLiteral("/LOG@20260315.rtf");
    const QByteArray bytes = readAll(path);
    QVERIFY(bytes.startsWith("{\\rtf"));
    QCOMPARE(bytes.count("{\\rtf"), 1);
    const QString text = load(path)->toPlainText();
    const QString entryTime = QStringLiteral("Entry Time : #");
    QCOMPARE(text.count(entryTime), 2);
    QVERIFY(text.contains(QStringLiteral("# ") + QString(30, QLatin1Char('-'))));
    const qsizetype first = text.indexOf(QStringLiteral("Chat to : Bob@pc5"));
    const qsizetype second = text.indexOf(QStringLiteral("Chat to : Ann@pc6"));
    QVERIFY(first > 0 && second > first);
    QVERIFY(text.indexOf(QStringLiteral("first")) > first);
    QVERIFY(text.indexOf(QStringLiteral("second")) > second);
}

void tst_ChatLogFile::midnightStartsANewFile()
{
    QTemporaryDir dir;
    QVERIFY(ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5", conversation("late"),
                                     QDateTime(QDate(2026, 3, 15), QTime(23, 59, 59))));
    QVERIFY(ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5", conversation("early"),
                                     QDateTime(QDate(2026, 3, 16), QTime(0, 0, 1))));
    QVERIFY(load(dir.filePath("LOG@20260315.rtf"))->toPlainText().contains("late"));
    const QString next = load(dir.filePath("LOG@20260316.rtf"))->toPlainText();
    QVERIFY(next.contains("early"));
    QVERIFY(!next.contains("late"));
}

void tst_ChatLogFile::formatsAndPicturesSurviveRepeatedAppends()
{
    QTemporaryDir dir;
    for (int i = 0; i < 4; ++i)
        QVERIFY(ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5",
                                         conversation(QStringLiteral("entry%1").arg(i)),
                                         kMorning.addSecs(i)));
    const auto doc = load(dir.filePath("LOG@20260315.rtf"));
    QCOMPARE(pictures(*doc), 4);
    // The first entry's text still carries its own format after three rewrites.
    QTextCursor hit = doc->find(QStringLiteral("entry0"));
    QVERIFY(!hit.isNull());
    const QTextCharFormat f = hit.charFormat();
    QVERIFY(f.fontWeight() >= QFont::Bold);
    QCOMPARE(f.foreground().color(), QColor(200, 0, 0));
    // The preamble is plain black text.
    QTextCursor preamble = doc->find(QStringLiteral("Entry Time"));
    QVERIFY(preamble.charFormat().fontWeight() < QFont::Bold);
}

void tst_ChatLogFile::missingParentFolderFailsAndWritesNothing()
{
    QTemporaryDir dir;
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
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("LOG@20260315.rtf")));
    QString error;
    QVERIFY(!ChatLogFile::AppendEntry(dir.path(), "Chat to : Bob@pc5", conversation("x"), kMorning,
                                      &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(QFileInfo(dir.filePath("LOG@20260315.rtf")).isDir());
}

VELMORA_TEST(tst_ChatLogFile)
#include "tst_ChatLogFile.moc"
