#pragma once

#include <QString>

class AppContext;
struct MessageRecord;

// What a copy does with the group-chat records: hands them to the open window
// of their group.
namespace GroupCommands {

// Registers the handlers of GIV, GAD, GRV, GCT and GST, except those a
// subsystem has registered already.
void Register(AppContext &ctx);

void OnInvite(AppContext &ctx, const QString &text);
void OnMemberJoined(AppContext &ctx, const MessageRecord &r);
// GRV: removes the listed members; when this user is among them the window
// closes, and the members listed after him are left alone.
void OnMembersRemoved(AppContext &ctx, const MessageRecord &r);
void OnMessage(AppContext &ctx, const MessageRecord &r, const QString &text);
void OnTyping(AppContext &ctx, const MessageRecord &r, const QString &text);

} // namespace GroupCommands
