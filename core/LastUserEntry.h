#pragma once

#include <QString>

// One remembered user of the offline-user list, under the key USERNAME@HOSTNAME.
struct LastUserEntry
{
    QString gender; // "MALE" or "FEMALE"
    QString displayName;
    QString group;
    // Saved by the user: never dropped to make room for users met since.
    bool saved = false;
};
