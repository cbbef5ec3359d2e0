#include "core/GroupCommands.h"

#include "core/AppContext.h"
#include "core/GroupChatWindow.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModSend.h"
#include "core/UserDirectory.h"
#include "core/WindowFactory.h"
#include "core/WindowRegistry.h"
#include "settings/frmUserOpt.h"

#include <QWidget>

namespace GroupCommands {

namespace {

GroupChatWindow *groupWindow(AppContext &ctx, const QString &key)
{
    return dynamic_cast<GroupChatWindow *>(WindowRegistry::Find(ctx.GroupChats, key));
}

void registerOnce(AppContext &ctx, const QString &command, AppContext::CommandHandler handler)
{
    if (!ctx.CommandHandlers.contains(command))
        ctx.CommandHandlers.insert(command, std::move(handler));
}

} // namespace

void Register(AppContext &ctx)
{
    AppContext *c = &ctx;
    registerOnce(ctx, QStringLiteral("GIV"),
                 [c](MessageRecord &, const QString &text, auto &) { OnInvite(*c, text); });
    registerOnce(ctx, QStringLiteral("GAD"),
                 [c](MessageRecord &r, auto &, auto &) { OnMemberJoined(*c, r); });
    registerOnce(ctx, QStringLiteral("GRV"),
                 [c](MessageRecord &r, auto &, auto &) { OnMembersRemoved(*c, r); });
    registerOnce(ctx, QStringLiteral("GCT"),
                 [c](MessageRecord &r, const QString &text, auto &) { OnMessage(*c, r, text); });
    registerOnce(ctx, QStringLiteral("GST"),
                 [c](MessageRecord &r, const QString &text, auto &) { OnTyping(*c, r, text); });
}

void OnInvite(AppContext &ctx, const QString &text)
{
    ctx.windows().OpenGroupChat(text);
}

void OnMemberJoined(AppContext &ctx, const MessageRecord &r)
{
    if (GroupChatWindow *window = groupWindow(ctx, r.f4))
        window->AddGroupUser(r.f2);
}

void OnMembersRemoved(AppContext &ctx, const MessageRecord &r)
{
    GroupChatWindow *window = groupWindow(ctx, r.f4);
    if (!window)
        return;
    const QString ownIp = ctx.CurrentUser->HostIp;
    for (const QString &key : r.f1.split(QLatin1Char(';'))) {
        if (key != ownIp) {
            window->RemoveGroupUser(key);
            continue;
        }
        if (window->widget()->isVisible())
            ctx.prompt().notify(
                QStringLiteral("You are removed from group chatting by the user [") +
                    ModCommon::ProperCase(UserDirectory::GetUserDisplayName(ctx, r.f2)) +
                    QLatin1Char(']'),
                QStringLiteral("Group chat"), PromptService::Icon::None);
        window->mRemovemethod = QStringLiteral("Remote");
        ctx.GroupChats.remove(r.f4);
        window->widget()->deleteLater();
        return;
    }
}

void OnMessage(AppContext &ctx, const MessageRecord &r, const QString &text)
{
    if (!ctx.UserOpt->AllowIncomingMsg(r.f5 + QLatin1Char('@') + r.f7, r.f8)) {
        ModSend::SendBlockedMsg(ctx, r.f2, QStringLiteral("Group"));
        return;
    }
    if (GroupChatWindow *window = groupWindow(ctx, r.f4))
        window->DisplayMessage(text);
}

void OnTyping(AppContext &ctx, const MessageRecord &r, const QString &text)
{
    if (!ctx.UserOpt->AllowIncomingMsg(r.f3 + QLatin1Char('@') + r.f5, r.f6))
        return;
    if (GroupChatWindow *window = groupWindow(ctx, r.f4))
        window->ChangeStatus(text);
}

} // namespace GroupCommands
