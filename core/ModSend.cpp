#include "core/ModSend.h"

#include "core/AppContext.h"
#include "core/MessageRecord.h"
#include "core/UdpTransport.h"
#include "core/UserDirectory.h"
#include "core/frmStart.h"
#include "platform/Cp1252.h"

#include <QStringList>

namespace ModSend {

namespace {

const clsUser &me(const AppContext &ctx)
{
    return *ctx.CurrentUser;
}

void send(AppContext &ctx, const MessageRecord &record, const QString &host)
{
    SendUdpMessage(ctx, BuildMessage(record), host);
}

} // namespace

void SendUdpMessage(AppContext &ctx, const QString &text, const QString &host)
{
    if (UserPtr *user = ctx.Users.find(host))
        (*user)->LastSendMode = text.left(3);
    ctx.LastSendHost = host;
    UdpTransport *socket = ctx.startForm ? ctx.startForm->wnsTransfer() : nullptr;
    if (!socket)
        return;
    const QByteArray datagram = Cp1252::fromUnicode(text);
    if (host == kBroadcastHost) {
        for (const QHostAddress &target : ctx.endpoints.broadcastTargets)
            socket->send(datagram, target);
        return;
    }
    const QHostAddress destination(host);
    if (!destination.isNull())
        socket->send(datagram, destination);
}

QStringList CutPieces(const QString &text)
{
    QStringList pieces;
    for (qsizetype start = 0; start < text.size(); start += kPieceLength)
        pieces.append(text.mid(start, kPieceLength));
    if (pieces.isEmpty())
        pieces.append(QString());
    return pieces;
}

void SendChatText(AppContext &ctx, const QString &text, const QString &host, int sealed)
{
    const QStringList pieces = CutPieces(text);
    MessageRecord r;
    r.f0 = QStringLiteral("CHT");
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Hostname();
    r.f4 = me(ctx).NickName();
    r.f7 = me(ctx).Username();
    r.f8 = me(ctx).GroupName;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        r.f1 = pieces.at(i);
        if (i == pieces.size() - 1) {
            r.f5 = sealed == 1 ? QStringLiteral("1") : QStringLiteral("0");
            r.f6 = QStringLiteral("end");
        }
        send(ctx, r, host);
    }
}

void SendOfflineMsg(AppContext &ctx, const QString &text, const QString &host)
{
    const QStringList pieces = CutPieces(text);
    MessageRecord r;
    r.f0 = QStringLiteral("CHF");
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Username();
    r.f4 = me(ctx).Hostname();
    r.f5 = me(ctx).NickName();
    r.f8 = me(ctx).GroupName;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        r.f1 = pieces.at(i);
        if (i == pieces.size() - 1)
            r.f6 = QStringLiteral("end");
        send(ctx, r, host);
    }
}

void SendUserStatusMsg(AppContext &ctx, const QString &lMsg, const QString &lhost)
{
    MessageRecord r;
    r.f0 = QStringLiteral("CST");
    r.f1 = lMsg;
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Username();
    r.f4 = me(ctx).Hostname();
    r.f5 = me(ctx).GroupName;
    send(ctx, r, lhost);
}

void SendMessageOpen(AppContext &ctx, const QString &ltime, const QString &lhost)
{
    MessageRecord r;
    r.f0 = QStringLiteral("MOP");
    r.f1 = ltime;
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Username();
    r.f4 = me(ctx).Hostname();
    r.f5 = me(ctx).GroupName;
    send(ctx, r, lhost);
}

void SendQuitMsg(AppContext &ctx, const QString &host)
{
    MessageRecord r;
    r.f0 = QStringLiteral("QUT");
    r.f1 = me(ctx).Hostname();
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Username();
    r.f4 = me(ctx).NickName();
    send(ctx, r, host);
}

void SendVoiceStatusMsg(AppContext &ctx, const QString &status, const QString &host)
{
    MessageRecord r;
    r.f0 = QStringLiteral("VCT");
    r.f1 = status;
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Hostname();
    r.f4 = me(ctx).Username();
    send(ctx, r, host);
}

void SendPingMsg(AppContext &ctx)
{
    MessageRecord r;
    r.f0 = QStringLiteral("PNG");
    r.f2 = me(ctx).HostIp;
    send(ctx, r, kBroadcastHost);
}

void SendNameExistsMsg(AppContext &ctx, const QString &host)
{
    MessageRecord r;
    r.f0 = QStringLiteral("IDN");
    r.f2 = me(ctx).HostIp;
    send(ctx, r, host);
}

void SendBlockedMsg(AppContext &ctx, const QString &host, const QString &kind)
{
    MessageRecord r;
    r.f0 = QStringLiteral("BLO");
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Hostname();
    r.f4 = me(ctx).Username();
    r.f5 = kind;
    r.f6 = UserDirectory::GetUserDisplayName(ctx, me(ctx).HostIp);
    send(ctx, r, host);
}

void SendUserRecord(AppContext &ctx, const QString &command, const QString &host)
{
    MessageRecord r;
    r.f0 = command;
    r.f1 = me(ctx).Hostname().toUpper();
    r.f2 = me(ctx).HostIp;
    r.f3 = me(ctx).Username().toUpper();
    r.f4 = me(ctx).NickName();
    r.f5 = me(ctx).GroupName;
    r.f6 = me(ctx).UserStatus;
    r.f7 = me(ctx).UserGender;
    send(ctx, r, host);
}

} // namespace ModSend
