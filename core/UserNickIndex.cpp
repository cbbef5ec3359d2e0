#include "core/UserNickIndex.h"

#include "core/ModCommon.h"
#include "platform/ConfusableSkeleton.h"
#include "platform/SafeName.h"

#include <algorithm>
#include <utility>

namespace {

// The name without what a reader does not see: what draws nothing left
// out, compatibility forms (full-width letters, ligatures) and every kind of
// space made plain, runs of spaces made one.
QString visibleForm(const QString &nick)
{
    // Every log-in of an office asks, and most names are plain letters.
    const bool plain = std::all_of(nick.cbegin(), nick.cend(), [](QChar c) {
        return c.unicode() >= 0x20 && c.unicode() < 0x7F;
    });
    if (plain)
        return nick.simplified();
    const QString normal = nick.normalized(QString::NormalizationForm_KC);
    QString seen;
    seen.reserve(normal.size());
    for (const char32_t c : normal.toUcs4()) {
        if (SafeName::drawsNothing(c) || QChar::category(c) == QChar::Other_Control)
            continue;
        if (QChar::isSpace(c))
            seen += QLatin1Char(' ');
        else
            seen += QString::fromUcs4(&c, 1);
    }
    return seen.simplified();
}

// The keys (by key) of the names whose looks a user holds, each once.
template<typename Key> QStringList keysHeld(const clsUser &user, Key key)
{
    QStringList names;
    if (!user.NickName().isEmpty())
        names.append(user.NickName());
    names.append(user.userKey());
    if (user.ShownByAddress())
        names.append(user.AddressForm());
    QStringList keys;
    for (const QString &name : names) {
        const QString k = key(name);
        if (!k.isEmpty() && !keys.contains(k))
            keys.append(k);
    }
    return keys;
}

} // namespace

QString UserNickIndex::keyOf(const QString &nick)
{
    // Names are shown in proper case ("Bob"), so that is the form whose looks
    // count: it keeps letter case out of the comparison, and a lower-case
    // letter that only looks Latin in capitals does not make a clash.
    return ConfusableSkeleton::of(ModCommon::ProperCase(visibleForm(nick)));
}

QString UserNickIndex::nameKey(const QString &nick)
{
    for (const QHash<QString, QString> *keys : {&mRecentKeys, &mOlderKeys}) {
        if (const auto known = keys->constFind(nick); known != keys->cend())
            return *known;
    }
    // The ones asked for just before stay at hand when the newest fill up.
    if (mRecentKeys.size() >= kRecentKeys)
        mOlderKeys = std::exchange(mRecentKeys, {});
    ++mKeysWorkedOut;
    return *mRecentKeys.insert(nick, keyOf(nick));
}

QStringList UserNickIndex::looksOf(const clsUser &user)
{
    return keysHeld(user, &UserNickIndex::keyOf);
}

QStringList UserNickIndex::keysOf(const clsUser &user)
{
    // looksOf, with the keys worked out once for the names asked for lately.
    return keysHeld(user, [this](const QString &name) { return nameKey(name); });
}

QString UserNickIndex::HostIpByNickName(const KeyedCollection<UserPtr> &users, const QString &nick)
{
    if (nick.isEmpty())
        return {};
    return holderOf(users, nameKey(nick));
}

QString UserNickIndex::holderOf(const KeyedCollection<UserPtr> &users, const QString &key)
{
    if (key.isEmpty())
        return {};
    catchUp(users);
    // The holders stand in the list's order: the first one still on line
    // who holds a name of this look answers.
    for (;;) {
        const auto found = mHolders.constFind(key);
        if (found == mHolders.cend())
            return {};
        const clsUser *user = found->front().user;
        if (users.value(user->HostIp).get() != user) {
            forget(user);
            continue;
        }
        const Indexed &indexed = mUsers[user];
        if (!current(indexed)) {
            // Renamed without a word: put where his names now belong.
            renamed(indexed.user);
            continue;
        }
        return user->HostIp;
    }
}

bool UserNickIndex::current(const Indexed &indexed) const
{
    return indexed.nick == indexed.user->NickName() &&
           indexed.byAddress == indexed.user->ShownByAddress();
}

void UserNickIndex::renamed(const UserPtr &user)
{
    const auto it = mUsers.find(user.get());
    // One not met yet is taken in with his names as they are by the next look-up.
    if (it == mUsers.end() || current(*it))
        return;
    const QStringList keys = keysOf(*user);
    if (keys != it->keys) {
        release(it->keys, user.get());
        hold(keys, Holder{it->order, user.get()});
        it->keys = keys;
    }
    it->nick = user->NickName();
    it->byAddress = user->ShownByAddress();
}

void UserNickIndex::compact(const KeyedCollection<UserPtr> &users)
{
    for (auto it = mUsers.begin(); it != mUsers.end();) {
        const clsUser *user = it.key();
        if (users.value(user->HostIp).get() == user) {
            ++it;
            continue;
        }
        release(it->keys, user);
        it = mUsers.erase(it);
    }
    mUsers.squeeze();
    mHolders.squeeze();
}

void UserNickIndex::catchUp(const KeyedCollection<UserPtr> &users)
{
    // Those who left are let go of once they are as many as those on line,
    // so that a sweep costs no more than the events that made it due.
    if (mUsers.size() > 2 * users.count() + 64)
        compact(users);
    // Newcomers stand after the newest user already met.
    QList<UserPtr> fresh;
    for (auto it = users.rbegin(); it != users.rend() && !mUsers.contains(it->value.get()); ++it)
        fresh.append(it->value);
    for (auto it = fresh.crbegin(); it != fresh.crend(); ++it)
        add(*it);
}

void UserNickIndex::add(const UserPtr &user)
{
    ++mUsersTakenIn;
    const quint64 order = mNextOrder++;
    const QStringList keys = keysOf(*user);
    mUsers.insert(user.get(), Indexed{user, user->NickName(), user->ShownByAddress(), keys, order});
    hold(keys, Holder{order, user.get()});
}

void UserNickIndex::hold(const QStringList &keys, const Holder &holder)
{
    for (const QString &key : keys) {
        QList<Holder> &holders = mHolders[key];
        const auto at =
            std::upper_bound(holders.begin(), holders.end(), holder.order,
                             [](quint64 order, const Holder &h) { return order < h.order; });
        holders.insert(at, holder);
    }
}

void UserNickIndex::release(const QStringList &keys, const clsUser *user)
{
    for (const QString &key : keys) {
        const auto found = mHolders.find(key);
        if (found == mHolders.end())
            continue;
        found->removeIf([user](const Holder &h) { return h.user == user; });
        if (found->isEmpty())
            mHolders.erase(found);
    }
}

void UserNickIndex::forget(const clsUser *user)
{
    const auto it = mUsers.find(user);
    if (it == mUsers.end())
        return;
    release(it->keys, user);
    mUsers.erase(it);
}
