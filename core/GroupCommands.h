#pragma once

#include <QString>

class AppContext;
struct MessageRecord;

// What a copy does with the group-chat records: hands them to the open window
// of their group. Each record speaks for its source address (checked by the
// dispatcher), and only members of a window may change or talk in it.
namespace GroupCommands {

// The most member keys an invitation may list.
inline constexpr int kMaxInvitedKeys = 256;
// The longest group key accepted from the network.
inline constexpr int kMaxGroupKeyLength = 64;

// Registers the handlers of GIV, GAD, GRV, GCT and GST, except those a
// subsystem has registered already.
void Register(AppContext &ctx);

// GIV: opens the window of the conversation, only for a known user whom the
// filters allow, and only for a list of at most kMaxInvitedKeys IPv4 addresses.
void OnInvite(AppContext &ctx, const MessageRecord &r, const QString &text, const QString &source);
// GAD: the sender joins.
void OnMemberJoined(AppContext &ctx, const MessageRecord &r, const QString &source);
// GRV from a member: removes the listed members; when this user is among them
// the window closes, and the members listed after him are left alone.
void OnMembersRemoved(AppContext &ctx, const MessageRecord &r, const QString &source);
// GCT and GST from a member whom the filters allow, judged on his own record.
void OnMessage(AppContext &ctx, const MessageRecord &r, const QString &text, const QString &source);
void OnTyping(AppContext &ctx, const MessageRecord &r, const QString &text, const QString &source);

} // namespace GroupCommands
