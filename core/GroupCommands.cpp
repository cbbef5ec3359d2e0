/*
 * Routes group-chat records to the open window of their group. Register stores handlers that call
 * the On functions. Each handler finds the window by the record's f4 key in the group-chat
 * registry. Most handlers also require the source to be a member and allowed by the filters before
 * they act on the window.
 */
#include "core/GroupCommands.h"

#include "core/AppContext.h"
#include "core/GroupChatWindow.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModSend.h"
#include "core/UserDirectory.h"
#include "core/UserOptions.h"
#include "core/WindowFactory.h"
#include "core/WindowRegistry.h"

#include <QHostAddress>
#include <QWidget>

namespace GroupCommands {

namespace {

GroupChatWindow *groupWindow(AppContext &ctx, const QString &key)
{
    // Null when nothing is registered under key or the registered widget is not a GroupChatWindow.
    return dynamic_cast<GroupChatWindow *>(WindowRegistry::Find(ctx.GroupChats, key));
}

// The window of the record's group, when the source is one of its members.
GroupChatWindow *memberWindow(AppContext &ctx, const MessageRecord &r, const QString &source)
{
    GroupChatWindow *window = groupWindow(ctx, r.f4);
    // Membership is judged by the record's source address, so a record naming a group its sender
    // is not in is dropped.
    return window && window->IsMember(source) ? window : nullptr;
}

// Whether the filters let the user known at source talk to this user.
bool allowed(AppContext &ctx, const QString &source)
{
    // An unknown source or an absent options object refuses; the filter is asked with the sender's
    // own key and group, not anything the record claims.
    const UserPtr sender = ctx.Users.value(source);
    return sender && ctx.UserOpt &&
           ctx.UserOpt->AllowIncomingMsg(sender->userKey(), sender->GroupName);
}

bool isIpv4(const QString &key)
{
    const QHostAddress address(key);
    // The key must print back exactly as given, so IPv6 addresses and any spelling whose canonical
    // form differs fail.
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == key;
}

bool saneInvitation(const MessageRecord &r)
{
    if (r.f4.isEmpty() || r.f4.size() > kMaxGroupKeyLength)
        return false;
    for (QChar c : r.f4) {
        if (c.category() == QChar::Other_Control)
            return false;
    }
    const QStringList keys = r.f1.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (keys.size() > kMaxInvitedKeys)
        return false;
    for (const QString &key : keys) {
        if (!isIpv4(key))
            return false;
    }
    return true;
}

void registerOnce(AppContext &ctx, const QString &command, AppContext::CommandHandler handler)
{
    // The first registration wins, so a subsystem's handler is never replaced and calling Register
    // twice changes nothing.
    if (!ctx.CommandHandlers.contains(command))
        ctx.CommandHandlers.insert(command, std::move(handler));
}

} // namespace

void Register(AppContext &ctx)
{
    // The handlers keep the context's address, and the context holds them, so they live no longer
    // than it.
    AppContext *c = &ctx;
    registerOnce(ctx, QStringLiteral("GIV"),
                 [c](MessageRecord &r, const QString &text, const QString &source) {
                     OnInvite(*c, r, text, source);
                 });
    registerOnce(ctx, QStringLiteral("GAD"), [c](MessageRecord &r, auto &, const QString &source) {
        OnMemberJoined(*c, r, source);
    });
    registerOnce(ctx, QStringLiteral("GRV"), [c](MessageRecord &r, auto &, const QString &source) {
        OnMembersRemoved(*c, r, source);
    });
    registerOnce(ctx, QStringLiteral("GCT"),
                 [c](MessageRecord &r, const QString &text, const QString &source) {
                     OnMessage(*c, r, text, source);
                 });
    registerOnce(ctx, QStringLiteral("GST"),
                 [c](MessageRecord &r, const QString &text, const QString &source) {
                     OnTyping(*c, r, text, source);
                 });
}

void OnInvite(AppContext &ctx, const MessageRecord &r, const QString &text, const QString &source)
{
    // Only f4 and f1 are checked; the text is what opens the conversation.
    if (!allowed(ctx, source) || !saneInvitation(r))
        return;
    ctx.windows().OpenGroupChat(text);
}

void OnMemberJoined(AppContext &ctx, const MessageRecord &r, const QString &source)
{
    // Neither membership nor filters are checked here: any source that reaches this joins an open
    // window of that group.
    if (GroupChatWindow *window = groupWindow(ctx, r.f4))
        window->AddGroupUser(source);
}

void OnMembersRemoved(AppContext &ctx, const MessageRecord &r, const QString &source)
{
    GroupChatWindow *window = memberWindow(ctx, r, source);
    if (!window)
        return;
    const QString ownIp = ctx.CurrentUser->HostIp;
    for (const QString &key : r.f1.split(QLatin1Char(';'))) {
        // Own address compared without case; every other listed key is removed in turn until it is
        // met.
        if (key.compare(ownIp, Qt::CaseInsensitive) != 0) {
            window->RemoveGroupUser(key);
            continue;
        }
        // The notice does not wait for the user: the window goes at once.
        if (window->widget()->isVisible())
            ctx.prompt().notify(
                QStringLiteral("You are removed from group chatting by the user [") +
                    ModCommon::ProperCase(UserDirectory::GetUserDisplayName(ctx, r.f2)) +
                    QLatin1Char(']'),
                QStringLiteral("Group chat"), PromptService::Icon::None);
        // Set before the window goes, so its closing does not announce the leaving; taking it out
        // of the registry first makes later records for f4 find no window.
        window->mRemovemethod = QStringLiteral("Remote");
        ctx.GroupChats.remove(r.f4);
        window->widget()->deleteLater();
        return;
    }
}

void OnMessage(AppContext &ctx, const MessageRecord &r, const QString &text, const QString &source)
{
    GroupChatWindow *window = memberWindow(ctx, r, source);
    if (!window)
        return;
    if (!allowed(ctx, source)) {
        // A blocked member gets a blocked notice back, while his typing notices are dropped
        // silently.
        ModSend::SendBlockedMsg(ctx, source, QStringLiteral("Group"));
        return;
    }
    window->DisplayMessage(text);
}

void OnTyping(AppContext &ctx, const MessageRecord &r, const QString &text, const QString &source)
{
    GroupChatWindow *window = memberWindow(ctx, r, source);
    if (window && allowed(ctx, source))
        window->ChangeStatus(text);
}

} // namespace GroupCommands
