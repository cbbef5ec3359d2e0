/*
 * Handles voice chats with peers. An invitation starts the engine, then ask puts a later question
 * to the user. answered either refuses or records the window in mAwaiting and tells the peer "1".
 * The peer then connects on the voice port, and AcceptVoiceConnection hands that socket to the
 * window and the engine only while that window holds the engine. mAsking keeps one open question
 * per peer address. Callbacks that outlive this object check a QPointer to mAlive, which goes with
 * it.
 */
#include "core/VoiceCommands.h"

#include "core/AppContext.h"
#include "core/ChatWindow.h"
#include "core/LanDispatcher.h"
#include "core/MessageRecord.h"
#include "core/ModCommon.h"
#include "core/ModSend.h"
#include "core/ModVoice.h"
#include "core/UserDirectory.h"
#include "core/UserOptions.h"
#include "core/VoiceEngine.h"

#include <QHostAddress>
#include <QTcpSocket>

namespace {

const QString kVoiceTitle = QStringLiteral("Voice chat");
constexpr int kVoiceTool = 7;
constexpr int kHandsFreeTool = 8;
constexpr int kPushToTalkTool = 9;

QString displayName(const AppContext &ctx, const QString &ip)
{
    return ModCommon::ProperCase(UserDirectory::GetUserDisplayName(ctx, ip));
}

// abort drops the connection without flushing anything, and the object is deleted later from the
// event loop rather than inside this call.
void closeNow(QTcpSocket *socket)
{
    socket->abort();
    socket->deleteLater();
}

} // namespace

VoiceCommands::VoiceCommands(AppContext &ctx, LanDispatcher &dispatcher)
    : mCtx(ctx)
    , mDispatcher(dispatcher)
{}

void VoiceCommands::onInvite(const MessageRecord &r)
{
    const QString ip = r.f2;
    // The filter is asked with user@host built from fields 1 and 3 and the group from field 4;
    // field 2 carries the peer's address.
    if (!mCtx.UserOpt->AllowIncomingMsg(r.f1 + QLatin1Char('@') + r.f3, r.f4)) {
        ModSend::SendBlockedMsg(mCtx, ip, QStringLiteral("Voice"));
        return;
    }
    if (!UserDirectory::CheckUser(mCtx, ip))
        return;
    // A peer repeating his invitation while the engine starts or the user
    // decides gets no second question.
    if (mAsking.contains(ip))
        return;
    // It is cleared in ask when no question can be put, else in answered.
    mAsking.insert(ip);
    const QString user = r.f1;
    const QString host = r.f3;
    ModVoice::InitVoice(mCtx, &mAlive,
                        [this, user, host, ip](bool ready) { ask(user, host, ip, ready); });
}

void VoiceCommands::ask(const QString &user, const QString &host, const QString &ip, bool ready)
{
    // The peer may have left while the engine started.
    ChatWindow *chat = ready && UserDirectory::CheckUser(mCtx, ip)
                           ? mDispatcher.peerChatWindow(user, host, ip)
                           : nullptr;
    if (!chat) {
        mAsking.remove(ip);
        refuse(nullptr, ip);
        return;
    }
    // Only guarded pointers travel into the callbacks, since the window may close and this object
    // may go while the question stays open.
    const QPointer<QWidget> window = chat->widget();
    const QPointer<QObject> alive = &mAlive;
    mCtx.prompt().askLater(
        QStringLiteral("Request of voice chat from user [") + displayName(mCtx, ip) +
            QStringLiteral("]...\r\nDo you wish to answer?"),
        kVoiceTitle, PromptService::Buttons::YesNo, PromptService::Icon::Question,
        [this, alive, window, ip](PromptService::Answer answer) {
            if (!alive)
                return;
            // An engine another window started meanwhile is claimed once it runs.
            ModVoice::AfterStart(mCtx, &mAlive, [this, window, ip, answer](bool) {
                answered(window, ip, answer == PromptService::Answer::Yes);
            });
        });
}

