#pragma once

class AppContext;
struct MessageRecord;

// The link to the Outlook add-in.
namespace ModPlugin {

// Sends a record to the add-in while it is connected; dropped otherwise.
void SendPluginMsg(AppContext &ctx, const MessageRecord &record);

} // namespace ModPlugin
