#include "core/UserNickIndex.h"

#include <iterator>

void UserNickIndex::rebuild(const KeyedCollection<UserPtr> &users)
{
    mHolders.clear();
    mHolders.reserve(users.count());
    for (const auto &entry : users)
        mHolders[keyOf(entry.value->NickName())].append(entry.value);
    mSeenCount = users.count();
    mSeenLast = users.isEmpty() ? UserPtr() : users.last();
}

void UserNickIndex::catchUp(const KeyedCollection<UserPtr> &users)
{
    if (users.isEmpty() || !mSeenLast || users.count() < mSeenCount) {
        rebuild(users);
        return;
    }
    // Without removals the last entry seen sits exactly this far from the end.
    const qsizetype added = users.count() - mSeenCount;
    auto it = users.rbegin();
    std::advance(it, added);
    if (it->value != mSeenLast) {
        rebuild(users);
        return;
    }
    for (auto fresh = users.rbegin(); fresh != it; ++fresh)
        mHolders[keyOf(fresh->value->NickName())].append(fresh->value);
    mSeenCount = users.count();
    mSeenLast = users.last();
}

QString UserNickIndex::HostIpByNickName(const KeyedCollection<UserPtr> &users, const QString &nick)
{
    if (nick.isEmpty())
        return {};
    catchUp(users);
    const QString key = keyOf(nick);
    const auto found = mHolders.find(key);
    if (found == mHolders.end())
        return {};
    QList<UserPtr> &holders = *found;
    holders.removeIf([&](const UserPtr &u) {
        return keyOf(u->NickName()) != key || users.value(u->HostIp) != u;
    });
    if (holders.isEmpty()) {
        mHolders.erase(found);
        return {};
    }
    if (holders.size() == 1)
        return holders.front()->HostIp;
    // A name held twice is rare: the list's own order decides who is first.
    for (const auto &entry : users) {
        if (holders.contains(entry.value))
            return entry.value->HostIp;
    }
    return {};
}
