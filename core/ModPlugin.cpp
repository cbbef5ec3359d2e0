#include "core/ModPlugin.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"

namespace ModPlugin {

void SendPluginMsg(AppContext &ctx, const MessageRecord &record)
{
    // No add-in connects yet, so there is nobody to tell.
    if (!ctx.PluginConnected)
        return;
    (void)record;
}

} // namespace ModPlugin
