#include "chat/ChatLogFile.h"

#include "chat/SystemTimeText.h"
#include "core/ModCommon.h"
#include "platform/richtext/RichTextProperty.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The day's log is our own file and grows with every entry; a peer's message
// never gets near this bound.
RtfLimits ownLogLimits()
{
    RtfLimits limits;
    limits.maxInputBytes = 64 * 1024 * 1024;
    return limits;
}

bool fail(QString *error, const QString &description)
{
    if (error)
        *error = description;
    return false;
}

} // namespace

QString ChatLogFile::FileName(const QDate &day)
{
    return QStringLiteral("LOG@") + day.toString(QStringLiteral("yyyyMMdd")) +
           QStringLiteral(".rtf");
}

bool ChatLogFile::AppendEntry(const QString &folder, const QString &label,
                              const QByteArray &bodyRtf, const QDateTime &when, QString *error)
{
    if (folder.isEmpty())
        return fail(error, QStringLiteral("Path not found"));
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        return fail(error, QStringLiteral("Path not found: ") + folder);
    const QString path = ModCommon::JoinPath(folder, FileName(when.date()));

    QTextDocument doc;
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly))
            return fail(error, existing.errorString());
        RtfReader::read(doc, existing.readAll(), ownLogLimits());
    }

    QTextCursor cursor(&doc);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format = cursor.charFormat();
    if (doc.isEmpty()) {
        format.setFontFamilies({QStringLiteral("Tahoma")});
        format.setFontPointSize(9);
    }
    format.setForeground(QColor(Qt::black));
    format.setFontWeight(QFont::Normal);
    format.setFontItalic(false);
    cursor.insertText(QStringLiteral("Entry Time : #") + SystemTimeText(when.time()) +
                          QStringLiteral("# ") + QString(30, QLatin1Char('-')),
                      format);
    cursor.insertBlock();
    cursor.insertText(label, format);
    cursor.insertBlock();
    RtfReader::insert(cursor, bodyRtf, ownLogLimits());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.mergeBlockFormat(RichTextProperty::indentFormat(0));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, file.errorString());
    file.write(RtfWriter::write(doc));
    if (!file.commit())
        return fail(error, file.errorString());
    return true;
}