void VoiceCommands::answered(const QPointer<QWidget> &window, const QString &ip, bool yes)
{
    mAsking.remove(ip);
    // A null or already destroyed window yields a null chat, which refuse accepts.
    auto *chat = dynamic_cast<ChatWindow *>(window.data());
    // The window may have closed, or the peer left, while the user decided.
    if (!yes || !chat || !UserDirectory::CheckUser(mCtx, ip) ||
        !ModVoice::ClaimVoiceEngine(mCtx, chat->windowId(), true)) {
        refuse(chat, ip);
        return;
    }
    // Recorded before the peer is told "1", so the connection the peer makes next finds its
    // window.
    mAwaiting.insert(chat->windowId(), {window, ip});
    ModSend::SendVoiceStatusMsg(mCtx, QStringLiteral("1"), ip);
    chat->SetImageStatus(kVoiceTool, QStringLiteral("On"));
    chat->setChatToolVisible(kHandsFreeTool, true);
    chat->setChatToolVisible(kPushToTalkTool, true);
    chat->widget()->show();
}

void VoiceCommands::refuse(ChatWindow *chat, const QString &ip)
{
    ModSend::SendVoiceStatusMsg(mCtx, QStringLiteral("0"), ip);
    if (chat)
        chat->closeVoiceSocket();
    // An engine another window holds goes on serving that window.
    ModVoice::EndUnclaimed(mCtx);
}

void VoiceCommands::onAnswer(const MessageRecord &r)
{
    if (!UserDirectory::CheckUser(mCtx, r.f2))
        return;
    // Here field 4 is the user, 3 the host and 2 the address; field 1 is the status handed to the
    // window.
    if (ChatWindow *chat = mDispatcher.peerChatWindow(r.f4, r.f3, r.f2))
        chat->VoiceChatStatus(r.f1);
}

void VoiceCommands::onClosed(const MessageRecord &r)
{
    if (!UserDirectory::CheckUser(mCtx, r.f2))
        return;
    // Only the peer this window is talking to can end its voice chat.
    ChatWindow *chat = mDispatcher.openChatWith(r.f4, r.f3, r.f2);
    if (!chat || !mCtx.VoiceEngine || mCtx.VoiceEngine->ChatHandle() != chat->windowId())
        return;
    mAwaiting.remove(chat->windowId());
    chat->widget()->show();
    mCtx.prompt().notify(QStringLiteral("User [") + displayName(mCtx, r.f2) +
                             QStringLiteral("] has closed voice transfer"),
                         kVoiceTitle, PromptService::Icon::Information);
    chat->StopVoice();
    ModVoice::ClaimVoiceEngine(mCtx, chat->windowId(), false);
    ModVoice::TerminateVoiceEngine(mCtx);
}

void VoiceCommands::AcceptVoiceConnection(QTcpSocket *socket)
{
    // Converting through toIPv4Address turns an IPv4-mapped IPv6 peer address into the dotted form
    // stored in mAwaiting and mUserip.
    const QString ip = QHostAddress(socket->peerAddress().toIPv4Address()).toString();
    ChatWindow *chat = nullptr;
    // The whole map is walked even after a match, so every entry whose window has been destroyed
    // is erased here.
    for (auto it = mAwaiting.begin(); it != mAwaiting.end();) {
        auto *candidate = dynamic_cast<ChatWindow *>(it->window.data());
        if (!candidate) {
            it = mAwaiting.erase(it);
            continue;
        }
        if (it->ip == ip && candidate->mUserip == ip)
            chat = candidate;
        ++it;
    }
    if (!chat || !UserDirectory::CheckUser(mCtx, ip) || !mCtx.VoiceEngine ||
        mCtx.VoiceEngine->ChatHandle() != chat->windowId() || chat->voiceSocket()) {
        closeNow(socket);
        return;
    }
    // The entry goes before the handover, so a second connection from the same peer finds no
    // waiting window and is closed.
    mAwaiting.remove(chat->windowId());
    if (!chat->acceptVoiceSocket(socket)) {
        closeNow(socket);
        return;
    }
    mCtx.VoiceEngine->SetSocketHandle(chat->voiceSocket());
}
