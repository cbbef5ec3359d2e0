#pragma once

#include <QString>

class AppContext;
struct MessageRecord;

// The remembered users and the delivery of what waits for a user who comes on
// line.
namespace ModOffline {

// Reads the offline-user list file at start-up and writes it at exit.
void LoadLastUsers(AppContext &ctx);
void SaveLastUsers(AppContext &ctx);
// Gives a user who shows up on the network an entry in the offline-user list.
void CheckAutoOffline(AppContext &ctx, const QString &lhostip);
// Sends the messages queued in folder for the user at lhostip.
void SendQueuedOfflineMessage(AppContext &ctx, const QString &lhostip, const QString &folder);
// Offers every file copy queued for the user of the record.
void SendQueuedOfflineFiles(AppContext &ctx, const MessageRecord &record);

} // namespace ModOffline
