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
    // The trimmed, upper-case form in which display names are compared.
    static QString keyOf(const QString &nick) { return nick.trimmed().toUpper(); }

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
