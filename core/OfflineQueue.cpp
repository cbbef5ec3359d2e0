#include "core/OfflineQueue.h"

#include "core/AppContext.h"
#include "core/DataFolderListing.h"
#include "core/LastUsersBound.h"
#include "core/ModCommon.h"
#include "platform/CodePage.h"
#include "platform/DataFile.h"
#include "platform/FileWriteQueue.h"
#include "platform/RegularFile.h"
#include "platform/SafeName.h"
#include "platform/UnwrittenFile.h"
#include "platform/UserFile.h"

#include "platform/richtext/RtfFileAppender.h"
#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

namespace OfflineQueue {

namespace {

// Beside the queue, under a name no queued item can have.
const QString kAddressFile = QStringLiteral("last address");

// A dot-name, so whoever lists the queue does not show a message twice while
// it is on its way; it stays behind only when a delivery broke off.
const QString kSendingFile = QStringLiteral(".instant.mes.sending");
const QString kCopySeparator = QStringLiteral("@D@");
const QString kCopyPrefix = QStringLiteral("File");

// The folders were made on a file system that ignores case, so a peer may
// announce himself in other letters than the ones his folder was made with.
QString existingChild(const QDir &dataFolder, const QString &name)
{
    if (QFileInfo(dataFolder.filePath(name)).isDir())
        return name;
    // Asked for every user who logs in, so the folder is walked once without
    // building and sorting a list. Where two folders differ only in case, the
    // first in name order wins.
    QString found;
    QDirIterator it(dataFolder.path(), QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString folder = it.fileName();
        if (folder.compare(name, Qt::CaseInsensitive) == 0 && (found.isEmpty() || folder < found))
            found = folder;
    }
    return found;
}

bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

} // namespace

namespace {

// The queue folder of name under the data folder, as findChild finds it.
template<typename FindChild>
QString queueFolderBy(const AppContext &ctx, const QString &user, const QString &host, bool create,
                      FindChild findChild)
{
    if (!ctx.CurrentUser || user.isEmpty() || host.isEmpty())
        return {};
    const QString dataFolder = ctx.CurrentUser->DocumentsFolder;
    const QString name = user + QLatin1Char('@') + host;
    if (dataFolder.isEmpty() || !SafeName::isSafe(name))
        return {};
    const QDir data(dataFolder);
    QString folder = findChild(data, name);
    if (folder.isEmpty()) {
        if (!create || !data.mkdir(name))
            return {};
        folder = name;
    }
    const QString path = QDir::cleanPath(data.filePath(folder));
    return isInside(path, dataFolder) ? path : QString();
}

} // namespace

QString QueueFolder(const AppContext &ctx, const QString &user, const QString &host, bool create)
{
    return queueFolderBy(ctx, user, host, create, existingChild);
}

QString QueueFolder(const AppContext &ctx, const QString &user, const QString &host,
                    DataFolderListing &listing)
{
    return queueFolderBy(ctx, user, host, false, [&listing](const QDir &data, const QString &name) {
        return listing.find(data.path(), name);
    });
}

std::optional<TakenMessage> TakeForDelivery(const QString &folder, const CodePage &page,
                                            const std::function<bool()> &mayCommit)
{
    const QDir dir(folder);
    const QString sending = dir.filePath(kSendingFile);
    // A new message may be queued while this one is on its way: it goes to a
    // new "instant.mes" and waits for the next delivery.
    if (!QFileInfo::exists(sending)) {
        if (!QFileInfo::exists(dir.filePath(kMessageFile)) || (mayCommit && !mayCommit()) ||
            !QFile::rename(dir.filePath(kMessageFile), sending))
            return std::nullopt;
    }
    QFile file(sending);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return TakenMessage{sending, page.toUnicode(file.readAll())};
}

void TakeThroughWriter(AppContext &ctx, const QString &folder,
                       std::function<void(const std::optional<TakenMessage> &)> taken)
{
    const QString queue = QDir(folder).filePath(kMessageFile);
    const CodePage &page = ctx.wireCodePage();
    auto result = std::make_shared<std::optional<TakenMessage>>();
    FileWriteQueue::Locked job;
    job.run = [folder, &page, result](FileLock &, const std::function<bool()> &mayCommit,
                                      QString *) {
        *result = TakeForDelivery(folder, page, mayCommit);
        return FileWriteQueue::Ran::Done;
    };
    job.done = [result, taken] {
        taken(*result);
    };
    // A queue that is not there is not made to be read.
    job.create = false;
    // Nothing to keep: what was not taken stays queued for the next time.
    ctx.fileWrites().locked(queue, std::move(job));
}

std::optional<QString> SplitCopyName(const QString &fileName)
{
    const qsizetype at = fileName.indexOf(kCopySeparator, 0, Qt::CaseInsensitive);
    if (at < 0 || fileName.left(at).compare(kCopyPrefix, Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Everything after the first separator is the queued name, separators and all.
    const QString name = fileName.mid(at + kCopySeparator.size());
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

QString FindCopy(const QString &folder, const QString &name)
{
    if (folder.isEmpty() || name.isEmpty())
        return {};
    const QDir dir(folder);
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const std::optional<QString> queued = SplitCopyName(file);
        if (queued && queued->compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(file);
    }
    return {};
}

QString CopyName(const QString &name)
{
    return kCopyPrefix + kCopySeparator + name;
}

QString PostedHeading(const QDateTime &posted)
{
    // The month follows the user's language; the 12-hour marks stay AM and PM,
    // which some languages leave empty.
    const QTime t = posted.time();
    const int hour12 = t.hour() % 12 == 0 ? 12 : t.hour() % 12;
    return QStringLiteral("Posted Date : ") +
           QLocale::system().toString(posted.date(), QStringLiteral("MMM dd,yyyy ")) +
           QStringLiteral("%1:%2:%3 %4")
               .arg(hour12, 2, 10, QLatin1Char('0'))
               .arg(t.minute(), 2, 10, QLatin1Char('0'))
               .arg(t.second(), 2, 10, QLatin1Char('0'))
               .arg(t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

namespace {

// The queue's entry for one message; false for a text of line breaks only.
bool MakeEntry(QTextDocument &entry, const QString &text, const QTextCharFormat &format,
               const QDateTime &posted)
{
    const QString message = ModCommon::TrimCrLf(text);
    if (message.isEmpty())
        return false;

    QTextCharFormat heading;
    heading.setFontFamilies({QStringLiteral("Tahoma")});
    heading.setFontPointSize(9);
    heading.setFontWeight(QFont::Bold);
    heading.setForeground(QColor(0, 0, 255));

    // One paragraph for the heading, then the message's own lines: appended to
    // the queue, one line break stands between entries and none at the end.
    QTextCursor cursor(&entry);
    cursor.setCharFormat(heading);
    cursor.insertText(PostedHeading(posted));
    cursor.insertBlock(QTextBlockFormat(), format);
    QString lines = message;
    lines.replace(QLatin1String("\r\n"), QString(QChar::ParagraphSeparator));
    lines.replace(QLatin1Char('\n'), QChar::ParagraphSeparator);
    lines.replace(QLatin1Char('\r'), QChar::ParagraphSeparator);
    cursor.insertText(lines, format);
    return true;
}

} // namespace

bool WriteOfflineInstantMessage(const QString &folder, const QString &text,
                                const QTextCharFormat &format, const QDateTime &posted,
                                QString *error)
{
    QTextDocument entry;
    if (!MakeEntry(entry, text, format, posted))
        return true;
    return RtfFileAppender::append(QDir(folder).filePath(kMessageFile), entry, error);
}

void QueueInstantMessage(AppContext &ctx, const QString &folder, const QString &text,
                         const QTextCharFormat &format, const QDateTime &posted,
                         std::function<void(const QString &error)> failed)
{
    QTextDocument entry;
    if (MakeEntry(entry, text, format, posted))
        ctx.fileWrites().append(QDir(folder).filePath(kMessageFile), RtfWriter::write(entry),
                                std::move(failed), FileWriteQueue::Room::Any);
}

namespace {

bool copyWhole(const QString &from, const QString &to)
{
    // A pipe or a device is never waited on nor copied: it has no end.
    QFile source;
    if (RegularFile::OpenForReading(from, source) != RegularFile::Opened::Yes)
        return false;
    UserFile target(to);
    if (!target.open())
        return false;
    QByteArray chunk;
    while (!(chunk = source.read(1 << 20)).isEmpty()) {
        if (!target.write(chunk))
            return false;
    }
    return source.atEnd() && target.commit();
}

} // namespace

QStringList CopyFilesToOffline(const QString &folder, const QStringList &files)
{
    QStringList failed;
    const QDir dir(folder);
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        // An older copy may wait under other letters; the new one replaces it.
        const QString older = FindCopy(folder, name);
        const QString target = dir.filePath(CopyName(name));
        if (name.isEmpty() || !copyWhole(file, target)) {
            failed << file;
            continue;
        }
        if (!older.isEmpty() && older != target)
            QFile::remove(older);
    }
    return failed;
}

bool MessagesWait(AppContext &ctx, const QString &folder)
{
    const QDir dir(folder);
    const QString queue = dir.filePath(kMessageFile);
    return QFileInfo::exists(queue) || QFileInfo::exists(dir.filePath(kSendingFile)) ||
           QFileInfo::exists(UnwrittenFile::PathFor(queue)) || ctx.fileWrites().waiting(queue);
}

bool CopiesWait(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &file : dir.entryList(QDir::Files | QDir::Hidden)) {
        if (SplitCopyName(file))
            return true;
    }
    return false;
}

QString QueuedAddress(const QString &folder)
{
    const QString text = ModCommon::ReadFileText(QDir(folder).filePath(kAddressFile)).trimmed();
    return QHostAddress(text).isNull() ? QString() : text;
}

void SetQueuedAddress(const QString &folder, const QString &address)
{
    if (!address.isEmpty())
        DataFile::WriteText(QDir(folder).filePath(kAddressFile), address);
}

void NoteQueuedAddress(const QString &folder, const QString &address, bool fresh)
{
    if (!fresh) {
        // What waits keeps the note it was queued under: a new message must
        // not send the older ones somewhere else.
        if (QueuedAddress(folder).isEmpty())
            SetQueuedAddress(folder, address);
        return;
    }
    if (address.isEmpty())
        QFile::remove(QDir(folder).filePath(kAddressFile));
    else
        SetQueuedAddress(folder, address);
}

QString LastKnownAddress(const AppContext &ctx, const QString &key)
{
    // The list keeps the address he is known at, which somebody else on line
    // under his names does not move.
    if (const QString noted = LastUsersBound::LastAddress(ctx, key); !noted.isEmpty())
        return noted;
    for (const auto &entry : ctx.Users) {
        if (entry.value->userKey().compare(key, Qt::CaseInsensitive) == 0)
            return entry.value->HostIp;
    }
    return {};
}

void ForgetAddressWhenNoCopies(AppContext &ctx, const QString &folder)
{
    if (!MessagesWait(ctx, folder) && !CopiesWait(folder))
        QFile::remove(QDir(folder).filePath(kAddressFile));
}

} // namespace OfflineQueue
