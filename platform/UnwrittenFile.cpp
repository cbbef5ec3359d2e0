#include "platform/UnwrittenFile.h"

#include "platform/UserFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSuffix = QStringLiteral(".unwritten");
constexpr quint32 kMagic = 0x56554e57; // "VUNW"
constexpr quint8 kVersion = 1;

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

std::optional<UnwrittenFile> UnwrittenFile::Read(const QString &keptPath)
{
    QFile file(keptPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    quint32 magic = 0;
    quint8 version = 0;
    quint8 kind = 0;
    quint32 permissions = 0;
    UnwrittenFile kept;
    in >> magic >> version >> kind >> permissions >> kept.parts;
    if (in.status() != QDataStream::Ok || magic != kMagic || version != kVersion ||
        (kind != quint8(Kind::Replace) && kind != quint8(Kind::Append)) || kept.parts.isEmpty())
        return std::nullopt;
    kept.kind = Kind(kind);
    kept.permissions = QFileDevice::Permissions::fromInt(int(permissions));
    return kept;
}

bool UnwrittenFile::Write(const QString &keptPath, QString *error) const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kMagic << kVersion << quint8(kind) << quint32(permissions.toInt()) << parts;
    return UserFile::Write(keptPath, bytes, error,
                           QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
