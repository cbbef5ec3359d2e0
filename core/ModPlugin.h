#pragma once

class AppContext;
struct MessageRecord;

// The link to the Outlook add-in (see PluginLink).
namespace ModPlugin {

// Listens for the add-in when its option is on; checkOutlook warns when Outlook already runs.
void StartPlugin(AppContext &ctx, bool checkOutlook);
void StopPlugin(AppContext &ctx);
// Sends a record to the add-in while it is connected; dropped otherwise.
void SendPluginMsg(AppContext &ctx, const MessageRecord &record);

} // namespace ModPlugin
