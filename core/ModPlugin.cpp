#include "core/ModPlugin.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"

namespace ModPlugin {

void StartPlugin(AppContext &ctx, bool checkOutlook)
{
    // The add-in link is not served yet: the add-in simply finds nobody listening.
    (void)ctx;
    (void)checkOutlook;
}

void SendPluginMsg(AppContext &ctx, const MessageRecord &record)
{
    // No add-in connects yet, so there is nobody to tell.
    if (!ctx.PluginConnected)
        return;
    (void)record;
}

} // namespace ModPlugin
