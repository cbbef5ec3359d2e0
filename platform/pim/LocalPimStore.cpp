/*
 * Keeps items as files in folders under one root directory. A folder is any directory that holds a
 * small INI marker with its id, kind and name. Listing walks the tree from the root after making
 * sure each kind has its default folder, and skips a directory without a valid marker together
 * with everything under it. Contacts are written as vCards, the calendar kinds as iCalendar text
 * whose UID is the file name, and mail as .eml files moved from tmp into new. Batches make and
 * stage files on several threads through Batch and commit them together at the end.
 */
#include "platform/pim/LocalPimStore.h"

#include "platform/ParallelFor.h"
#include "platform/pim/CalendarFile.h"
#include "platform/pim/ContactCard.h"
#include "platform/pim/PimFolderPicker.h"
#include "platform/pim/PrivateFile.h"
#include "platform/pim/StagedFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <QUuid>

#include <array>
#include <atomic>
#include <mutex>
#include <utility>
#include <vector>

namespace {
// A directory is a folder only when this file is present in it with valid contents.
const QString kMarkerFile = QStringLiteral(".velmora-folder");
const QString kIdKey = QStringLiteral("Id");
const QString kKindKey = QStringLiteral("Kind");
const QString kNameKey = QStringLiteral("Name");
// Bounds of the walk, so a deep or crowded tree cannot stall the program.
constexpr int kMaxDepth = 16;
// Fewer items than this are made faster by one thread than by handing them
// out. Kept small: on a busy desk each thread gets a share of a processor, and
// a card's text is work for the processor, so even a small item (20 cards)
// comes through sooner on two threads; a thread costs far less than 8 cards.
constexpr qsizetype kItemsPerSlice = 8;
// Items a batch is given one by one are made and written in groups of this many.
constexpr size_t kItemsPerHandOver = 512;
// Cap on the folders one listing returns; the walk stops once it is reached.
constexpr qsizetype kMaxFolders = 4096;
constexpr qsizetype kMaxNameLength = 255;
// Larger markers are refused before QSettings parses them.
constexpr qint64 kMaxMarkerSize = 64 * 1024;

// One row per kind: the word stored under Kind in a marker, and the directory name of the kind's
// default folder under the root.
struct KindInfo
{
    PimItemKind kind;
    const char *word;
    const char *defaultFolder;
};
constexpr std::array<KindInfo, 6> kKinds{{{PimItemKind::Contact, "Contact", "Contacts"},
                                          {PimItemKind::Mail, "Mail", "Inbox"},
                                          {PimItemKind::Appointment, "Appointment", "Calendar"},
                                          {PimItemKind::Journal, "Journal", "Journal"},
                                          {PimItemKind::Note, "Note", "Notes"},
                                          {PimItemKind::Task, "Task", "Tasks"}}};

// A kind that is not in the table falls back to the Mail row.
const KindInfo &infoOf(PimItemKind kind)
{
    for (const KindInfo &info : kKinds) {
        if (info.kind == kind)
            return info;
    }
    return kKinds[1];
}
} // namespace

LocalPimStore::LocalPimStore(QString root)
    : mRoot(std::move(root))
{}

QString LocalPimStore::kindName(PimItemKind kind)
{
    return QLatin1String(infoOf(kind).word);
}

std::optional<PimItemKind> LocalPimStore::kindFromName(const QString &name)
{
    for (const KindInfo &info : kKinds) {
        if (name.compare(QLatin1String(info.word), Qt::CaseInsensitive) == 0)
            return info.kind;
    }
    return std::nullopt;
}

// A folder is recognized only when its marker is a regular file, not a link, of at most 64 KiB,
// with an id that parses as a UUID, a known kind and a non-blank name of at most 255 characters.
// The id comes back in lowercase without braces, the form every comparison here uses, and parentId
// is left for collect to fill in.
std::optional<PimFolder> LocalPimStore::readFolder(const QString &directory)
{
    const QString marker = QDir(directory).filePath(kMarkerFile);
    const QFileInfo info(marker);
    if (!info.isFile() || info.isSymLink() || info.size() > kMaxMarkerSize)
        return std::nullopt;
    const QSettings ini(marker, QSettings::IniFormat);
    const QUuid id = QUuid::fromString(ini.value(kIdKey).toString());
    const std::optional<PimItemKind> kind = kindFromName(ini.value(kKindKey).toString());
    const QString name = ini.value(kNameKey).toString();
    if (id.isNull() || !kind || name.trimmed().isEmpty() || name.size() > kMaxNameLength)
        return std::nullopt;
    return PimFolder{id.toString(QUuid::WithoutBraces), *kind, name, QString(), directory};
}

