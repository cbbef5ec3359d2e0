/*
 * Holds the kept changes as dropped sections plus each section's key values or removals, and moves
 * them between memory and the hidden kept file. Read opens the file without a lock. Merge takes
 * the kept file's lock, layers the given changes over or under what it holds, and writes it whole.
 * TakeOlder folds the older per-exit files into one set and removes them once merged. Parse and
 * serialize share one binary layout.
 */
#include "platform/SettingsKept.h"

#include "platform/FileLock.h"
#include "platform/PlatformLog.h"
#include "platform/UserFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Parse refuses data whose first two fields differ from these.
constexpr quint32 kSettingsKeptMagic = 0x56534554; // "VSET"
constexpr quint8 kSettingsKeptVersion = 1;
// Far beyond the keys of any settings file: a larger one is none of ours.
constexpr qint64 kSettingsKeptMaxBytes = 16 << 20;

// The whole of a file of ours, never through a link; nothing when missing.
std::optional<QByteArray> readOwn(int fd, QString *error, const QString &path)
{
    struct stat st
    {
    };
    // fstat checks the open descriptor itself; anything but a regular file, or above 16 << 20 =
    // 16777216 bytes, is refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kSettingsKeptMaxBytes) {
        *error =
            QStringLiteral("%1 is no file of kept settings").arg(QDir::toNativeSeparators(path));
        return std::nullopt;
    }
    QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
    qsizetype done = 0;
    while (done < bytes.size()) {
        // Reads at the running offset, retrying on EINTR; a read of 0 before the size fstat gave
        // ends it as an error.
        const ssize_t n = ::pread(fd, bytes.data() + done, size_t(bytes.size() - done), done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
            return std::nullopt;
        }
        done += n;
    }
    return bytes;
}

QString olderPrefix(const QString &settingsFile)
{
    return QStringLiteral(".") + QFileInfo(settingsFile).fileName() + QStringLiteral(".unwritten-");
}

} // namespace

QString SettingsKept::PathFor(const QString &settingsFile)
{
    const QFileInfo info(settingsFile);
    // Example: /home/u/app.ini gives /home/u/.app.ini.kept in the same folder.
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".kept");
}

void SettingsKept::drop(const QString &section)
{
    // Keys kept earlier for the section go with it; the name is recorded once, compared without
    // regard to case.
    mKeys.remove(section);
    if (!mDropped.contains(section, Qt::CaseInsensitive))
        mDropped.append(section);
}

void SettingsKept::add(const SettingsEdit::Edit &edit, const SettingsEdit::Sections &after)
{
    if (edit.key.isEmpty()) {
        drop(edit.section);
        return;
    }
    // A change made from the value the file held is kept as the value it
    // made: the one it was made from may be gone when the kept one goes in.
    const std::optional<QString> value =
        edit.change ? SettingsEdit::Find(after, edit.section, edit.key) : edit.value;
    // A key kept after its section was dropped stays: applyTo removes dropped sections first and
    // sets keys after.
    if (!mKeys.contains(edit.section))
        mKeys.add(edit.section, KeyedCollection<std::optional<QString>>());
    mKeys.find(edit.section)->set(edit.key, value);
}

void SettingsKept::absorb(const SettingsKept &newer)
{
    // Drops first clear this set's keys of those sections, then newer's keys go over. Example:
    // this holds a/x=1, newer drops a and sets a/y=2; only y=2 remains under a.
    for (const QString &section : newer.mDropped)
        drop(section);
    for (const auto &section : newer.mKeys) {
        if (!mKeys.contains(section.key))
            mKeys.add(section.key, KeyedCollection<std::optional<QString>>());
        auto *keys = mKeys.find(section.key);
        for (const auto &key : section.value)
            keys->set(key.key, key.value);
    }
}

void SettingsKept::applyTo(SettingsEdit::Sections &sections) const
{
    for (const QString &section : mDropped)
        sections.remove(section);
    for (const auto &section : mKeys) {
        // A kept removal reaches Apply with no value, so the key goes.
        for (const auto &key : section.value)
            SettingsEdit::Apply(sections, {section.key, key.key, key.value, {}, 0});
    }
}

QByteArray SettingsKept::serialize() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Per section: name and key count; per key: name, a has-value flag and the value, empty when
    // none.
    out << kSettingsKeptMagic << kSettingsKeptVersion << mDropped << quint32(mKeys.count());
    for (const auto &section : mKeys) {
        out << section.key << quint32(section.value.count());
        for (const auto &key : section.value)
            out << key.key << key.value.has_value() << key.value.value_or(QString());
    }
    return bytes;
}

std::optional<SettingsKept> SettingsKept::Parse(const QByteArray &bytes)
{
    SettingsKept kept;
    // An empty file reads as nothing kept rather than failing the magic check.
    if (bytes.isEmpty())
        return kept;
    QDataStream in(bytes);
    quint32 magic = 0;
    quint8 version = 0;
    quint32 sections = 0;
    in >> magic >> version >> kept.mDropped >> sections;
    if (magic != kSettingsKeptMagic || version != kSettingsKeptVersion)
        return std::nullopt;
    // The loops stop at the first stream error, and the check after them refuses the whole file.
    for (quint32 s = 0; s < sections && in.status() == QDataStream::Ok; ++s) {
        QString section;
        quint32 keys = 0;
        in >> section >> keys;
        for (quint32 k = 0; k < keys && in.status() == QDataStream::Ok; ++k) {
            QString key;
            bool has = false;
            QString value;
            in >> key >> has >> value;
            kept.add({section, key, has ? std::optional<QString>(value) : std::nullopt, {}, 0},
                     SettingsEdit::Sections());
        }
    }
    if (in.status() != QDataStream::Ok)
        return std::nullopt;
    return kept;
}

