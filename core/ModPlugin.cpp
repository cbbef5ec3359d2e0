/*
 * Forwards starting, stopping and record sending to the context's wnsPlugIn, which must exist
 * before any of these is called.
 */
#include "core/ModPlugin.h"

#include "core/AppContext.h"
#include "core/PluginLink.h"

namespace ModPlugin {

void StartPlugin(AppContext &ctx, bool checkOutlook)
{
    ctx.wnsPlugIn->StartPlugin(checkOutlook);
}

void StopPlugin(AppContext &ctx)
{
    ctx.wnsPlugIn->StopPlugin();
}

void SendPluginMsg(AppContext &ctx, const MessageRecord &record)
{
    ctx.wnsPlugIn->SendPluginMsg(record);
}

} // namespace ModPlugin
