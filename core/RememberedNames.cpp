/*
 * Indexes the offline-user list by the comparison key of each entry's display name and entry key,
 * so that ownerOf finds owners without walking the list. mOwners is checked lazily: stale owners
 * are pruned only when a look-up meets them, using holds(). follows() detects changes through the
 * list's size and last entry, and rebuild() starts over when they differ. noteEntry indexes a
 * single changed entry, and keyOf caches UserNickIndex::keyOf results in mKeys. An mSeenCount of
 * -1 means the index was never built.
 */
#include "core/RememberedNames.h"

#include "core/UserNickIndex.h"

#include <algorithm>
#include <iterator>

QString RememberedNames::ownerOf(const KeyedCollection<LastUserEntry> &list, const QString &nameKey)
{
    // An empty key can have no owner, because own() never stores one.
    if (nameKey.isEmpty())
        return {};
    sync(list);
    const auto found = mOwners.find(nameKey);
    if (found == mOwners.end())
        return {};
    QStringList &owners = *found;
    // removeIf returns the number of keys removed, and mIndexed counts every owner slot, so it
    // shrinks by that amount. Only owners whose entry still exists and still carries the name are
    // kept.
    mIndexed -= owners.removeIf([&](const QString &key) {
        const LastUserEntry *entry = list.find(key);
        return !entry || !holds(key, *entry, nameKey);
    });
    if (owners.isEmpty()) {
        mOwners.erase(found);
        return {};
    }
    // With a single owner, the list does not have to be walked.
    if (owners.size() == 1)
        return owners.front();
    // A name remembered twice is rare: the list's own order decides.
    for (const auto &entry : list) {
        if (owners.contains(entry.key, Qt::CaseInsensitive))
            return entry.key;
    }
    return {};
}

void RememberedNames::sync(const KeyedCollection<LastUserEntry> &list)
{
    if (!follows(list))
        rebuild(list);
}

void RememberedNames::noteEntry(const KeyedCollection<LastUserEntry> &list, const QString &key)
{
    if (mSeenCount < 0)
        return; // never built: the first look-up reads the whole list
    // Entries pushed out of the list are let go of once they are as many as
    // those in it, so that the sweep costs no more than the log-ins that made
    // it due.
    if (mIndexed > 4 * list.count() + 1024) {
        rebuild(list);
        return;
    }
    // The entry may have been removed since the sync; in that case only the seen state is updated.
    if (const LastUserEntry *entry = list.find(key))
        index(key, *entry);
    // Recording the list's state here lets the next sync's follows() succeed without a rebuild.
    seen(list);
}

bool RememberedNames::follows(const KeyedCollection<LastUserEntry> &list) const
{
    // Only the size and the last entry are compared, so a rename elsewhere goes unseen; the
    // noteEntry contract covers that case.
    if (list.count() != mSeenCount)
        return false;
    if (list.isEmpty())
        return true;
    const auto last = std::prev(list.end());
    return last->key == mSeenLastKey && last->value.displayName == mSeenLastName;
}

void RememberedNames::compact(const KeyedCollection<LastUserEntry> &list)
{
    // An index that was never built stays unbuilt; compact does not build it early.
    const bool built = mSeenCount >= 0;
    forget();
    if (built)
        rebuild(list);
}

void RememberedNames::forget()
{
    // Unlike rebuild, this drops the cached comparison keys as well.
    mOwners = {};
    mKeys = {};
    mIndexed = 0;
    mSeenCount = -1;
    mSeenLastKey = {};
    mSeenLastName = {};
}

void RememberedNames::rebuild(const KeyedCollection<LastUserEntry> &list)
{
    // mKeys is kept, so names still in the list are not worked out again.
    mOwners.clear();
    mIndexed = 0;
    for (const auto &entry : list)
        index(entry.key, entry.value);
    seen(list);
}

void RememberedNames::seen(const KeyedCollection<LastUserEntry> &list)
{
    mSeenCount = list.count();
    if (list.isEmpty()) {
        mSeenLastKey.clear();
        mSeenLastName.clear();
        return;
    }
    const auto last = std::prev(list.end());
    mSeenLastKey = last->key;
    mSeenLastName = last->value.displayName;
}

void RememberedNames::index(const QString &key, const LastUserEntry &entry)
{
    // An empty display name adds no key, but the entry key's own form is always indexed.
    if (!entry.displayName.isEmpty())
        own(keyOf(entry.displayName), key);
    own(keyOf(key), key);
}

void RememberedNames::own(const QString &nameKey, const QString &key)
{
    // UserNickIndex::keyOf can yield an empty key, which is never stored.
    if (nameKey.isEmpty())
        return;
    QStringList &owners = mOwners[nameKey];
    // Duplicates are compared ignoring case, so mIndexed counts distinct owner keys.
    if (owners.contains(key, Qt::CaseInsensitive))
        return;
    owners.append(key);
    ++mIndexed;
}

bool RememberedNames::holds(const QString &key, const LastUserEntry &entry, const QString &nameKey)
{
    return keyOf(key) == nameKey ||
           (!entry.displayName.isEmpty() && keyOf(entry.displayName) == nameKey);
}

const QString &RememberedNames::keyOf(const QString &displayName)
{
    auto found = mKeys.find(displayName);
    if (found != mKeys.end())
        return *found;
    // Names the list no longer holds would pile up over a long run.
    if (mKeys.size() > 4 * std::max<qsizetype>(mSeenCount, 0) + 1024)
        mKeys.clear();
    // The returned reference points into mKeys and stays valid only until mKeys next changes.
    found = mKeys.insert(displayName, UserNickIndex::keyOf(displayName));
    return *found;
}