// Creates the directory first, then the marker; sync forces the write, so a failure shows in the
// status returned.
bool LocalPimStore::writeFolder(const QString &directory, const PimFolder &folder)
{
    if (!QDir().mkpath(directory))
        return false;
    QSettings ini(QDir(directory).filePath(kMarkerFile), QSettings::IniFormat);
    ini.setValue(kIdKey, folder.id);
    ini.setValue(kKindKey, kindName(folder.kind));
    ini.setValue(kNameKey, folder.name);
    ini.sync();
    return ini.status() == QSettings::NoError;
}

// For each of the six kinds, a default directory whose marker is missing, invalid or of another
// kind gets a new marker with a fresh id, replacing whatever marker was there.
void LocalPimStore::ensureDefaultFolders()
{
    for (const KindInfo &info : kKinds) {
        const QString directory = QDir(mRoot).filePath(QLatin1String(info.defaultFolder));
        const std::optional<PimFolder> found = readFolder(directory);
        if (found && found->kind == info.kind)
            continue;
        const PimFolder folder{QUuid::createUuid().toString(QUuid::WithoutBraces), info.kind,
                               QLatin1String(info.defaultFolder), QString(), directory};
        writeFolder(directory, folder);
    }
}

// The root's children are at depth 0, so levels 0 through 16 are read. Children are visited in
// name order, hidden directories included, which keeps the walk and the folder cap in the same
// order from one listing to the next.
void LocalPimStore::collect(const QString &directory, const QString &parentId, int depth,
                            QList<PimFolder> &out) const
{
    if (depth > kMaxDepth)
        return;
    const QFileInfoList children =
        QDir(directory).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo &child : children) {
        if (out.size() >= kMaxFolders)
            return;
        if (child.isSymLink())
            continue;
        std::optional<PimFolder> folder = readFolder(child.filePath());
        if (!folder)
            continue;
        // When two markers share an id, the first in walk order wins, and the later directory is
        // left out together with its subtree.
        const bool repeated = std::any_of(out.cbegin(), out.cend(),
                                          [&](const PimFolder &f) { return f.id == folder->id; });
        if (repeated)
            continue;
        folder->parentId = parentId;
        out.append(*folder);
        // Only folders are descended into, and the child's id becomes the parent id of what lies
        // below it.
        collect(child.filePath(), folder->id, depth + 1, out);
    }
}

// Listing first ensures the default folders, so it may write markers.
QList<PimFolder> LocalPimStore::listFolders()
{
    ensureDefaultFolders();
    QList<PimFolder> folders;
    collect(mRoot, QString(), 0, folders);
    return folders;
}

std::optional<PimFolder> LocalPimStore::folderFromId(const QString &id)
{
    // The id is parsed and reformatted so that braces or upper case in the request still match; an
    // id that does not parse finds nothing without listing.
    const QUuid wanted = QUuid::fromString(id);
    if (wanted.isNull())
        return std::nullopt;
    const QString key = wanted.toString(QUuid::WithoutBraces);
    for (const PimFolder &folder : listFolders()) {
        if (folder.id == key)
            return folder;
    }
    return std::nullopt;
}

std::optional<PimFolder> LocalPimStore::defaultFolder(PimItemKind kind)
{
    // Asked for at every item received: the other folders are looked at only
    // when this one is missing.
    const QString directory = QDir(mRoot).filePath(QLatin1String(infoOf(kind).defaultFolder));
    std::optional<PimFolder> folder = readFolder(directory);
    // The full pass over every kind runs only when the default directory lacks a matching marker.
    if (!folder || folder->kind != kind) {
        ensureDefaultFolders();
        folder = readFolder(directory);
    }
    if (!folder || folder->kind != kind)
        return std::nullopt;
    return folder;
}

std::optional<PimFolder> LocalPimStore::pickFolder(QWidget *owner)
{
    const QList<PimFolder> folders = listFolders();
    // The result comes from the same list the picker was shown, so an id that is not in that list
    // gives nothing.
    const std::optional<QString> id = PimFolderPicker::pick(owner, folders);
    if (!id)
        return std::nullopt;
    for (const PimFolder &folder : folders) {
        if (folder.id == *id)
            return folder;
    }
    return std::nullopt;
}

