#include "platform/UnwrittenFile.h"

#include "platform/UserFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kSuffix = QStringLiteral(".unwritten");
constexpr char kKeptMagic[4] = {'V', 'U', 'N', 'W'};
constexpr quint8 kKeptOlderVersion = 1; // the whole list in one QDataStream
constexpr quint8 kKeptVersion = 2;
// Magic, version, kind, two spare bytes, permissions, four spare bytes, then
// where the entries not yet taken start and where the last whole one ends.
constexpr qint64 kHeaderBytes = 32;
constexpr qint64 kEndsAt = 16;
// No entry of ours comes near it; a length past it is a broken file.
constexpr quint32 kMaxEntry = 1u << 30;

QByteArray header(UnwrittenFile::Kind kind, QFileDevice::Permissions permissions, qint64 taken,
                  qint64 end)
{
    QByteArray h(kHeaderBytes, '\0');
    std::memcpy(h.data(), kKeptMagic, 4);
    h[4] = char(kKeptVersion);
    h[5] = char(kind);
    qToLittleEndian<quint32>(quint32(permissions.toInt()), h.data() + 8);
    qToLittleEndian<quint64>(quint64(taken), h.data() + kEndsAt);
    qToLittleEndian<quint64>(quint64(end), h.data() + kEndsAt + 8);
    return h;
}

QByteArray record(const QByteArray &entry)
{
    QByteArray r(4, '\0');
    qToLittleEndian<quint32>(quint32(entry.size()), r.data());
    return r + entry;
}

bool writeAt(int fd, QByteArrayView bytes, qint64 at)
{
    while (!bytes.isEmpty()) {
        const ssize_t n = ::pwrite(fd, bytes.data(), size_t(bytes.size()), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        bytes = bytes.sliced(n);
        at += n;
    }
    return true;
}

bool readAt(int fd, char *into, qint64 length, qint64 at)
{
    while (length > 0) {
        const ssize_t n = ::pread(fd, into, size_t(length), at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO; // shorter than its header says
            return false;
        }
        into += n;
        length -= n;
        at += n;
    }
    return true;
}

} // namespace

QString UnwrittenFile::PathFor(const QString &target)
{
    const QFileInfo info(target);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() + kSuffix;
}

QString UnwrittenFile::TargetOf(const QString &keptPath)
{
    const QFileInfo info(keptPath);
    const QString name = info.fileName();
    if (!name.startsWith(QLatin1Char('.')) || !name.endsWith(kSuffix) ||
        name.size() <= kSuffix.size() + 1)
        return {};
    return info.absolutePath() + QLatin1Char('/') + name.mid(1, name.size() - 1 - kSuffix.size());
}

QStringList UnwrittenFile::In(const QString &folder)
{
    QStringList kept;
    const QDir dir(folder);
    // TargetOf tells the names apart: a name filter would compile a regular
    // expression at every start.
    const QStringList names =
        dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
    for (const QString &name : names) {
        if (!TargetOf(dir.filePath(name)).isEmpty())
            kept.append(dir.filePath(name));
    }
    return kept;
}

