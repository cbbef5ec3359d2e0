#include "core/OfflineQueue.h"

#include "core/AppContext.h"
#include "platform/Cp1252.h"
#include "platform/SafeName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OfflineQueue {

namespace {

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
    const QStringList folders =
        dataFolder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QString &folder : folders) {
        if (folder.compare(name, Qt::CaseInsensitive) == 0)
            return folder;
    }
    return {};
}

bool isInside(const QString &path, const QString &folder)
{
    return path.startsWith(QDir::cleanPath(folder) + QLatin1Char('/'));
}

} // namespace

QString QueueFolder(const AppContext &ctx, const QString &user, const QString &host, bool create)
{
    if (!ctx.CurrentUser || user.isEmpty() || host.isEmpty())
        return {};
    const QString dataFolder = ctx.CurrentUser->DocumentsFolder;
    const QString name = user + QLatin1Char('@') + host;
    if (dataFolder.isEmpty() || !SafeName::isSafe(name))
        return {};
    const QDir data(dataFolder);
    QString folder = existingChild(data, name);
    if (folder.isEmpty()) {
        if (!create || !data.mkdir(name))
            return {};
        folder = name;
    }
    const QString path = QDir::cleanPath(data.filePath(folder));
    return isInside(path, dataFolder) ? path : QString();
}

std::optional<TakenMessage> TakeForDelivery(const QString &folder)
{
    const QDir dir(folder);
    const QString sending = dir.filePath(kSendingFile);
    // A new message may be queued while this one is on its way: it goes to a
    // new "instant.mes" and waits for the next delivery.
    if (!QFileInfo::exists(sending) && !QFile::rename(dir.filePath(kMessageFile), sending))
        return std::nullopt;
    QFile file(sending);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return TakenMessage{sending, Cp1252::toUnicode(file.readAll())};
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

} // namespace OfflineQueue