bool LocalPimStore::insideRoot(const QString &path) const
{
    // canonicalPath resolves links and is empty for a path that does not exist. The '/' in the
    // prefix test keeps a sibling such as root2 from passing as inside root.
    const QString root = QDir(mRoot).canonicalPath();
    const QString folder = QDir(path).canonicalPath();
    return !root.isEmpty() && !folder.isEmpty() &&
           (folder == root || folder.startsWith(root + QLatin1Char('/')));
}

bool LocalPimStore::folderReady(const PimItem &item) const
{
    // The directories are made before insideRoot runs, because a missing directory has no
    // canonical path and would fail the check.
    return !item.folderPath.isEmpty() && PrivateFile::makeFolder(mRoot) &&
           PrivateFile::makeFolder(item.folderPath) && insideRoot(item.folderPath);
}

QString LocalPimStore::fileFor(const PimItem &item)
{
    const QDir folder(item.folderPath);
    // An existing file is reused only when it lies directly in the item's folder; any other path,
    // as after a move, gets a fresh UUID name.
    if (!item.path.isEmpty() && QFileInfo(item.path).absolutePath() == folder.absolutePath())
        return item.path;
    const QString extension =
        item.kind == PimItemKind::Contact ? QStringLiteral(".vcf") : QStringLiteral(".ics");
    return folder.filePath(QUuid::createUuid().toString(QUuid::WithoutBraces) + extension);
}

QByteArray LocalPimStore::bytesOf(const PimItem &item, const QString &path)
{
    if (item.kind == PimItemKind::Contact)
        return VCard::Write(ContactCard::FromProperties(item.properties));
    // The file's base name, the UUID from fileFor, becomes the calendar UID, so the two stay equal
    // across rewrites.
    return CalendarFile::Write(item.kind, item.properties, QFileInfo(path).completeBaseName());
}

bool LocalPimStore::save(PimItem &item)
{
    if (!folderReady(item))
        return false;
    const QDir folder(item.folderPath);
    // A mail is written under tmp and then renamed into new, so new never holds a half-written
    // message. Each save makes a new name, so the mail's path changes every time.
    if (item.kind == PimItemKind::Mail) {
        const QString tmp = folder.filePath(QStringLiteral("tmp"));
        const QString fresh = folder.filePath(QStringLiteral("new"));
        if (!PrivateFile::makeFolder(tmp) || !PrivateFile::makeFolder(fresh) ||
            !PrivateFile::makeFolder(folder.filePath(QStringLiteral("cur"))))
            return false;
        const QString name =
            QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".eml");
        const QString staged = QDir(tmp).filePath(name);
        const QString target = QDir(fresh).filePath(name);
        if (!PrivateFile::write(staged, item.message))
            return false;
        // A failed rename removes the staged copy, so nothing is left behind in tmp.
        if (!QFile::rename(staged, target)) {
            QFile::remove(staged);
            return false;
        }
        item.path = target;
        return true;
    }
    const QString path = fileFor(item);
    // No bytes only when the item's format could not be made at all.
    const QByteArray bytes = bytesOf(item, path);
    if (bytes.isEmpty() || !PrivateFile::write(path, bytes))
        return false;
    item.path = path;
    return true;
}

// The items of one batch, taken on several threads at once: each made into its
// file by the thread that took it, staged, and made durable together.
class LocalPimStore::Batch
{
public:
    explicit Batch(LocalPimStore &store)
        : mStore(store)
    {}
    void take(PimItem item);
    // Once every take has returned; false when any item was not stored.
    bool commit() { return mFiles.commit() && !mFailed; }

private:
    bool folderReady(const PimItem &item);

    LocalPimStore &mStore;
    // Holds the files of the items that were neither mail nor replacements; commit writes them out
    // together.
    StagedFiles mFiles;
    std::mutex mLock;            // for mReady
    QHash<QString, bool> mReady; // per folder: checked once a batch
    // Set from any thread when an item fails, and read only by commit.
    std::atomic<bool> mFailed = false;
};

// Runs on several threads at once. Any failure only sets mFailed, so the other items still go
// ahead.
void LocalPimStore::Batch::take(PimItem item)
{
    // A file that replaces another, or a mail, goes the single way.
    if (item.kind == PimItemKind::Mail || !item.path.isEmpty()) {
        if (!mStore.save(item))
            mFailed = true;
        return;
    }
    // A folder that failed its check leaves path empty, which counts as a failed item below.
    const QString path = folderReady(item) ? fileFor(item) : QString();
    // No bytes only when the item's format could not be made at all.
    const QByteArray bytes = path.isEmpty() ? QByteArray() : bytesOf(item, path);
    if (bytes.isEmpty())
        mFailed = true;
    else
        mFiles.add(path, bytes);
}

