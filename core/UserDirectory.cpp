/*
 * Answers questions about known users from ctx.Users. A look-up by address goes straight to the
 * collection's key, and other questions walk the users and take the first match. ActiveUserKeys
 * builds, in one pass, the set that IsUserActive would test key by key. Nick matching compares
 * look keys from UserNickIndex.
 */
#include "core/UserDirectory.h"
#include "core/UserNickIndex.h"

#include "core/AppContext.h"
#include "core/OfflineQueue.h"

namespace UserDirectory {

namespace {

UserPtr firstByHost(const AppContext &ctx, const QString &hostOrIp)
{
    // An address names the user known there, found at once: presence asks
    // this for every user who comes on line, so a walk here would make a
    // whole office logging in cost the square of its size. Only a host name
    // needs the walk.
    const UserPtr *atAddress = ctx.Users.find(hostOrIp);
    // A hit counts only when that user's own address is the text. Otherwise, as for any host name,
    // the walk below matches either the host name or the address.
    if (atAddress && (*atAddress)->HostIp == hostOrIp)
        return *atAddress;
    for (const auto &entry : ctx.Users) {
        if (entry.value->Hostname() == hostOrIp || entry.value->HostIp == hostOrIp)
            return entry.value;
    }
    return nullptr;
}

} // namespace

bool CheckUser(const AppContext &ctx, const QString &lhostip, bool bolFilter)
{
    const UserPtr *user = ctx.Users.find(lhostip);
    if (!user)
        return false;
    // Without bolFilter any known address answers true; with it, a filtered user answers false.
    return !bolFilter || !(*user)->FilterUser();
}

QString GetUserDisplayName(const AppContext &ctx, const QString &ip)
{
    const UserPtr *found = ctx.Users.find(ip);
    return found ? (*found)->ShownName() : QString();
}

QString UserNameByHost(const AppContext &ctx, const QString &hostOrIp)
{
    const UserPtr user = firstByHost(ctx, hostOrIp);
    return user ? user->Username() : QString();
}

QString HostIpByHost(const AppContext &ctx, QString &hostOrIp)
{
    // Kept because the caller's text is upper-cased in place. An unmatched "pc-07" returns "pc-07"
    // while the caller's variable now reads "PC-07".
    const QString original = hostOrIp;
    hostOrIp = hostOrIp.toUpper();
    const UserPtr user = firstByHost(ctx, hostOrIp);
    return user ? user->HostIp : original;
}

QString HostNameByHost(const AppContext &ctx, const QString &hostOrIp)
{
    const UserPtr user = firstByHost(ctx, hostOrIp);
    return user ? user->Hostname() : hostOrIp;
}

bool IsUserActive(const AppContext &ctx, QString &user, QString &host)
{
    user = user.toUpper();
    host = host.toUpper();
    for (const auto &entry : ctx.Users) {
        const clsUser &u = *entry.value;
        if (u.Active && u.Username().toUpper() == user &&
            (u.Hostname().toUpper() == host || u.HostIp.toUpper() == host))
            return true;
    }
    return false;
}

QSet<QString> ActiveUserKeys(const AppContext &ctx)
{
    // The keys IsUserActive answers true for.
    QSet<QString> keys;
    keys.reserve(2 * ctx.Users.count());
    for (const auto &entry : ctx.Users) {
        const clsUser &u = *entry.value;
        if (!u.Active)
            continue;
        const QString user = u.Username().toUpper() + QLatin1Char('@');
        keys.insert(user + u.Hostname().toUpper());
        keys.insert(user + u.HostIp.toUpper());
    }
    return keys;
}

QString HostIpByNickName(const AppContext &ctx, const QString &nick)
{
    if (nick.isEmpty())
        return {};
    const QString wanted = UserNickIndex::keyOf(nick);
    for (const auto &entry : ctx.Users) {
        // looksOf works out each user's keys anew, with no cache, so this walk costs a confusable
        // skeleton for every user passed.
        if (UserNickIndex::looksOf(*entry.value).contains(wanted))
            return entry.value->HostIp;
    }
    return {};
}

QString GetContactFolder(const AppContext &ctx, const QString &user, const QString &hostOrIp)
{
    // Passes the caller's text itself when no user matches it.
    return OfflineQueue::QueueFolder(ctx, user, HostNameByHost(ctx, hostOrIp), false);
}

} // namespace UserDirectory
