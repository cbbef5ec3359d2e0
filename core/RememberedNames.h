#pragma once

#include "core/LastUserEntry.h"
#include "platform/KeyedCollection.h"

#include <QHash>
#include <QString>
#include <QStringList>

// Who the offline-user list remembers under a name, as it looks. A
// colleague met before keeps his display name while he is away, and his
// user@host form always: a newcomer who announces one that looks like either
// is shown by his user@host instead, and one whose user@host form looks like
// it by his address.
//
// Every log-in asks, so the entries are indexed by name rather than walked.
// The index follows the list by its size and its last entry (every entry is
// added at the end), and is built anew when they differ from what it saw.
// A log-in or a name change renames an entry in place, which neither shows:
// whoever makes such a change brings the index up to date just before it
// (sync) and tells it which entry changed just after (noteEntry). An entry is
// checked against the list and its current name before it answers, so one
// removed or renamed since never does.
//
// Grows with: the entries of the list (two names each: the display name and
// the user@host form), and those pushed out or renamed since the last
// rebuild. Bound: four times the list and 1,024 more, past which the next
// change builds it anew from the keys it kept (and those at most four times
// the list and 1,024 more). One event: a look-up or a change costs a key
// found among those kept (one worked out for a name not met before) and a
// check of the name's owners; a rebuild two look-ups per entry, once for as
// many events.

class RememberedNames
{
public:
    // The key of the first entry, in the list's order, whose display name or
    // user@host form looks like the name with this comparison key
    // (UserNickIndex::keyOf); "" when none does. The list keeps the order
    // users were met in, so a name two entries share goes to the one met
    // first.
    QString ownerOf(const KeyedCollection<LastUserEntry> &list, const QString &nameKey);
    // Brings the index up to date with the list.
    void sync(const KeyedCollection<LastUserEntry> &list);
    // Since the last sync the entry under key was added, or took another name,
    // and entries may have been removed; nothing else changed.
    void noteEntry(const KeyedCollection<LastUserEntry> &list, const QString &key);

    // Forgets the names of entries the list no longer holds, and the
    // comparison keys worked out for them: after a crowd was met most of them
    // were pushed out of the list, and each one left would keep a page of
    // memory from going back to the system.
    void compact(const KeyedCollection<LastUserEntry> &list);
    // Forgets everything, the comparison keys worked out included; the next
    // look-up builds the index anew.
    void forget();
    // Entries kept, those no longer in the list or under that name included.
    qsizetype kept() const { return mIndexed; }

private:
    bool follows(const KeyedCollection<LastUserEntry> &list) const;
    void rebuild(const KeyedCollection<LastUserEntry> &list);
    void seen(const KeyedCollection<LastUserEntry> &list);
    void index(const QString &key, const LastUserEntry &entry);
    void own(const QString &nameKey, const QString &key);
    // The entry under key holds this look.
    bool holds(const QString &key, const LastUserEntry &entry, const QString &nameKey);
    const QString &keyOf(const QString &displayName);

    // Entry keys by the comparison key of their names (display name and
    // user@host form), mIndexed in all, those that left the list or took
    // another name since included.
    QHash<QString, QStringList> mOwners;
    qsizetype mIndexed = 0;
    // Comparison keys of the names seen: working one out costs far more than
    // finding it here.
    QHash<QString, QString> mKeys;
    // The list as last seen: its size, and its last entry's key and name.
    qsizetype mSeenCount = -1;
    QString mSeenLastKey;
    QString mSeenLastName;
};
