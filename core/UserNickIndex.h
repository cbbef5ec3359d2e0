#pragma once

#include "core/clsUser.h"
#include "platform/KeyedCollection.h"

#include <QHash>
#include <QList>
#include <QString>

// Finds who holds a display name without walking the whole user list: every
// log-in asks whether its name is taken, and a walk per log-in makes an
// office logging in at once cost the square of its size.
//
// New users are appended to the list, so the index catches up by looking
// only at the entries after the last one it saw. When that entry is no
// longer where it was (someone left), or a name changed, it is built anew
// on the next look-up. A holder is checked against the list and his current
// name before he is returned, so a stale entry never answers.
class UserNickIndex
{
public:
    // The form in which display names are compared: as they look, so two
    // names a person cannot tell apart are one. Invisible and format
    // characters (a soft hyphen, a zero-width space, a direction mark) are
    // left out, compatibility forms (full-width letters, ligatures) and every
    // kind of space become plain ones, runs of spaces one, letter case does
    // not count, and letters of any script that look alike (a Cyrillic "о"
    // and a Latin "o") are the same letter.
    static QString keyOf(const QString &nick);

    // The address of the first user, in the list's order, whose display
    // name matches nick; "" when nobody holds it or nick is empty.
    QString HostIpByNickName(const KeyedCollection<UserPtr> &users, const QString &nick);

    // A display name changed somewhere in the list.
    void invalidate()
    {
        mSeenLast.reset();
        mSeenCount = 0;
        mHolders.clear();
    }

private:
    void catchUp(const KeyedCollection<UserPtr> &users);
    void rebuild(const KeyedCollection<UserPtr> &users);

    QHash<QString, QList<UserPtr>> mHolders;
    UserPtr mSeenLast;
    qsizetype mSeenCount = 0;
};
