#include "transfer/ReceivedFile.h"

#include "platform/FileDescriptor.h"
#include "platform/SafeName.h"
#include "transfer/TransferLog.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kPartSuffix = QStringLiteral(".velmora-part");
// The name of a file whose own name shows nothing.
const QString kOwnName = QStringLiteral("Received file");
// Names are cut by bytes; this only keeps absurd input from being looked at.
constexpr int kMaxNameLength = 4096;
// An extension longer than this is cut with the rest of the name.
constexpr int kMaxKeptExtension = 32;
constexpr int kMaxTries = 1000;

// Types that run something when opened: a file of these is shown in its folder.
const QStringList kProgramTypes{
    QStringLiteral("application/x-executable"),
    QStringLiteral("application/x-sharedlib"),
    QStringLiteral("application/x-pie-executable"),
    QStringLiteral("application/x-shellscript"),
    QStringLiteral("application/x-desktop"),
    QStringLiteral("application/x-ms-dos-executable"),
    QStringLiteral("application/x-msdownload"),
    QStringLiteral("application/x-msi"),
    QStringLiteral("application/java-archive"),
    QStringLiteral("application/x-java-jnlp-file"),
    QStringLiteral("application/x-perl"),
    QStringLiteral("text/x-python"),
    QStringLiteral("text/x-python3"),
    QStringLiteral("application/x-ruby"),
    QStringLiteral("application/x-php"),
    QStringLiteral("text/javascript"),
    QStringLiteral("application/javascript"),
    QStringLiteral("application/x-appimage"),
    QStringLiteral("application/x-bat"),
    QStringLiteral("application/vnd.microsoft.portable-executable"),
};
// Suffixes that run something even where the type database does not know them.
const QStringList kProgramSuffixes{
    QStringLiteral("sh"),  QStringLiteral("bash"),    QStringLiteral("zsh"),
    QStringLiteral("csh"), QStringLiteral("py"),      QStringLiteral("pl"),
    QStringLiteral("rb"),  QStringLiteral("php"),     QStringLiteral("js"),
    QStringLiteral("jar"), QStringLiteral("exe"),     QStringLiteral("com"),
    QStringLiteral("bat"), QStringLiteral("cmd"),     QStringLiteral("msi"),
    QStringLiteral("vbs"), QStringLiteral("ps1"),     QStringLiteral("run"),
    QStringLiteral("bin"), QStringLiteral("desktop"), QStringLiteral("appimage"),
    QStringLiteral("scr"), QStringLiteral("lnk"),     QStringLiteral("url"),
};

QString numbered(const QString &name, int n)
{
    if (n < 2)
        return name;
    const QFileInfo info(name);
    const QString suffix = info.completeSuffix();
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    const QString tail = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix;
    return QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(tail);
}

// Any entry under the name is taken, a link that leads nowhere included:
// a file given its name there would be written through the link.
bool entryExists(const QString &path)
{
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 || errno != ENOENT;
}

bool taken(const QDir &dir, const QString &name)
{
    return entryExists(dir.filePath(name)) || entryExists(dir.filePath(name + kPartSuffix));
}

// Gives the file at from the name to, never replacing an entry there and
// never writing through one: 0, or the reason it could not.
int renameNoReplace(const QString &from, const QString &to)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    // A file system without the flag: a second name made by link() never
    // replaces an entry either.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        return 0;
    }
    if (errno == EEXIST)
        return EEXIST;
    // Nor links: only a look just before the rename keeps it from replacing.
    if (entryExists(to))
        return EEXIST;
    return ::rename(source.constData(), target.constData()) == 0 ? 0 : errno;
}

qsizetype encodedSize(QStringView text)
{
    return QFile::encodeName(text.toString()).size();
}

// The longest start of text that encodes in at most bytes, never splitting a
// surrogate pair.
QString cutToBytes(const QString &text, qsizetype bytes)
{
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (encodedSize(QStringView(text).left(mid)) <= bytes)
            low = mid;
        else
            high = mid - 1;
    }
    if (low > 0 && low < text.size() && text.at(low - 1).isHighSurrogate())
        --low;
    return text.left(low);
}

QString cutName(const QString &name)
{
    if (encodedSize(name) <= ReceivedFile::kMaxNameBytes)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension =
        dot > 0 && encodedSize(QStringView(name).mid(dot)) <= kMaxKeptExtension ? name.mid(dot)
                                                                                : QString();
    const QString base = name.left(name.size() - extension.size());
    return cutToBytes(base, ReceivedFile::kMaxNameBytes - encodedSize(extension)) + extension;
}

} // namespace

ReceivedFile::~ReceivedFile()
{
    if (mPart.isOpen())
        discard();
}

