#pragma once

#include <QDate>
#include <QString>

// One remembered user of the offline-user list, under the key USERNAME@HOSTNAME.
struct LastUserEntry
{
    QString gender; // "MALE" or "FEMALE"
    QString displayName;
    QString group;
    // Saved by the user: never dropped to make room for users met since.
    bool saved = false;
    // What the copy knows of him beyond the list, kept in a file beside it:
    // on how many days he was heard from, the last of those days, and the
    // address he had then (or when he went off line).
    int daysSeen = 0;
    QDate lastSeen{};
    QString lastAddress{};
};
