/*
 * Splits the start argument at "||", then checks the marker and that the second piece names a
 * folder.
 */
#include "OutboxExe/OutboxCommandLine.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace OutboxCommandLine {

std::optional<Fields> Parse(const QString &commandLine)
{
    if (commandLine.isEmpty())
        return std::nullopt;
    const QStringList tokens = commandLine.split(QStringLiteral("||"));
    if (tokens.at(0) != QLatin1String("Velmo") || tokens.size() < 2 || tokens.at(1).isEmpty())
        return std::nullopt;
    const QFileInfo folder(tokens.at(1));
    if (!folder.isDir())
        return std::nullopt;
    Fields fields;
    // A relative folder is made absolute against the working directory, and "/data/u/" comes out
    // as "/data/u".
    fields.dataFolder = QDir::cleanPath(folder.absoluteFilePath());
    if (tokens.size() > 2)
        fields.displayName = tokens.at(2);
    return fields;
}

} // namespace OutboxCommandLine
