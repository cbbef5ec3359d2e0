#pragma once

#include <QString>

#include <optional>

// The one argument the main program starts Outbox with: "Velmo", the user's
// data folder and his display name, joined by "||".
namespace OutboxCommandLine {

struct Fields
{
    QString dataFolder; // an existing folder, without a trailing separator
    QString displayName;
};

// Nothing for an empty line, a marker other than "Velmo" (letter case counts)
// or a data folder that is missing or not a folder. Pieces after the third
// are ignored.
std::optional<Fields> Parse(const QString &commandLine);

} // namespace OutboxCommandLine