bool LocalPimStore::Batch::folderReady(const PimItem &item)
{
    // The lock is held across the store's check, so when threads reach a new folder at the same
    // time only one of them creates and checks it. A failed result is cached too and fails every
    // later item of that folder in this batch.
    const std::lock_guard lock(mLock);
    auto known = mReady.find(item.folderPath);
    if (known == mReady.end())
        known = mReady.insert(item.folderPath, mStore.folderReady(item));
    return *known;
}

// Items are pulled from next on the calling thread only, up to 512 at a time, so at most one group
// is held in memory. Each full group is shared out in slices of 8 and written before more items
// are pulled.
bool LocalPimStore::saveAll(const std::function<std::optional<PimItem>()> &next)
{
    // Making a card's text and writing its file is most of a large batch's
    // time: the processors share it, a group of items at a time.
    Batch batch(*this);
    std::vector<PimItem> group;
    const auto handOver = [&] {
        ParallelFor(qsizetype(group.size()), kItemsPerSlice, [&](qsizetype begin, qsizetype end) {
            for (qsizetype i = begin; i < end; ++i)
                batch.take(std::move(group[size_t(i)]));
        });
        group.clear();
    };
    while (std::optional<PimItem> item = next()) {
        group.push_back(std::move(*item));
        if (group.size() == kItemsPerHandOver)
            handOver();
    }
    // Hands over the last partial group, which may be empty.
    handOver();
    // mFiles.commit runs even when an item failed, so the staged files of the items that succeeded
    // are still written.
    return batch.commit();
}

// itemAt is called from the worker threads, so it must be callable from several threads at once.
bool LocalPimStore::saveEach(qsizetype count, const std::function<PimItem(qsizetype)> &itemAt)
{
    // Each thread makes its share of the items, their text and their files
    // in one go.
    Batch batch(*this);
    ParallelFor(count, kItemsPerSlice, [&](qsizetype begin, qsizetype end) {
        for (qsizetype i = begin; i < end; ++i)
            batch.take(itemAt(i));
    });
    return batch.commit();
}

// The copy is written into the target folder first, and the old file is removed only after that
// succeeds. Within the same folder the path is reused and nothing is removed. The caller's item
// changes only on success.
bool LocalPimStore::move(PimItem &item, const PimFolder &folder)
{
    if (folder.kind != item.kind)
        return false;
    const QString before = item.path;
    PimItem moved = item;
    moved.folderId = folder.id;
    moved.folderPath = folder.path;
    if (!save(moved))
        return false;
    if (!before.isEmpty() && before != moved.path)
        QFile::remove(before);
    item = moved;
    return true;
}

// The suffix alone decides the format: .eml is kept as raw mail bytes with no properties, .vcf as
// the file's first card, and .ics as one calendar item. Any other suffix, a link or a file over 64
// MiB gives nothing.
std::optional<PimItem> LocalPimStore::readItem(const QString &path)
{
    QFile file(path);
    const QFileInfo info(path);
    if (info.isSymLink() || info.size() > 64 * 1024 * 1024 || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    PimItem item;
    item.path = path;
    item.folderPath = info.absolutePath();
    const QString suffix = info.suffix().toLower();
    QVariantMap texts;
    if (suffix == QLatin1String("eml")) {
        item.kind = PimItemKind::Mail;
        item.message = bytes;
        return item;
    }
    if (suffix == QLatin1String("vcf")) {
        const std::optional<QList<VCard::Card>> cards = VCard::Read(bytes);
        if (!cards)
            return std::nullopt;
        item.kind = PimItemKind::Contact;
        texts = ContactCard::ToProperties(cards->first());
    } else if (suffix == QLatin1String("ics")) {
        const std::optional<CalendarFile::Item> read = CalendarFile::Read(bytes);
        if (!read)
            return std::nullopt;
        item.kind = read->kind;
        texts = read->properties;
    } else {
        return std::nullopt;
    }
    // Each text is converted to its stored type by PimItem::convert; a property it rejects is
    // dropped without failing the whole item.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        if (const std::optional<QVariant> value = PimItem::convert(item.kind, it.key(), *it))
            item.properties.insert(it.key(), *value);
    }
    return item;
}