QString ReceivedFile::PartSuffix()
{
    return kPartSuffix;
}

QString ReceivedFile::PlainName(const QString &wireName)
{
    QString name = wireName;
    const qsizetype cut =
        std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    name = name.mid(cut + 1);
    if (!SafeName::isSafe(name, kMaxNameLength))
        return {};
    // The user sees the name the file has: nothing in it turns its letters
    // round or hides among them.
    name = SafeName::withoutInvisible(name);
    // A name that shows nothing, or would hide the file in its folder, is
    // one of ours; what it shows stays as the extension.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        qsizetype dots = 0;
        while (dots < name.size() && name.at(dots) == QLatin1Char('.'))
            ++dots;
        const QString rest = name.mid(dots);
        name = kOwnName + (rest.isEmpty() ? QString() : QLatin1Char('.') + rest);
    }
    name = cutName(name);
    // A finished file must never look like one still arriving.
    if (name.endsWith(kPartSuffix, Qt::CaseInsensitive))
        name.back() = QLatin1Char('_');
    return SafeName::isSafe(name, kMaxNameLength) ? name : QString();
}

QString ReceivedFile::FreeName(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    for (int n = 1; n <= kMaxTries; ++n) {
        const QString candidate = numbered(name, n);
        if (!taken(dir, candidate))
            return candidate;
    }
    return {};
}

void ReceivedFile::RemoveStaleParts(const QString &folder)
{
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(QDir::Files)) {
        if (name.endsWith(kPartSuffix))
            QFile::remove(dir.filePath(name));
    }
}

bool ReceivedFile::IsProgram(const QString &path)
{
    const QFileInfo info(path);
    if (info.isExecutable() || kProgramSuffixes.contains(info.suffix(), Qt::CaseInsensitive))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const QString &program : kProgramTypes) {
        if (type.inherits(program))
            return true;
    }
    return false;
}

bool ReceivedFile::open(const QString &folder, const QString &name)
{
    mFolder = folder;
    const QDir dir(folder);
    // Another arrival may take the same name between the look and the open:
    // the part file is only ever created new.
    for (int attempt = 0; attempt < kMaxTries; ++attempt) {
        mName = FreeName(folder, name);
        if (mName.isEmpty())
            return false;
        mPart.setFileName(dir.filePath(mName + kPartSuffix));
        if (mPart.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        if (!QFileInfo::exists(mPart.fileName()))
            break;
    }
    qCWarning(lcTransfer, "received file %s not written: %s", qUtf8Printable(name),
              qUtf8Printable(mPart.errorString()));
    return false;
}

bool ReceivedFile::write(QByteArrayView bytes)
{
    // Straight to the descriptor, where the system also writes spliced bytes:
    // the file's own position is the one place that counts.
    return mPart.isOpen() && FileDescriptor::WriteAll(mPart.handle(), bytes);
}

bool ReceivedFile::commit()
{
    if (!mPart.isOpen())
        return false;
    const bool flushed = mPart.flush();
    mPart.close();
    const QDir dir(mFolder);
    const QString wanted = mName;
    for (int attempt = 0; flushed && attempt < kMaxTries; ++attempt) {
        // Another arrival, or anything else, may have taken the name since
        // it was chosen: the next free one is tried. The bytes are never copied.
        const int error = renameNoReplace(mPart.fileName(), dir.filePath(mName));
        if (error == 0)
            return true;
        if (error != EEXIST)
            break;
        mName = FreeName(mFolder, wanted);
        if (mName.isEmpty())
            break;
    }
    qCWarning(lcTransfer, "received file %s could not be put in its place: %s",
              qUtf8Printable(wanted), flushed ? "rename failed" : "write failed");
    mPart.remove();
    return false;
}

QString ReceivedFile::MoveTo(const QString &source, const QString &target)
{
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(target).absoluteFilePath())
        return {};
    // The user chose the place and was asked before anything there is replaced.
    if (::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0)
        return {};
    if (errno != EXDEV)
        return qt_error_string(errno);
    // Another file system: a whole copy takes the place at once, and only
    // then does the received file go.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    QByteArray piece(1024 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(piece.data(), piece.size());
        if (n < 0) {
            out.cancelWriting();
            return in.errorString();
        }
        if (n == 0)
            break;
        if (out.write(piece.constData(), n) != n)
            break;
    }
    if (!out.commit())
        return out.errorString();
    in.close();
    in.remove();
    return {};
}

void ReceivedFile::discard()
{
    mPart.close();
    mPart.remove();
}

QString ReceivedFile::path() const
{
    return QDir(mFolder).filePath(mName);
}
