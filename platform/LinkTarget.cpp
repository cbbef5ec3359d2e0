/*
 * Follows a chain of symbolic links one step at a time with lstat and readlink, and returns the
 * first path that is not a link. When the starting path itself cannot be examined, it comes back
 * unchanged. A dangling link, a chain past kMaxLinks or an unreadable link gives nullopt, with the
 * reason in error when error is given.
 */
#include "platform/LinkTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// As many links in a row as the system itself follows.
constexpr int kMaxLinks = 40;

std::optional<QString> refuse(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return std::nullopt;
}

} // namespace

std::optional<QString> LinkTarget::Follow(const QString &path, QString *error)
{
    QString at = path;
    for (int links = 0;; ++links) {
        struct stat st
        {
        };
        const QByteArray name = QFile::encodeName(at);
        if (::lstat(name.constData(), &st) != 0) {
            if (links > 0 && errno == ENOENT)
                return refuse(
                    error, QStringLiteral("%1 is a link to %2, which does not exist")
                               .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(at)));
            return at;
        }
        if (!S_ISLNK(st.st_mode))
            return at;
        if (links == kMaxLinks)
            return refuse(
                error, QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                    QString::fromLocal8Bit(std::strerror(ELOOP))));
        // st_size gives the target's length, and one byte more shows truncation, since a readlink
        // that fills the whole buffer means the target was longer. A size of zero falls back to
        // 4096.
        QByteArray target(qsizetype(st.st_size > 0 ? st.st_size : 4096) + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), target.data(), size_t(target.size()));
        if (n < 0 || n >= target.size())
            return refuse(
                error,
                QStringLiteral("%1: the link cannot be read").arg(QDir::toNativeSeparators(path)));
        target.truncate(n);
        // A relative target counts from the folder the link is in.
        at = QDir::cleanPath(QFileInfo(at).absoluteDir().filePath(QFile::decodeName(target)));
    }
}
