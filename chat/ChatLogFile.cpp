/*
 * Turns one conversation into a day-log entry and finds the day file it belongs to. buildEntry
 * lays the entry out in a QTextDocument: a time line and a label line in 9-point black Tahoma,
 * then the conversation's RTF through RtfReader, then an empty paragraph. EntryRtf serialises that
 * document for a writer that appends elsewhere. AppendEntry resolves the path with DayFile and
 * hands the document to RtfFileAppender itself.
 */
#include "chat/ChatLogFile.h"

#include "chat/SystemTimeText.h"
#include "core/ModCommon.h"
#include "platform/richtext/RtfFileAppender.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Writes description only when error is non-null, and always returns false.
bool fail(QString *error, const QString &description)
{
    if (error)
        *error = description;
    return false;
}

// The entry as a document of its own: the two preamble lines in the log's plain
// format, the conversation, and the empty paragraph that ends it.
void buildEntry(QTextDocument &doc, const QString &label, const QByteArray &bodyRtf,
                const QDateTime &when)
{
    // Every attribute is set explicitly, so the preamble lines carry the log's plain format and
    // not whatever the document defaults to.
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Tahoma")});
    format.setFontPointSize(9);
    format.setForeground(QColor(Qt::black));
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    QTextCursor cursor(&doc);
    // The line is "Entry Time : #", the time text, "# " and then 30 hyphens.
    cursor.insertText(QStringLiteral("Entry Time : #") + SystemTimeText(when.time()) +
                          QStringLiteral("# ") + QString(30, QLatin1Char('-')),
                      format);
    cursor.insertBlock();
    cursor.insertText(label, format);
    cursor.insertBlock();
    // The conversation is our own window's, already held whole in memory.
    RtfLimits limits;
    // The limit is exactly the body's own size, so the whole conversation is accepted and nothing
    // beyond it.
    limits.maxInputBytes = bodyRtf.size();
    RtfReader::insert(cursor, bodyRtf, limits);
    // Moving to End first puts the closing empty paragraph after everything the reader inserted,
    // wherever the reader left the cursor.
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
}

} // namespace

QString ChatLogFile::FileName(const QDate &day)
{
    // The day in yyyyMMdd form keeps every name the same length, so the names sort by day.
    return QStringLiteral("LOG@") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".rtf");
}

QString ChatLogFile::DayFile(const QString &folder, const QDate &day, QString *error)
{
    // An empty folder is refused before QDir sees it: "" is returned, with the reason in error.
    if (folder.isEmpty()) {
        fail(error, QStringLiteral("Path not found"));
        return {};
    }
    // mkdir makes one level only, so a folder whose parent is missing fails here.
    if (!QDir(folder).exists() && !QDir().mkdir(folder)) {
        fail(error, QStringLiteral("Path not found: ") + folder);
        return {};
    }
    return ModCommon::JoinPath(folder, FileName(day));
}

QByteArray ChatLogFile::EntryRtf(const QString &label, const QByteArray &bodyRtf,
                                 const QDateTime &when)
{
    QTextDocument entry;
    buildEntry(entry, label, bodyRtf, when);
    return RtfWriter::write(entry);
}

bool ChatLogFile::AppendEntry(const QString &folder, const QString &label,
                              const QByteArray &bodyRtf, const QDateTime &when, QString *error)
{
    // DayFile has already filled error when it returns "", so this returns false without touching
    // error.
    const QString path = DayFile(folder, when.date(), error);
    if (path.isEmpty())
        return false;
    QTextDocument entry;
    buildEntry(entry, label, bodyRtf, when);
    return RtfFileAppender::append(path, entry, error);
}
