#pragma once

#include "core/LastUserEntry.h"

#include <QString>

class AppContext;
struct MessageRecord;
namespace LastUsersBound {
class Ranking;
}

// The remembered users and the delivery of what waits for a user who comes on
// line.
namespace ModOffline {

// Reads the offline-user list file at start-up and writes it at exit.
void LoadLastUsers(AppContext &ctx);
void SaveLastUsers(AppContext &ctx);
// Gives a user who shows up on the network an entry in the offline-user list,
// or brings his entry's gender and display name up to date.
void CheckAutoOffline(AppContext &ctx, const QString &lhostip);
// The same for a caller who sees many users come and keeps the list's ranking.
void CheckAutoOffline(AppContext &ctx, const QString &lhostip, LastUsersBound::Ranking &ranking);

// The entry under the key, upper-cased in the caller's text; null when none.
LastUserEntry *GetOfflineUser(AppContext &ctx, QString &lkey);
// A new entry for the user at the address; null when there is no such user or
// he is listed already.
LastUserEntry *AddOfflineUser(AppContext &ctx, const QString &lhostip);
// Both upper-case the caller's key.
bool OfflineUserExists(const AppContext &ctx, QString &lkey);
void RemoveOfflineUser(AppContext &ctx, QString &lkey);

// The user menu's "Save as a &offline user" on the tree node keyed nodeKey.
void mnuUsrSaveToOffline(AppContext &ctx, const QString &nodeKey);
// The user menu's "&Remove from offline users" on the tree node with this Tag
// ("U" on-line user, "O" offline user) and key.
void mnuUsrRemFrmOffUsr(AppContext &ctx, const QString &nodeTag, const QString &nodeKey);

// Sends the messages queued in folder for the user at lhostip.
void SendQueuedOfflineMessage(AppContext &ctx, const QString &lhostip, const QString &folder);
// Offers every file copy queued for the user of the record.
void SendQueuedOfflineFiles(AppContext &ctx, const MessageRecord &record);
// What waits in folder for the user who announced himself with the record:
// sent at once when he comes from the address he was known at when it was
// queued; from anywhere else, or when no address was known, only after the
// user says yes, which makes that address the one he is known at.
void DeliverQueued(AppContext &ctx, const MessageRecord &record, const QString &folder);

} // namespace ModOffline
