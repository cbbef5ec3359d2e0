#pragma once

#include <QString>

#include <optional>

// The one notice Shimra shows, read from its command line: the marker "Velmo",
// then "User" with a name and an event text, or "Files" with the kind of the
// item received, the fields parted by "<DE>".
class GreetingCommandLine
{
public:
    static inline const QString Marker = QStringLiteral("Velmo");
    static inline const QString Separator = QStringLiteral("<DE>");

    // The text of `lblStatus`, or nothing when the program is to end at once
    // without a window.
    static std::optional<QString> NoticeText(const QString &commandLine);

private:
    // Names and kinds come from other machines: nothing of them may steer the
    // layout of the notice.
    static QString PeerText(const QString &field);
};