std::optional<SettingsKept> SettingsKept::Read(const QString &settingsFile, QString *error)
{
    const QString path = PathFor(settingsFile);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP)
            qCWarning(lcPlatform, "%s is a link, and is not followed", qUtf8Printable(path));
        else if (errno != ENOENT)
            *error = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                  QString::fromLocal8Bit(std::strerror(errno)));
        // A missing file or a refused link leaves error as it was, so with error empty on entry
        // they read as nothing kept.
        return error->isEmpty() ? std::optional<SettingsKept>(SettingsKept()) : std::nullopt;
    }
    const std::optional<QByteArray> bytes = readOwn(fd, error, path);
    ::close(fd);
    if (!bytes)
        return std::nullopt;
    std::optional<SettingsKept> kept = Parse(*bytes);
    if (!kept)
        *error =
            QStringLiteral("%1 is no file of kept settings").arg(QDir::toNativeSeparators(path));
    return kept;
}

QString SettingsKept::Keep(const QString &settingsFile, const SettingsKept &kept,
                           std::chrono::milliseconds wait)
{
    return Merge(settingsFile, kept, wait, false);
}

QString SettingsKept::Merge(const QString &settingsFile, const SettingsKept &kept,
                            std::chrono::milliseconds wait, bool older)
{
    const QString path = PathFor(settingsFile);
    FileLock lock(path, FileLock::Links::Refuse, FileLock::Missing::Create);
    // The lock is on the kept file itself, so two exits adding at once take turns and neither
    // loses the other's keys.
    if (!lock.lock(wait))
        return lock.errorString();
    QString error;
    const std::optional<QByteArray> bytes = readOwn(lock.handle(), &error, path);
    std::optional<SettingsKept> all = bytes ? Parse(*bytes) : std::nullopt;
    if (!all) {
        // Not ours to read: what this exit keeps takes its place.
        qCWarning(lcPlatform, "%s could not be read, and is written anew: %s", qUtf8Printable(path),
                  qUtf8Printable(error));
        all = SettingsKept();
    }
    // older puts the given changes under what the file holds; otherwise they go over it.
    if (older) {
        SettingsKept under = kept;
        under.absorb(*all);
        all = std::move(under);
    } else {
        all->absorb(kept);
    }
    if (!UserFile::Write(path, all->serialize(), &error,
                         QFileDevice::ReadOwner | QFileDevice::WriteOwner, FileLock::Links::Refuse))
        return error;
    return {};
}

SettingsKept SettingsKept::TakeOlder(const QString &settingsFile)
{
    SettingsKept older;
    const QDir folder = QFileInfo(settingsFile).absoluteDir();
    const QString prefix = olderPrefix(settingsFile);
    // The names are told apart here rather than by a name filter, which would
    // compile a regular expression at every start.
    const QFileInfoList all = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                   QDir::Time | QDir::Reversed);
    QStringList taken;
    // QDir::Time lists newest first and Reversed turns it round, so later files are absorbed last
    // and win.
    for (const QFileInfo &info : all) {
        if (!info.fileName().startsWith(prefix))
            continue;
        const int fd = ::open(QFile::encodeName(info.absoluteFilePath()).constData(),
                              O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        QFile file;
        // The QFile takes over the descriptor and closes it; when it cannot, it is closed here.
        if (fd < 0 || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            if (fd >= 0)
                ::close(fd);
            continue;
        }
        // Entry by entry: such a file may have grown to hundreds of
        // megabytes, each key in it many times over.
        QDataStream in(&file);
        // Each older file is a count, then that many entries of section, key, has-value flag and
        // value.
        quint32 count = 0;
        in >> count;
        SettingsKept one;
        for (quint32 i = 0; i < count && in.status() == QDataStream::Ok; ++i) {
            SettingsEdit::Edit edit;
            bool hasValue = false;
            QString value;
            in >> edit.section >> edit.key >> hasValue >> value;
            if (hasValue)
                edit.value = value;
            if (in.status() == QDataStream::Ok)
                one.add(edit, SettingsEdit::Sections());
        }
        // A file that breaks off is skipped whole and left in place.
        if (in.status() != QDataStream::Ok) {
            qCWarning(lcPlatform, "%s is no list of settings, and is left alone",
                      qUtf8Printable(info.absoluteFilePath()));
            continue;
        }
        older.absorb(one);
        taken.append(info.absoluteFilePath());
    }
    if (taken.isEmpty())
        return older;
    // What a newer build kept already is newer than these.
    const QString error = Merge(settingsFile, older, FileLock::kWait, true);
    // On failure the older files stay, to be taken again at the next construction of a store.
    if (!error.isEmpty()) {
        qCWarning(lcPlatform, "older kept settings stay as they are: %s", qUtf8Printable(error));
        return older;
    }
    for (const QString &path : std::as_const(taken))
        QFile::remove(path);
    return older;
}
