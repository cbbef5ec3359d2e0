#include "core/ModOffline.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"

// The offline-user list file and the queued delivery are not built yet: these
// answer as for a user who has nothing queued and is already remembered.
namespace ModOffline {

void LoadLastUsers(AppContext &ctx)
{
    (void)ctx;
}

void SaveLastUsers(AppContext &ctx)
{
    (void)ctx;
}

void CheckAutoOffline(AppContext &ctx, const QString &lhostip)
{
    (void)ctx;
    (void)lhostip;
}

void SendQueuedOfflineMessage(AppContext &ctx, const QString &lhostip, const QString &folder)
{
    (void)ctx;
    (void)lhostip;
    (void)folder;
}

void SendQueuedOfflineFiles(AppContext &ctx, const MessageRecord &record)
{
    (void)ctx;
    (void)record;
}

} // namespace ModOffline
