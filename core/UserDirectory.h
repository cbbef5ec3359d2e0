#pragma once

#include <QSet>
#include <QString>

class AppContext;

// Finding users by address, host name or display name. Every walk follows the
// order in which users were added and stops at the first match.
//
// By address a user is found with a look-up, which is what every record
// asks. By host name, display name or user@host it is a walk of the users
// on line, which only the user's own actions ask, one at a time; whoever
// asks it for many keys at once asks ActiveUserKeys once instead.
namespace UserDirectory {

// True when a user is known under this address (and, with bolFilter, is not filtered).
bool CheckUser(const AppContext &ctx, const QString &lhostip, bool bolFilter = false);
// The display name, else the John@Pc-07 form, else that form with the
// user's address (clsUser::ShownName); "" for an unknown address.
QString GetUserDisplayName(const AppContext &ctx, const QString &ip);
// Exact, case-sensitive match of host name or address.
QString UserNameByHost(const AppContext &ctx, const QString &hostOrIp);
// Upper-cases the caller's text first; the argument as it came when nobody matches.
QString HostIpByHost(const AppContext &ctx, QString &hostOrIp);
QString HostNameByHost(const AppContext &ctx, const QString &hostOrIp);
// Upper-cases both of the caller's texts first.
bool IsUserActive(const AppContext &ctx, QString &user, QString &host);
// The USER@HOST keys (upper case, the host by its name and by its address)
// of every active user: what IsUserActive finds, for a caller that asks it
// of many keys at once, in one walk of the users instead of one per key.
QSet<QString> ActiveUserKeys(const AppContext &ctx);
// The address of the first user who holds a name that looks like nick: his
// display name or his user@host form (UserNickIndex::looksOf); "" when none.
QString HostIpByNickName(const AppContext &ctx, const QString &nick);
// The per-recipient folder of the data folder when it exists, else "".
QString GetContactFolder(const AppContext &ctx, const QString &user, const QString &hostOrIp);

} // namespace UserDirectory
