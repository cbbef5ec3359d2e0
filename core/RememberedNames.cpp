#include "core/RememberedNames.h"

#include "core/UserNickIndex.h"

QString RememberedNames::ownerOf(const KeyedCollection<LastUserEntry> &list, const QString &nameKey)
{
    if (nameKey.isEmpty())
        return {};
    // Names the list no longer holds would pile up over a long run.
    if (mKeys.size() > 2 * list.count() + 64)
        mKeys.clear();
    for (const auto &entry : list) {
        if (!entry.value.displayName.isEmpty() && keyOf(entry.value.displayName) == nameKey)
            return entry.key;
    }
    return {};
}

const QString &RememberedNames::keyOf(const QString &displayName)
{
    auto found = mKeys.find(displayName);
    if (found == mKeys.end())
        found = mKeys.insert(displayName, UserNickIndex::keyOf(displayName));
    return *found;
}
