#pragma once

#include "core/LastUserEntry.h"
#include "platform/KeyedCollection.h"

#include <QHash>
#include <QString>

// Who the offline-user list remembers under a display name. A colleague met
// before keeps his name while he is away: a newcomer who announces one that
// looks like it is shown by his user@host instead.
class RememberedNames
{
public:
    // The key of the first entry, in the list's order, whose display name
    // looks like the one with this comparison key (UserNickIndex::keyOf);
    // "" when none does. The list keeps the order users were met in, so a
    // name two entries share goes to the one met first.
    QString ownerOf(const KeyedCollection<LastUserEntry> &list, const QString &nameKey);

private:
    const QString &keyOf(const QString &displayName);

    // Comparison keys of the names seen: a log-in looks at every entry, and
    // working out a key costs far more than finding it here.
    QHash<QString, QString> mKeys;
};
