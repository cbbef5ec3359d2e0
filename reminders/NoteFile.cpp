/*
 * Lays out note files on disk and moves them between bytes and title/text pairs. WriteNew builds
 * the bytes with Compose and stores them under a free numeric name. Read decodes a file through
 * Cp1252Kept, and Parse splits the result at the first separator. ListTitle derives the short name
 * shown in the list. IsNotePath is the check a path must pass before it is opened or deleted.
 */
#include "reminders/NoteFile.h"

#include "core/AppContext.h"
#include "core/ModCommon.h"
#include "platform/Cp1252Kept.h"
#include "platform/UserFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace NoteFile {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
// The longest list title, in characters, kept when ListTitle cuts a title.
constexpr qsizetype kTitleLength = 15;
} // namespace

QString Folder(const AppContext &ctx)
{
    return ModCommon::JoinPath(ctx.paths.dataFolder, QStringLiteral("Notes"));
}

bool LoadNotesFolder(const AppContext &ctx)
{
    // mkpath also returns true when the folder already exists, so only a failed creation returns
    // false.
    return QDir().mkpath(Folder(ctx));
}

bool IsListedName(const QString &fileName)
{
    // No dot is required and case matters. "xnte" is listed, but "a.NTE" is not.
    return fileName.endsWith(QLatin1String("nte"), Qt::CaseSensitive);
}

bool IsNotePath(const AppContext &ctx, const QString &path)
{
    // Relative paths are refused before cleaning, so none can resolve against the working
    // directory.
    if (path.isEmpty() || !QFileInfo(path).isAbsolute())
        return false;
    const QFileInfo clean(QDir::cleanPath(path));
    // cleanPath collapses "..", so "Notes/../x.nte" resolves outside the folder and fails. The
    // parent must equal the folder exactly, so files in subfolders fail too.
    return IsListedName(clean.fileName()) && clean.absolutePath() == QDir::cleanPath(Folder(ctx));
}

Note Parse(const QString &content)
{
    // Only the first separator splits the content. Any later separators stay in the text.
    const qsizetype at = content.indexOf(kSeparator);
    if (at < 0)
        return {content, QString()};
    return {content.left(at), content.mid(at + 1)};
}

QByteArray Compose(const QString &title, const QString &text)
{
    QString cleanTitle = TrimSpaces(title);
    // Removing separators from the title keeps Parse's first-separator split on the separator that
    // Compose adds. Separators inside the text are left alone.
    cleanTitle.remove(kSeparator);
    return Cp1252Kept::fromUnicode(cleanTitle + kSeparator + text);
}

QString TrimSpaces(const QString &s)
{
    qsizetype start = 0;
    qsizetype end = s.size();
    // Only U+0020 counts as a space; tabs and line breaks stay.
    while (start < end && s.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.mid(start, end - start);
}

QString ListTitle(const QString &title, const QString &text)
{
    QString s;
    // The title is used unless it is only spaces; otherwise the text is used.
    if (!TrimSpaces(title).isEmpty())
        s = ModCommon::TrimCrLf(title);
    else if (!TrimSpaces(text).isEmpty())
        s = ModCommon::TrimCrLf(text);
    if (s.isEmpty())
        return s;
    // The test looks at the last line break, the cut at the first one.
    const qsizetype lastBreak = s.lastIndexOf(kCrLf) + 1;
    // lastBreak is 0 when there is no break. For "Shopping\r\nmilk" the last break is at 8, so
    // lastBreak is 9, which is not over 15, and the result is cut at the first break: "Shopping".
    // When the last break lies beyond 15, the first 15 characters are kept.
    if (lastBreak == 0 || lastBreak > kTitleLength)
        return s.left(kTitleLength);
    return s.left(s.indexOf(kCrLf));
}

qint64 EpochSeconds(const QDateTime &local)
{
    // The local wall-clock reading is reinterpreted as UTC, so the number ignores the zone offset.
    // For example, 1970-01-01 00:01:00 local gives 60.
    return QDateTime(local.date(), local.time(), QTimeZone::utc()).toSecsSinceEpoch();
}

ReadResult Read(const QString &path, QString &content)
{
    content.clear();
    const QFileInfo info(path);
    // An empty file reports Missing, the same as an absent one.
    if (!info.isFile() || info.size() == 0)
        return ReadResult::Missing;
    if (info.size() > kMaxBytes)
        return ReadResult::TooLarge;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ReadResult::Failed;
    // The size is checked again on the read itself because the file may have grown since the stat.
    // Reading one byte over the limit is enough to tell.
    const QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes)
        return ReadResult::TooLarge;
    content = Cp1252Kept::toUnicode(bytes);
    return ReadResult::Ok;
}

QString TooLargeMessage(const QString &path)
{
    return QStringLiteral("The note file %1 is larger than 1 MB and was skipped.")
        .arg(QDir::toNativeSeparators(path));
}

QString WriteNew(const AppContext &ctx, qint64 seconds, const QString &avoid, const QString &title,
                 const QString &text, QString *error)
{
    LoadNotesFolder(ctx);
    const QString folder = Folder(ctx);
    // Two saves in one second must not share a name: the later one takes the
    // next number nobody holds.
    QString path;
    // If 1000.nte exists, the note becomes 1001.nte. A path equal to `avoid` is skipped even when
    // no such file exists.
    for (qint64 n = seconds;; ++n) {
        path = ModCommon::JoinPath(folder, QString::number(n) + QStringLiteral(".nte"));
        if (path != avoid && !QFileInfo::exists(path))
            break;
    }
    // On failure an empty path is returned and `error` carries the reason.
    if (!UserFile::Write(path, Compose(title, text), error))
        return QString();
    return path;
}

} // namespace NoteFile