std::optional<UnwrittenFile::Kind> UnwrittenFile::KindOf(const QString &keptPath)
{
    const int fd =
        ::open(QFile::encodeName(keptPath).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char h[6];
    const bool read = readAt(fd, h, 6, 0);
    ::close(fd);
    if (!read || std::memcmp(h, kKeptMagic, 4) != 0 ||
        (quint8(h[4]) != kKeptVersion && quint8(h[4]) != kKeptOlderVersion))
        return std::nullopt;
    if (quint8(h[5]) == quint8(Kind::Replace))
        return Kind::Replace;
    if (quint8(h[5]) == quint8(Kind::Append))
        return Kind::Append;
    return std::nullopt;
}

UnwrittenFile::UnwrittenFile(const QString &target)
    : mPath(PathFor(target))
    , mLock(mPath, FileLock::Links::Refuse, FileLock::Missing::Leave)
{}

bool UnwrittenFile::fail(const QString &what, int error)
{
    mError = QStringLiteral("%1 %2: %3")
                 .arg(what, QDir::toNativeSeparators(mPath),
                      QString::fromLocal8Bit(std::strerror(error)));
    return false;
}

bool UnwrittenFile::lock(std::chrono::milliseconds wait, bool create)
{
    mError.clear();
    if (create) {
        // Made empty (in the place of a link, if one is there), then locked
        // as any other: a desk that made it at the same moment locks the same file.
        FileLock maker(mPath, FileLock::Links::Refuse, FileLock::Missing::Create);
        if (!maker.lock(std::chrono::milliseconds(0)) && !maker.busy()) {
            mError = maker.errorString();
            return false;
        }
    }
    if (!mLock.lock(wait)) {
        mError = mLock.errorString();
        return false;
    }
    if (readHeader())
        return true;
    mLock.unlock();
    return false;
}

void UnwrittenFile::unlock()
{
    mLock.unlock();
}

bool UnwrittenFile::readHeader()
{
    struct stat st
    {
    };
    if (::fstat(mLock.handle(), &st) != 0)
        return fail(QStringLiteral("Could not read"), errno);
    mKind = Kind::Append;
    mPermissions = {};
    mTaken = mEnd = kHeaderBytes;
    char h[kHeaderBytes];
    const qint64 length = std::min<qint64>(st.st_size, kHeaderBytes);
    if (!readAt(mLock.handle(), h, length, 0))
        return fail(QStringLiteral("Could not read"), errno);
    if (length > 4 && std::memcmp(h, kKeptMagic, 4) == 0 && quint8(h[4]) == kKeptOlderVersion) {
        if (convertOlder())
            return true;
        if (!mError.isEmpty()) {
            mLock.unlock();
            return false;
        }
        return setAside();
    }
    if (length < kHeaderBytes) {
        // Made just now, or an add was cut short before its first entry
        // counted: it holds nothing yet. Other bytes are none of ours.
        return std::memcmp(h, kKeptMagic, std::min<size_t>(4, size_t(length))) == 0 || setAside();
    }
    const quint8 kind = quint8(h[5]);
    const qint64 taken = qint64(qFromLittleEndian<quint64>(h + kEndsAt));
    const qint64 end = qint64(qFromLittleEndian<quint64>(h + kEndsAt + 8));
    if (std::memcmp(h, kKeptMagic, 4) != 0 || quint8(h[4]) != kKeptVersion ||
        (kind != quint8(Kind::Replace) && kind != quint8(Kind::Append)) || taken < kHeaderBytes ||
        end < taken || end > st.st_size)
        return setAside();
    mKind = Kind(kind);
    mPermissions = QFileDevice::Permissions::fromInt(int(qFromLittleEndian<quint32>(h + 8)));
    mTaken = taken;
    mEnd = end;
    return true;
}

// A file under our name that is none of ours (or one broken beyond reading)
// would keep every later write from being kept: it is moved out of the way,
// under a name nothing of ours reads, and said.
bool UnwrittenFile::setAside()
{
    const QString aside = mPath + QStringLiteral("-unreadable");
    ::rename(QFile::encodeName(mPath).constData(), QFile::encodeName(aside).constData());
    mLock.unlock();
    mError = QStringLiteral("%1 held no writes this program could read; it is kept as %2")
                 .arg(QDir::toNativeSeparators(mPath), QDir::toNativeSeparators(aside));
    return false;
}

// An older build kept the whole list in one stream, read and written whole
// at every exit. It is read once more, an entry at a time, and written anew
// in this form; the older file goes with the rename.
bool UnwrittenFile::convertOlder()
{
    QFile in;
    if (!in.open(mLock.handle(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle) || !in.seek(0))
        return fail(QStringLiteral("Could not read"), EIO);
    QDataStream stream(&in);
    char magic[4];
    quint8 version = 0;
    quint8 kind = 0;
    quint32 permissions = 0;
    quint32 count = 0;
    stream.readRawData(magic, 4);
    stream >> version >> kind >> permissions >> count;
    if (stream.status() != QDataStream::Ok ||
        (kind != quint8(Kind::Replace) && kind != quint8(Kind::Append)))
        return false;
    {
        UserFile out(mPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                     FileLock::Links::Refuse);
        if (!out.open() || !out.write(header(Kind(kind), {}, 0, 0))) {
            mError = out.errorString();
            return false;
        }
        qint64 end = kHeaderBytes;
        for (quint32 i = 0; i < count; ++i) {
            QByteArray entry;
            stream >> entry;
            if (stream.status() != QDataStream::Ok)
                return false;
            if (!out.write(record(entry))) {
                mError = out.errorString();
                return false;
            }
            end += 4 + entry.size();
        }
        // The ends are known only now: the header is written again in place.
        const QByteArray h = header(Kind(kind), QFileDevice::Permissions::fromInt(int(permissions)),
                                    kHeaderBytes, end);
        if (!out.writeAt(0, h) || !out.commit()) {
            mError = out.errorString();
            return false;
        }
    } // the new file's own lock goes with its writer
    // The name now holds the new file: it is locked and read as any other.
    if (!mLock.lock(FileLock::kWait)) {
        mError = mLock.errorString();
        return false;
    }
    return readHeader();
}

bool UnwrittenFile::writeEnds(qint64 taken, qint64 end)
{
    char ends[16];
    qToLittleEndian<quint64>(quint64(taken), ends);
    qToLittleEndian<quint64>(quint64(end), ends + 8);
    if (!writeAt(mLock.handle(), QByteArrayView(ends, 16), kEndsAt) ||
        ::fdatasync(mLock.handle()) != 0)
        return fail(QStringLiteral("Could not write"), errno);
    mTaken = taken;
    mEnd = end;
    return true;
}

std::optional<QList<QByteArray>> UnwrittenFile::read(qint64 maxBytes, qint64 *next)
{
    QList<QByteArray> entries;
    qint64 at = mTaken;
    qint64 bytes = 0;
    while (at < mEnd && (entries.isEmpty() || bytes < maxBytes)) {
        char length[4];
        if (at + 4 > mEnd || !readAt(mLock.handle(), length, 4, at)) {
            fail(QStringLiteral("Could not read"), at + 4 > mEnd ? EINVAL : errno);
            return std::nullopt;
        }
        const quint32 size = qFromLittleEndian<quint32>(length);
        if (size > kMaxEntry || at + 4 + qint64(size) > mEnd) {
            fail(QStringLiteral("Not a file of kept writes:"), EINVAL);
            return std::nullopt;
        }
        QByteArray entry(qsizetype(size), Qt::Uninitialized);
        if (!readAt(mLock.handle(), entry.data(), size, at + 4)) {
            fail(QStringLiteral("Could not read"), errno);
            return std::nullopt;
        }
        entries.append(std::move(entry));
        bytes += size;
        at += 4 + size;
    }
    *next = at;
    return entries;
}

bool UnwrittenFile::taken(qint64 next)
{
    if (next >= mEnd)
        return remove();
    return writeEnds(next, mEnd);
}

bool UnwrittenFile::add(const QList<QByteArray> &entries, const std::function<bool()> &mayCommit)
{
    if (entries.isEmpty())
        return true;
    const int fd = mLock.handle();
    if (mKind == Kind::Replace && !holdsNothing()) {
        mError = QStringLiteral("%1 keeps a whole file, not entries")
                     .arg(QDir::toNativeSeparators(mPath));
        return false;
    }
    if (holdsNothing() && mEnd == kHeaderBytes) {
        // A new file, or one whose entries were all taken: it starts afresh.
        mKind = Kind::Append;
        if (!writeAt(fd, header(Kind::Append, {}, kHeaderBytes, kHeaderBytes), 0))
            return fail(QStringLiteral("Could not write"), errno);
    }
    // The entries go after the last whole one, over whatever an add that
    // was cut short left there; they count only once the end says so.
    qint64 at = mEnd;
    for (const QByteArray &entry : entries) {
        if (!writeAt(fd, record(entry), at))
            return fail(QStringLiteral("Could not write"), errno);
        at += 4 + entry.size();
    }
    if (::fdatasync(fd) != 0)
        return fail(QStringLiteral("Could not write"), errno);
    if (mayCommit && !mayCommit()) {
        mError = QStringLiteral("Taken back");
        return false;
    }
    return writeEnds(mTaken, at);
}

bool UnwrittenFile::keepWhole(const QByteArray &bytes, QFileDevice::Permissions permissions)
{
    const QByteArray whole =
        header(Kind::Replace, permissions, kHeaderBytes, kHeaderBytes + 4 + bytes.size()) +
        record(bytes);
    QString error;
    const bool kept =
        UserFile::Write(mPath, whole, &error, QFileDevice::ReadOwner | QFileDevice::WriteOwner,
                        FileLock::Links::Refuse);
    // The lock was the older file's: it goes with it.
    mLock.unlock();
    if (!kept)
        mError = error;
    return kept;
}

bool UnwrittenFile::remove()
{
    const bool removed = ::unlink(QFile::encodeName(mPath).constData()) == 0 || errno == ENOENT;
    if (!removed)
        fail(QStringLiteral("Could not remove"), errno);
    mLock.unlock();
    return removed;
}
